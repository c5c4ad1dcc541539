/*
 * Registers the suite's in-process controls for the current user. RegisterControlsForUser walks
 * kControls, skips a module absent from the folder or a class whose registered module file still
 * exists, and hands the rest to CallModuleRegistration. That function resolves the path, loads the
 * library, runs its registration entry point between CoInitialize and CoUninitialize, then unloads
 * it. InstalledModuleFolder supplies the usual folder from the running program's location.
 */
#include "clientkit/ControlSetup.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

namespace clientkit {
namespace {

struct Control {
  const char* file;
  com::CLSID clsid;
};

// The order here is the order of registration and of the lines appended to the report.
constexpr Control kControls[] = {
    {"liborvane.so", kClsidOrvaneX},
    {"libvarnexx.so", kClsidVarnexX},
};

// The module file the registry names for `clsid`; empty when none.
std::string RegisteredModule(const com::CLSID& clsid) {
  // The default value under this key holds the module path recorded at registration.
  const std::string key = "CLSID\\" + com::FormatGuid(clsid) + "\\InprocServer32";
  HKEY handle = nullptr;
  if (registry::RegOpenKeyExA(registry::HKEY_CLASSES_ROOT, key.c_str(), 0, registry::KEY_READ,
                              &handle) != ERROR_SUCCESS) {
    return {};
  }
  char path[4096] = {};
  // One byte is held back so the zeroed buffer stays terminated even when the stored value fills
  // the rest without a terminator.
  DWORD size = sizeof path - 1;
  const LONG result = registry::RegQueryValueExA(handle, nullptr, nullptr, nullptr,
                                                 reinterpret_cast<BYTE*>(path), &size);
  registry::RegCloseKey(handle);
  return result == ERROR_SUCCESS ? std::string(path) : std::string();
}

}  // namespace

ModuleCallResult CallModuleRegistration(const std::string& path, ModuleCall call) {
  // realpath gives the absolute path that the module records, and the unique_ptr frees its
  // malloc'd buffer on every return.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    return {ModuleCallStatus::kNoModule, path + ": " + std::strerror(errno)};
  }
  void* handle = dlopen(resolved.get(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return {ModuleCallStatus::kNoModule,
            "cannot load " + std::string(resolved.get()) + ": " + dlerror()};
  }
  // Any call other than kUnregister registers.
  const char* entry = call == ModuleCall::kUnregister ? "DllUnregisterServer" : "DllRegisterServer";
  using EntryFn = HRESULT (*)();
  auto function = reinterpret_cast<EntryFn>(dlsym(handle, entry));
  if (function == nullptr) {
    dlclose(handle);
    return {ModuleCallStatus::kNoModule,
            std::string(resolved.get()) + " has no entry point " + entry};
  }
  com::CoInitialize(nullptr);
  // Cleared first so the detail read afterwards comes from this call only.
  com::SetLastErrorText({});
  const HRESULT hr = function();
  const std::string detail = com::GetLastErrorText();
  com::CoUninitialize();
  // The library is closed only after the entry point has returned and its error text has been
  // copied.
  dlclose(handle);
  if (com::FAILED(hr)) {
    return {ModuleCallStatus::kFailed, std::string(entry) + " in " + resolved.get() +
                                           " failed: " + com::ResultText(hr) +
                                           (detail.empty() ? "" : ": " + detail)};
  }
  return {ModuleCallStatus::kDone, std::string(entry) + " in " + resolved.get() + " succeeded."};
}

std::filesystem::path InstalledModuleFolder() {
  char program[4096] = {};
  // Zero means the name could not be read; an empty path then reaches the caller.
  if (shell::GetModuleFileNameA(nullptr, program, sizeof program) == 0) {
    return {};
  }
  // Two levels up from the program file, so /opt/suite/bin/client gives /opt/suite/lib/varnex.
  return std::filesystem::path(program).parent_path().parent_path() / "lib" / "varnex";
}

bool RegisterControlsForUser(const std::filesystem::path& folder, std::string& report) {
  bool ok = true;
  for (const Control& control : kControls) {
    const std::filesystem::path module = folder / control.file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(module, ec)) {
      continue;
    }
    const std::string registered = RegisteredModule(control.clsid);
    // An empty or stale registry entry falls through to registration.
    if (!registered.empty() && std::filesystem::is_regular_file(registered, ec)) {
      continue;
    }
    const ModuleCallResult result = CallModuleRegistration(module.string(), ModuleCall::kRegister);
    report += result.message + "\n";
    // After one failure ok stays false, but the loop still tries the remaining controls.
    ok = ok && result.status == ModuleCallStatus::kDone;
  }
  return ok;
}

}  // namespace clientkit
