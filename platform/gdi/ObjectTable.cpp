/*
 * Keeps one process-wide table, guarded by a single mutex, that maps handle numbers to drawing
 * objects and to surfaces. Every call locks, looks the number up, and then returns a raw pointer
 * or edits the entry; a number absent from its map is refused. Objects and surfaces draw their
 * keys from the same counter, so a surface handle never matches an object entry. Selection counts,
 * kept by ChangeSelection, block DeleteLiveObject, and stock entries are never erased.
 */
#include "platform/gdi/internal/ObjectTable.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/gdi/internal/DeviceContext.h"

namespace gdi {
namespace {

struct Entry {
  std::unique_ptr<Object> object;
  // How many selections currently hold the object; DeleteLiveObject refuses while it is above 0.
  int selections = 0;
  bool stock = false;
};

struct Table {
  std::mutex mutex;
  // Handle numbers are issued once and never reused; they look like aligned
  // addresses so that no handle is mistaken for a small integer.
  std::uintptr_t next = 0x10000;
  std::unordered_map<std::uintptr_t, Entry> objects;
  // Maps a GetStockObject index to its handle; once an index is present it is never replaced.
  std::map<int, HGDIOBJ> stock;
  std::unordered_map<std::uintptr_t, std::unique_ptr<DeviceContext>> surfaces;

  std::uintptr_t Issue() {
    // Increments before returning, so the first key is 0x10010, then 0x10020 and so on; 0 is never
    // issued, so a null handle finds nothing.
    next += 16;
    return next;
  }
};

// Never destroyed: stock objects and surfaces may still be used by static
// destructors of other modules at process exit.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

std::uintptr_t Key(const void* handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

HGDIOBJ ObjectHandle(std::uintptr_t key) {
  return reinterpret_cast<HGDIOBJ>(key);  // NOLINT(performance-no-int-to-ptr): handles are numbers
}

}  // namespace

HGDIOBJ AddObject(std::unique_ptr<Object> object) {
  if (!object) {
    return nullptr;
  }
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const std::uintptr_t key = table.Issue();
  table.objects[key] = Entry{std::move(object), 0, false};
  return ObjectHandle(key);
}

void AddStockObject(int index, std::unique_ptr<Object> object) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  if (!object || table.stock.count(index) != 0) {
    return;
  }
  const std::uintptr_t key = table.Issue();
  table.objects[key] = Entry{std::move(object), 0, true};
  table.stock[index] = ObjectHandle(key);
}

HGDIOBJ StockObject(int index) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.stock.find(index);
  return it == table.stock.end() ? nullptr : it->second;
}

Object* LookupLive(HGDIOBJ handle) {
  if (handle == nullptr) {
    return nullptr;
  }
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.objects.find(Key(handle));
  return it == table.objects.end() ? nullptr : it->second.object.get();
}

// Adds delta (positive on select, negative on deselect) to the selection count. With exclusive
// set, a non-stock object already held by one surface is refused a second selection (count 1,
// delta +1 gives false), while a stock object may sit in any number of surfaces.
bool ChangeSelection(HGDIOBJ object, int delta, bool exclusive) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.objects.find(Key(object));
  if (it == table.objects.end()) {
    return false;
  }
  Entry& entry = it->second;
  if (delta > 0 && exclusive && !entry.stock && entry.selections > 0) {
    return false;
  }
  entry.selections += delta;
  return true;
}

bool DeleteLiveObject(HGDIOBJ object) {
  std::unique_ptr<Object> doomed;  // freed after the lock is given up
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.objects.find(Key(object));
  if (it == table.objects.end()) {
    return false;
  }
  // A stock object reports success but keeps its entry.
  if (it->second.stock) {
    return true;
  }
  if (it->second.selections > 0) {
    return false;
  }
  doomed = std::move(it->second.object);
  table.objects.erase(it);
  return true;
}

HDC AddSurface(std::unique_ptr<DeviceContext> surface) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const std::uintptr_t key = table.Issue();
  table.surfaces[key] = std::move(surface);
  return reinterpret_cast<HDC>(key);  // NOLINT(performance-no-int-to-ptr): handles are numbers
}

DeviceContext* LookupSurface(HDC handle) {
  if (handle == nullptr) {
    return nullptr;
  }
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.surfaces.find(Key(handle));
  return it == table.surfaces.end() ? nullptr : it->second.get();
}

// Moves ownership out, so the caller's pointer, not the table, destroys the surface, and that
// happens after this lock is released.
std::unique_ptr<DeviceContext> TakeSurface(HDC handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.surfaces.find(Key(handle));
  if (it == table.surfaces.end()) {
    return nullptr;
  }
  auto surface = std::move(it->second);
  table.surfaces.erase(it);
  return surface;
}

}  // namespace gdi
