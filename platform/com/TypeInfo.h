#pragma once
// Type information read from a library description: what GetTypeInfo and
// LoadRegTypeLib hand out. Each object keeps the description's owner (the
// object or the loaded module) alive as long as it lives.

#include "platform/com/Dispatch.h"
#include "platform/com/TypeDescription.h"

namespace com {

inline constexpr DISPID MEMBERID_NIL = DISPID_UNKNOWN;

struct ITypeInfo : IUnknown {
  static constexpr IID kIid = MakeGuid("{00020401-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // The interface described; valid while this object lives.
  virtual HRESULT GetInterfaceDesc(const InterfaceDesc** desc) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) = 0;
  // Name and help string of member `id`, or of the interface for
  // MEMBERID_NIL. Any out-pointer may be null.
  virtual HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* help, DWORD* helpContext,
                                   BSTR* helpFile) = 0;
};

struct ITypeLib : IUnknown {
  static constexpr IID kIid = MakeGuid("{00020402-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // Type information exists for the library's interfaces, in their order.
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
  // Index -1 documents the library itself.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* help, DWORD* helpContext,
                                   BSTR* helpFile) = 0;
  // The whole description (enumerations and classes included); valid while
  // this object lives.
  virtual HRESULT GetLibraryDesc(const TypeLibDesc** desc) = 0;
};

HRESULT CreateTypeInfo(const InterfaceDesc& desc, IUnknown* owner, ITypeInfo** info);
HRESULT CreateTypeLib(const TypeLibDesc& desc, IUnknown* owner, ITypeLib** lib);

}  // namespace com
