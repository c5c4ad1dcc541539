/*
 * Keeps one entry per module path for the whole process, shared by all threads under a single
 * mutex. Pin loads a module on its first use: it checks the file, opens it and looks up its two
 * exports. Every Pin then counts a pin and can hand back the class-object entry point. Unpin
 * lowers the count, and FreeUnused closes each module that has no pins and whose DllCanUnloadNow
 * answers S_OK. Failures leave their reason through SetLastErrorText.
 */
#include "platform/com/internal/ModuleCache.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace com::detail {

ModuleCache& ModuleCache::Instance() {
  // Never destroyed: modules may still be in use while static objects of
  // the process are torn down.
  static auto* cache = new ModuleCache;
  return *cache;
}

HRESULT ModuleCache::Pin(const std::string& path, GetClassObjectFn* getClassObject) {
  std::lock_guard lock(m_mutex);
  auto it = m_modules.find(path);
  if (it == m_modules.end()) {
    struct stat info {};
    // A path that is not an existing regular file is reported as not found before dlopen is tried.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      SetLastErrorText("module " + path + " not found");
      return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    // RTLD_NOW resolves every symbol now, so a module with unresolved symbols fails here rather
    // than on a later call; RTLD_LOCAL keeps its symbols from serving modules loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      SetLastErrorText("module " + path + " cannot be loaded: " + (why ? why : "unknown reason"));
      return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    }
    Entry entry;
    entry.handle = handle;
    entry.getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    entry.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // Both exports are required. A rejected module is closed and not cached, so a later Pin of the
    // same path tries again from the start.
    if (entry.getClassObject == nullptr || entry.canUnloadNow == nullptr) {
      dlclose(handle);
      SetLastErrorText("module " + path + " lacks DllGetClassObject or DllCanUnloadNow");
      return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    it = m_modules.emplace(path, entry).first;
  }
  // Counted for a cached module as well as a new one; callers that only need the module kept
  // loaded pass null.
  ++it->second.pins;
  if (getClassObject != nullptr) *getClassObject = it->second.getClassObject;
  return S_OK;
}

void ModuleCache::Unpin(const std::string& path) {
  std::lock_guard lock(m_mutex);
  const auto it = m_modules.find(path);
  // An unknown path or a count already at zero is ignored, so the count never wraps below zero.
  if (it != m_modules.end() && it->second.pins > 0) --it->second.pins;
}

void ModuleCache::FreeUnused() {
  std::lock_guard lock(m_mutex);
  for (auto it = m_modules.begin(); it != m_modules.end();) {
    // Pins are checked first, so DllCanUnloadNow is asked only of modules nobody has pinned; erase
    // hands back the next entry to go on from.
    if (it->second.pins == 0 && it->second.canUnloadNow() == S_OK) {
      dlclose(it->second.handle);
      it = m_modules.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace com::detail
