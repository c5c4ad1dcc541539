/*
 * Keeps a process-wide list of running objects, each tied to a class and to a cookie handed out
 * when it is registered. RegisterActiveObject appends an entry and takes a reference unless the
 * flags ask for a weak entry. RevokeActiveObject removes an entry by cookie and drops its
 * reference only after the mutex is released. GetActiveObject scans the list in registration order
 * and returns the first object of the class, with a new reference.
 */
#include "platform/com/RunningObjects.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace com {
namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;
  bool strong;
};

struct Table {
  std::mutex mutex;
  std::vector<Registration> entries;
  DWORD nextCookie = 1;
};

Table& RunningTable() {
  static auto* table = new Table;  // outlives every static destructor
  return *table;
}

}  // namespace

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie) {
  if (object == nullptr || cookie == nullptr) return E_INVALIDARG;
  const bool strong = (flags & ACTIVEOBJECT_WEAK) == 0;
  if (strong) object->AddRef();
  Table& table = RunningTable();
  std::lock_guard lock(table.mutex);
  *cookie = table.nextCookie++;
  // When the counter wraps past its largest value to 0 it restarts at 1, so 0 is never handed out
  // as a cookie.
  if (table.nextCookie == 0) table.nextCookie = 1;
  table.entries.push_back({*cookie, clsid, object, strong});
  return S_OK;
}

HRESULT RevokeActiveObject(DWORD cookie, void*) {
  Registration found{};
  {
    Table& table = RunningTable();
    std::lock_guard lock(table.mutex);
    const auto it = std::find_if(table.entries.begin(), table.entries.end(),
                                 [&](const Registration& r) { return r.cookie == cookie; });
    if (it == table.entries.end()) return E_INVALIDARG;
    found = *it;
    table.entries.erase(it);
  }
  if (found.strong) found.object->Release();  // outside the lock: it may call back
  return S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  Table& table = RunningTable();
  std::lock_guard lock(table.mutex);
  for (const Registration& entry : table.entries) {
    // Calling AddRef while the lock is held keeps a strong entry's object alive even if another
    // thread revokes it at the same moment, because that Release only runs after the erase.
    if (entry.clsid == clsid) {
      entry.object->AddRef();
      *object = entry.object;
      return S_OK;
    }
  }
  return MK_E_UNAVAILABLE;
}

}  // namespace com
