#pragma once
// The in-process server modules this process has loaded, each loaded once
// however many classes and callers use it. Internal to platform/com.

#include <map>
#include <mutex>
#include <string>

#include "platform/com/Guid.h"
#include "platform/com/Result.h"

namespace com::detail {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

class ModuleCache {
 public:
  static ModuleCache& Instance();

  // Loads `path` (or finds it loaded) and pins it: a pinned module is never
  // unloaded. A missing file, a file that is no module, and a module without
  // the class-object exports each give their own code and a last-error text
  // naming the path.
  HRESULT Pin(const std::string& path, GetClassObjectFn* getClassObject);
  void Unpin(const std::string& path);

  // Unloads every unpinned module whose DllCanUnloadNow answers S_OK.
  void FreeUnused();

 private:
  struct Entry {
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
    int pins = 0;
  };

  std::mutex m_mutex;
  std::map<std::string, Entry> m_modules;
};

}  // namespace com::detail
