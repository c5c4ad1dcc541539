#pragma once
// The drawing objects behind the handles. A handle is a number issued once
// per process and never reused, looked up in the table of live objects on
// every call: a stale, deleted or foreign handle is refused, never followed,
// and never mistaken for a newer object.
//
// The handle structs are empty and only give every kind its own pointer type,
// each converting to HGDIOBJ as SelectObject and DeleteObject take any kind.
// Nothing ever points at them.
//
// Object kinds implemented elsewhere in platform/gdi (fonts) derive from
// gdi::Object and enter the table with gdi::AddObject.

#include <memory>

#include "platform/Types.h"

struct HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HDC__ {};

// GetObjectType values.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;

namespace gdi {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // One of the OBJ_* kinds above.
  virtual DWORD Kind() const = 0;
  // GetObjectA: copies at most `size` bytes of the object's description
  // (BITMAP, LOGPEN, LOGBRUSH, LOGFONTA) to `out` and returns the number of
  // bytes copied; with a null `out` returns the description's full size.
  virtual int Describe(int size, void* out) const = 0;
};

// Enters a new object into the table of live objects and returns its new
// handle; cast it to the kind's handle type (static_cast<HFONT>(...)).
HGDIOBJ AddObject(std::unique_ptr<Object> object);

// Enters a stock object (never freed; DeleteObject of it succeeds and does
// nothing) under its GetStockObject index. Platform parts that provide a stock
// object (the system font) call this once at library start; the first
// provider of an index keeps it.
void AddStockObject(int index, std::unique_ptr<Object> object);

// The live object behind `handle`, else null. The pointer stays valid until
// the object is deleted.
Object* LookupLive(HGDIOBJ handle);

// The object behind `handle` when it is a live object of type T, else null.
template <class T>
T* Lookup(HGDIOBJ handle) {
  return dynamic_cast<T*>(LookupLive(handle));
}

}  // namespace gdi
