/*
 * Implements the VARIANT helpers over the small set of type codes the suite accepts. IsKnown
 * screens every type code first. ReadThrough flattens a by-reference value into a plain view that
 * still shares the source's data, and ToNumber widens the numeric kinds to LONG. VariantChangeType
 * builds its result in a local VARIANT that owns its own copy, and only then clears and overwrites
 * the destination, which is why the destination may also be the source.
 */
#include "platform/com/Variant.h"

#include <limits>

#include "platform/com/Dispatch.h"

namespace com {
namespace {

bool IsKnownPlain(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_BOOL:
    case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

bool IsKnown(VARTYPE vt) {
  if ((vt & VT_BYREF) == 0) return IsKnownPlain(vt);
  const VARTYPE base = vt & ~VT_BYREF;
  // A by-reference empty (VT_BYREF alone) is refused, since it has nothing to point at.
  return base != VT_EMPTY && IsKnownPlain(base);
}

// The plain value that `src` holds, read through a reference. `out` shares
// what `src` owns: the caller copies before keeping it.
bool ReadThrough(const VARIANT& src, VARIANT& out) {
  // For a plain value, this shallow copy is the whole answer.
  out = src;
  if ((src.vt & VT_BYREF) == 0) return true;
  // A null reference cannot be read, and the caller reports that as a type mismatch.
  if (src.byref == nullptr) return false;
  out.vt = src.vt & ~VT_BYREF;
  switch (out.vt) {
    case VT_I2:
      out.iVal = *src.piVal;
      break;
    case VT_I4:
      out.lVal = *src.plVal;
      break;
    case VT_BOOL:
      out.boolVal = *src.pboolVal;
      break;
    case VT_BSTR:
      out.bstrVal = *src.pbstrVal;
      break;
    case VT_DISPATCH:
      out.pdispVal = *src.ppdispVal;
      break;
    case VT_UNKNOWN:
      out.punkVal = *src.ppunkVal;
      break;
    default:
      return false;
  }
  return true;
}

HRESULT ToNumber(const VARIANT& plain, LONG& value) {
  switch (plain.vt) {
    case VT_EMPTY:
      value = 0;
      return S_OK;
    case VT_I2:
      value = plain.iVal;
      return S_OK;
    case VT_I4:
      value = plain.lVal;
      return S_OK;
    case VT_BOOL:
      // VARIANT_TRUE reads as -1 here, so True converted to VT_I4 or to VT_I2 gives -1.
      value = plain.boolVal;
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->reserved[0] = v->reserved[1] = nullptr;
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  if (!IsKnown(v->vt)) return DISP_E_BADVARTYPE;
  // The switch sees vt with its VT_BYREF bit still set, so by-reference values match no case and
  // nothing they point at is freed.
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    default:
      break;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!IsKnown(src->vt)) return DISP_E_BADVARTYPE;
  // Returning early avoids clearing the very value that is about to be copied.
  if (dest == src) return S_OK;
  // If the new string cannot be allocated below, dest has already been cleared and is left empty.
  const HRESULT cleared = VariantClear(dest);
  if (FAILED(cleared)) return cleared;
  VARIANT copy = *src;
  switch (copy.vt) {
    case VT_BSTR:
      if (src->bstrVal != nullptr) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
      }
      break;
    case VT_DISPATCH:
      if (copy.pdispVal) copy.pdispVal->AddRef();
      break;
    case VT_UNKNOWN:
      if (copy.punkVal) copy.punkVal->AddRef();
      break;
    default:
      break;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT /*flags*/, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!IsKnown(src->vt) || !IsKnownPlain(vt)) return DISP_E_BADVARTYPE;
  VARIANT plain;
  if (!ReadThrough(*src, plain)) return DISP_E_TYPEMISMATCH;

  VARIANT converted;
  VariantInit(&converted);
  converted.vt = vt;
  // VariantInit sets vt back to VT_EMPTY, so VariantCopy's clear of it has nothing to free;
  // VariantCopy then takes the type from plain.
  if (plain.vt == vt) {
    // Same type: a copy of its own (new string, added reference).
    VariantInit(&converted);
    const HRESULT hr = VariantCopy(&converted, &plain);
    if (FAILED(hr)) return hr;
  } else if (vt == VT_I2 || vt == VT_I4 || vt == VT_BOOL) {
    LONG value = 0;
    const HRESULT hr = ToNumber(plain, value);
    if (FAILED(hr)) return hr;
    if (vt == VT_I2) {
      // For example, 40000 from a VT_I4 gives DISP_E_OVERFLOW, while -32768 fits.
      if (value < std::numeric_limits<SHORT>::min() || value > std::numeric_limits<SHORT>::max()) {
        return DISP_E_OVERFLOW;
      }
      converted.iVal = static_cast<SHORT>(value);
    } else if (vt == VT_I4) {
      converted.lVal = value;
    } else {
      converted.boolVal = ToVariantBool(value != 0);
    }
  } else if (vt == VT_BSTR && plain.vt == VT_EMPTY) {
    converted.bstrVal = SysAllocStringLen(nullptr, 0);
    if (converted.bstrVal == nullptr) return E_OUTOFMEMORY;
  } else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) &&
             (plain.vt == VT_DISPATCH || plain.vt == VT_UNKNOWN)) {
    IUnknown* source =
        plain.vt == VT_DISPATCH ? static_cast<IUnknown*>(plain.pdispVal) : plain.punkVal;
    void* target = nullptr;
    // A null interface converts to a null of the other kind without any call.
    if (source != nullptr) {
      const HRESULT hr =
          source->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &target);
      // Any QueryInterface failure is reported as a type mismatch rather than passed on.
      if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_DISPATCH) {
      converted.pdispVal = static_cast<IDispatch*>(target);
    } else {
      converted.punkVal = static_cast<IUnknown*>(target);
    }
  } else {
    return DISP_E_TYPEMISMATCH;
  }

  // `converted` owns its own copy, so `dest` may be cleared even when it is
  // the source.
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&converted);
    return hr;
  }
  *dest = converted;
  return S_OK;
}

Variant::Variant(IDispatch* value) : Variant() {
  Set(VT_DISPATCH).pdispVal = value;
  if (value) value->AddRef();
}

Variant::Variant(IUnknown* value) : Variant() {
  Set(VT_UNKNOWN).punkVal = value;
  if (value) value->AddRef();
}

Variant& Variant::operator=(const Variant& other) {
  // Self-assignment is skipped; otherwise VariantCopy clears the held value and takes its own
  // copy.
  if (this != &other) VariantCopy(&m_v, &other.m_v);
  return *this;
}

}  // namespace com
