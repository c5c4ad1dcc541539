/*
 * Keeps one process-wide list of registered resource arrays, guarded by a mutex. Each
 * ModuleResources object adds its entries under its module when built and removes its own when
 * destroyed. FindResourceBytes searches the list by module, type and id, and LoadBitmapA decodes a
 * BMP resource found there into a new bitmap handle.
 */
#include "platform/gdi/ResourceTable.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/Shell.h"

namespace gdi {
namespace {

struct Registration {
  HMODULE module;
  // Identifies the registering object, so its destructor removes this entry and no other.
  const ModuleResources* owner;
  std::span<const ResourceEntry> entries;
};

struct Table {
  std::mutex mutex;
  std::vector<Registration> registrations;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives the static objects of every module
  return *table;
}

constexpr const char* kBitmapTypeName = "BITMAP";

}  // namespace

ModuleResources::ModuleResources(std::span<const ResourceEntry> entries)
    : m_module(shell::ModuleFromAddress(entries.data())), m_entries(entries) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.registrations.push_back(Registration{m_module, this, m_entries});
}

ModuleResources::~ModuleResources() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::erase_if(table.registrations, [this](const Registration& r) { return r.owner == this; });
}

std::span<const std::uint8_t> FindResourceBytes(HMODULE module, LPCSTR type, UINT id) {
  if (module == nullptr || type == nullptr) {
    return {};
  }
  const char* typeName = type;
  if (IS_INTRESOURCE(type)) {
    if (reinterpret_cast<std::uintptr_t>(type) != kBitmapTypeNumber) {
      return {};
    }
    // Entries carry type names, so the integer RT_BITMAP type is compared by its name. Any other
    // integer type finds nothing.
    typeName = kBitmapTypeName;
  }
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  for (const Registration& registration : table.registrations) {
    if (registration.module != module) {
      continue;
    }
    for (const ResourceEntry& entry : registration.entries) {
      // The first match in registration order wins. The span returned points into the registered
      // array and is not a copy.
      if (entry.id == id && ::strcasecmp(entry.type, typeName) == 0) {
        return {entry.data, entry.size};
      }
    }
  }
  return {};
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  // Only integer names made by MAKEINTRESOURCEA are looked up; a string name yields null.
  if (name == nullptr || !IS_INTRESOURCE(name)) {
    return nullptr;
  }
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  const std::span<const std::uint8_t> bytes = FindResourceBytes(module, RT_BITMAP(), id);
  if (bytes.empty()) {
    return nullptr;
  }
  BitmapResult result = ReadBmp(bytes);
  return result ? CreateBitmapHandle(std::move(*result.bitmap)) : nullptr;
}

}  // namespace gdi
