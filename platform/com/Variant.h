#pragma once
// Automation values: a type code and a value, as they travel through
// IDispatch::Invoke. Only the types the suite passes are supported; any
// other type code is refused with DISP_E_BADVARTYPE.

#include "platform/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Result.h"

namespace com {

struct IUnknown;
struct IDispatch;

using VARTYPE = USHORT;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_BYREF = 0x4000;

// An automation Boolean: true is -1, false 0. A type of its own (not a plain
// 16-bit integer) so that a member table tells a Boolean from a VT_I2.
enum VARIANT_BOOL : SHORT { VARIANT_FALSE = 0, VARIANT_TRUE = -1 };

constexpr VARIANT_BOOL ToVariantBool(bool value) {
  return value ? VARIANT_TRUE : VARIANT_FALSE;
}

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    SHORT iVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SHORT* piVal;
    LONG* plVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    void* byref;
    void* reserved[2];
  };
};

using VARIANTARG = VARIANT;

// Makes `v` empty without looking at what it held.
void VariantInit(VARIANT* v);
// Frees what `v` owns (string, interface reference) and makes it empty. By-
// reference values own nothing. DISP_E_BADVARTYPE for an unknown type code.
HRESULT VariantClear(VARIANT* v);
// `dest` is cleared, then gets its own copy of `src` (a new string, an added
// reference).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// Converts `src` to the plain type `vt` into `dest` (which is cleared first;
// `dest` may be `src`). By-reference sources are read through. Supported:
// between VT_I2, VT_I4 and VT_BOOL (numbers out of range give
// DISP_E_OVERFLOW), VT_EMPTY to any of them or to an empty string, and
// between VT_DISPATCH and VT_UNKNOWN through QueryInterface. Everything else
// gives DISP_E_TYPEMISMATCH.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

// Owns one VARIANT; the convenience for callers that build arguments.
class Variant {
 public:
  Variant() { VariantInit(&m_v); }
  Variant(SHORT value) : Variant() { Set(VT_I2).iVal = value; }              // NOLINT
  Variant(LONG value) : Variant() { Set(VT_I4).lVal = value; }               // NOLINT
  Variant(VARIANT_BOOL value) : Variant() { Set(VT_BOOL).boolVal = value; }  // NOLINT
  // Copies the text into a new automation string.
  explicit Variant(std::string_view utf8) : Variant() { Set(VT_BSTR).bstrVal = BstrFromUtf8(utf8); }
  // Adds a reference of its own.
  explicit Variant(IDispatch* value);
  explicit Variant(IUnknown* value);
  // By reference: the caller's storage must outlive the call.
  explicit Variant(SHORT* ref) : Variant() { Set(VT_BYREF | VT_I2).piVal = ref; }
  explicit Variant(LONG* ref) : Variant() { Set(VT_BYREF | VT_I4).plVal = ref; }
  Variant(const Variant& other) : Variant() { VariantCopy(&m_v, &other.m_v); }
  Variant& operator=(const Variant& other);
  ~Variant() { VariantClear(&m_v); }

  VARIANT* Raw() { return &m_v; }
  const VARIANT& Get() const { return m_v; }
  VARTYPE Type() const { return m_v.vt; }
  // Drops what is held and lends the VARIANT for an out-parameter.
  VARIANT* Put() {
    VariantClear(&m_v);
    return &m_v;
  }

 private:
  VARIANT& Set(VARTYPE vt) {
    m_v.vt = vt;
    return m_v;
  }
  VARIANT m_v;
};

}  // namespace com
