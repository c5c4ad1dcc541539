#include "platform/shell/Library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

namespace shell {
namespace {

struct Loaded {
  void* handle = nullptr;  // from dlopen
  int uses = 0;
};

// Recursive: a library's start or end may load or free other libraries on
// the same thread while its own load or unload is under way.
std::recursive_mutex& LoaderMutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

std::map<HMODULE, Loaded>& LoadedLibraries() {
  static auto* libraries = new std::map<HMODULE, Loaded>;
  return *libraries;
}

thread_local std::string t_lastLoadError;

// The handle the rest of the platform uses for a mapped object: its base
// address, as dladdr reports it.
HMODULE BaseOf(void* dlHandle) {
  link_map* map = nullptr;
  if (::dlinfo(dlHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  Dl_info info{};
  if (::dladdr(map->l_ld, &info) == 0) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// dlsym also searches the library's dependencies; an entry found there
// belongs to another library and must not be taken for this one's.
void* OwnSymbol(HMODULE module, void* dlHandle, const char* name) {
  void* symbol = ::dlsym(dlHandle, name);
  Dl_info info{};
  if (symbol == nullptr || ::dladdr(symbol, &info) == 0 || info.dli_fbase != module) {
    return nullptr;
  }
  return symbol;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR path) {
  if (path == nullptr || path[0] == '\0') {
    t_lastLoadError = "no library named";
    return nullptr;
  }
  std::lock_guard lock(LoaderMutex());
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    struct stat info {};
    const char* why = ::dlerror();
    t_lastLoadError = std::string("library ") + path +
                      (::stat(path, &info) != 0 && std::string(path).find('/') != std::string::npos
                           ? " not found"
                           : std::string(" cannot be loaded: ") + (why ? why : "unknown reason"));
    return nullptr;
  }
  const HMODULE module = BaseOf(handle);
  if (module == nullptr) {
    ::dlclose(handle);
    t_lastLoadError = std::string("library ") + path + " has no address in the process";
    return nullptr;
  }
  auto& libraries = LoadedLibraries();
  auto it = libraries.find(module);
  if (it != libraries.end()) {
    // dlopen counted this use too; our count decides when the end runs.
    ::dlclose(handle);
    ++it->second.uses;
    return module;
  }
  // Counted before the start runs, so that a start which loads its own
  // library again only adds a use.
  libraries[module] = Loaded{handle, 1};
  if (auto start = reinterpret_cast<LibraryStartFn>(OwnSymbol(module, handle, kLibraryStartName));
      start != nullptr && !start(module)) {
    libraries.erase(module);
    ::dlclose(handle);
    t_lastLoadError = std::string("library ") + path + " refused to start";
    return nullptr;
  }
  return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (name == nullptr) return nullptr;
  std::lock_guard lock(LoaderMutex());
  const auto& libraries = LoadedLibraries();
  const auto it = libraries.find(module);
  if (it == libraries.end()) return nullptr;
  return reinterpret_cast<FARPROC>(OwnSymbol(module, it->second.handle, name));
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard lock(LoaderMutex());
  auto& libraries = LoadedLibraries();
  const auto it = libraries.find(module);
  if (it == libraries.end()) return FALSE;
  if (--it->second.uses > 0) return TRUE;
  void* handle = it->second.handle;
  if (auto end = reinterpret_cast<LibraryEndFn>(OwnSymbol(module, handle, kLibraryEndName))) {
    end(module);
  }
  libraries.erase(module);
  ::dlclose(handle);
  return TRUE;
}

std::string LastLoadErrorText() {
  return t_lastLoadError;
}

}  // namespace shell
