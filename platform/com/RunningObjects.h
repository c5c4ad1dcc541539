#pragma once
// Running objects of this process, found by class: a program registers its
// automation object, and a plug-in loaded into that program finds it again.

#include "platform/com/Unknown.h"

namespace com {

// The table keeps a reference (strong) or not (weak, the object revokes
// itself before it goes).
inline constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
inline constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

// Registers `object` as the running object of `clsid`; *cookie revokes it.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
// E_INVALIDARG for a cookie that names no registration.
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
// The earliest registered running object of `clsid` that is still there;
// MK_E_UNAVAILABLE when there is none.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);

}  // namespace com
