/*
 * Provides test helpers for in-process modules. One registers a module by running the registration
 * tool from the binary folder, one reads a value under HKEY_CLASSES_ROOT, and one creates an
 * object of a registered class through IDispatch. Each records a non-fatal test failure on error
 * and returns an empty or placeholder result instead.
 */
#include "testing/RegisteredModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry/Registry.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"

namespace testing_env {

std::string RegisterModule(const std::string& path) {
  const std::string regsvr = (BinDir() / "varnex-regsvr").string();
  const auto run = testing_env::RunProgram({regsvr, "-s", path});
  if (run.status != 0) {
    ADD_FAILURE() << "varnex-regsvr -s " << path << " ended with " << run.status << ":\n"
                  << run.output;
    return {};
  }
  std::error_code error;
  // The error_code overload keeps a missing file from throwing, so the failure is recorded and the
  // empty string returned like the other error paths.
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) {
    ADD_FAILURE() << path << ": " << error.message();
    return {};
  }
  return canonical.string();
}

std::string ClassesRootValue(const std::string& key, const char* name) {
  HKEY handle = nullptr;
  if (registry::RegOpenKeyExA(registry::HKEY_CLASSES_ROOT, key.c_str(), 0, registry::KEY_READ,
                              &handle) != ERROR_SUCCESS) {
    return "<no key>";
  }
  char data[1024] = {};
  // One byte is held back, so the zeroed buffer keeps a terminating zero even when the value fills
  // the rest; std::string(data) stops there.
  DWORD size = sizeof data - 1;
  const LONG rc = registry::RegQueryValueExA(handle, name, nullptr, nullptr,
                                             reinterpret_cast<BYTE*>(data), &size);
  registry::RegCloseKey(handle);
  return rc == ERROR_SUCCESS ? std::string(data) : "<no value>";
}

com::Ptr<com::IDispatch> NewRegisteredControl(const com::CLSID& clsid) {
  com::Ptr<com::IDispatch> control;
  EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                  control.PutVoid()),
            com::S_OK)
      << com::GetLastErrorText();
  return control;
}

}  // namespace testing_env
