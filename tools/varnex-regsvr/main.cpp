// varnex-regsvr: registers an in-process server module (writes its classes
// and type library under HKEY_CLASSES_ROOT) or, with -u, unregisters it.

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/Com.h"

namespace {

constexpr int kExitFailed = 1;  // the module answered with a failure
constexpr int kExitUsage = 2;
constexpr int kExitNoModule = 3;  // the module could not be loaded or lacks the export

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: varnex-regsvr [-u] [-s] MODULE\n"
      "\n"
      "Loads the in-process server MODULE and calls its DllRegisterServer, which\n"
      "writes its classes and type library to the registry (HKEY_CLASSES_ROOT).\n"
      "\n"
      "  -u        call DllUnregisterServer instead, removing them again\n"
      "  -s        print nothing on success\n"
      "  --help    show this text\n"
      "\n"
      "Exit status: 0 done, 1 the module reported a failure, 2 bad usage,\n"
      "3 the module could not be loaded or lacks the entry point.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  const char* module = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "-u") {
      unregister = true;
    } else if (arg == "-s") {
      silent = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "varnex-regsvr: unknown option '%s'\n", arg.c_str());
      PrintUsage(stderr);
      return kExitUsage;
    } else if (module == nullptr) {
      module = argv[i];
    } else {
      std::fprintf(stderr, "varnex-regsvr: only one module at a time ('%s')\n", argv[i]);
      return kExitUsage;
    }
  }
  if (module == nullptr) {
    PrintUsage(stderr);
    return kExitUsage;
  }

  // The module records the path it was loaded from, so load it by its full
  // path: a relative one would be registered relative to nowhere.
  char resolved[PATH_MAX];
  if (realpath(module, resolved) == nullptr) {
    std::fprintf(stderr, "varnex-regsvr: %s: %s\n", module, std::strerror(errno));
    return kExitNoModule;
  }
  void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "varnex-regsvr: cannot load %s: %s\n", resolved, dlerror());
    return kExitNoModule;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  using EntryFn = HRESULT (*)();
  auto function = reinterpret_cast<EntryFn>(dlsym(handle, entry));
  if (function == nullptr) {
    std::fprintf(stderr, "varnex-regsvr: %s has no entry point %s\n", resolved, entry);
    dlclose(handle);
    return kExitNoModule;
  }

  com::CoInitialize(nullptr);
  com::SetLastErrorText({});
  const HRESULT hr = function();
  const std::string detail = com::GetLastErrorText();
  com::CoUninitialize();
  dlclose(handle);

  if (com::FAILED(hr)) {
    std::fprintf(stderr, "varnex-regsvr: %s in %s failed: %s%s%s\n", entry, resolved,
                 com::ResultText(hr).c_str(), detail.empty() ? "" : ": ", detail.c_str());
    return kExitFailed;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entry, resolved);
  return 0;
}
