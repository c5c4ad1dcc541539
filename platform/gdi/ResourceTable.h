#pragma once
// Resources compiled into a deliverable (bitmaps, raw text) and found by
// module and id, as each program and library carries its own.
//
// A module's resources are byte arrays in a generated source file (see
// varnex_add_resources in cmake/VarnexResources.cmake) whose one
// ModuleResources object enters them into the table when the module is
// loaded and takes them out when it is unloaded. A bitmap resource is a whole
// BMP file.

#include <cstdint>
#include <span>

#include "platform/Types.h"

namespace gdi {

// Integer resource names and types, as the platform passes them.
inline LPCSTR MAKEINTRESOURCEA(WORD id) {
  return reinterpret_cast<LPCSTR>(
      static_cast<std::uintptr_t>(id));  // NOLINT(performance-no-int-to-ptr)
}
inline bool IS_INTRESOURCE(LPCSTR name) {
  return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}
// The platform's number for the bitmap resource type.
inline constexpr WORD kBitmapTypeNumber = 2;
inline LPCSTR RT_BITMAP() {
  return MAKEINTRESOURCEA(kBitmapTypeNumber);
}

struct ResourceEntry {
  const char* type;  // "BITMAP", or a named type such as "RAW"
  UINT id;
  const std::uint8_t* data;
  std::size_t size;
};

// Enters `entries` (which must outlive this object) under the module that
// holds them; leaves the table when destroyed.
class ModuleResources {
 public:
  explicit ModuleResources(std::span<const ResourceEntry> entries);
  ~ModuleResources();
  ModuleResources(const ModuleResources&) = delete;
  ModuleResources& operator=(const ModuleResources&) = delete;

 private:
  HMODULE m_module;
  std::span<const ResourceEntry> m_entries;
};

// The bytes of resource `id` of `type` (RT_BITMAP() or a type name, compared
// without regard to case) in `module`; empty when there is none.
std::span<const std::uint8_t> FindResourceBytes(HMODULE module, LPCSTR type, UINT id);

// A new bitmap from the bitmap resource `name` (MAKEINTRESOURCEA(id)) of
// `module`, owned by the caller; null when the module has no such bitmap or
// its BMP data is damaged.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

}  // namespace gdi
