/*
 * Serves interface and library descriptions through ITypeInfo and ITypeLib without copying them.
 * Each object refers to its description and holds a counted reference to an owner that keeps that
 * description alive. TypeLib creates a new TypeInfo on each request and passes itself as that
 * object's owner, so a type info keeps its library alive. Documentation requests on both go
 * through Document, which fills only the out-pointers that are not null.
 */
#include "platform/com/TypeInfo.h"

#include "platform/com/DispatchTable.h"
#include "platform/com/Object.h"

namespace com {
namespace {

void SetText(BSTR* out, const std::string& text) {
  if (out != nullptr) *out = BstrFromUtf8(text);
}

// No help file or help context is kept, so callers get 0 and a null string for those.
HRESULT Document(const std::string& name, const std::string& help, BSTR* nameOut, BSTR* helpOut,
                 DWORD* helpContext, BSTR* helpFile) {
  SetText(nameOut, name);
  SetText(helpOut, help);
  if (helpContext != nullptr) *helpContext = 0;
  if (helpFile != nullptr) *helpFile = nullptr;
  return S_OK;
}

class TypeInfo final : public Object<TypeInfo, ITypeInfo> {
 public:
  TypeInfo(const InterfaceDesc& desc, IUnknown* owner) : m_desc(desc), m_owner(owner) {}

  HRESULT GetInterfaceDesc(const InterfaceDesc** desc) override {
    if (desc == nullptr) return E_POINTER;
    *desc = &m_desc;
    return S_OK;
  }
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) override {
    return DispatchGetIDsOfNames(m_desc, IID_NULL, names, count, ids);
  }
  HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* help, DWORD* helpContext,
                           BSTR* helpFile) override {
    if (id == MEMBERID_NIL)
      return Document(m_desc.name, m_desc.help, name, help, helpContext, helpFile);
    // The first member with the id answers, so for a property whose get and put share an id,
    // whichever is listed first supplies the name and help.
    for (const MemberDesc& member : m_desc.members) {
      if (member.id == id)
        return Document(member.name, member.help, name, help, helpContext, helpFile);
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

 private:
  const InterfaceDesc& m_desc;
  // Held for as long as this object lives, so the description that m_desc refers to stays valid.
  Ptr<IUnknown> m_owner;
};

class TypeLib final : public Object<TypeLib, ITypeLib> {
 public:
  TypeLib(const TypeLibDesc& desc, IUnknown* owner) : m_desc(desc), m_owner(owner) {}

  UINT GetTypeInfoCount() override { return static_cast<UINT>(m_desc.interfaces.size()); }
  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index >= m_desc.interfaces.size()) return TYPE_E_ELEMENTNOTFOUND;
    // A new object is made on every call, and `this` becomes its owner.
    return CreateTypeInfo(*m_desc.interfaces[index], this, info);
  }
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    for (const InterfaceDesc* desc : m_desc.interfaces) {
      if (desc->iid == guid) return CreateTypeInfo(*desc, this, info);
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* help, DWORD* helpContext,
                           BSTR* helpFile) override {
    if (index == -1) return Document(m_desc.name, m_desc.help, name, help, helpContext, helpFile);
    // Negative indexes other than -1, and indexes past the end, both land here.
    if (index < 0 || static_cast<std::size_t>(index) >= m_desc.interfaces.size()) {
      return TYPE_E_ELEMENTNOTFOUND;
    }
    const InterfaceDesc& desc = *m_desc.interfaces[index];
    return Document(desc.name, desc.help, name, help, helpContext, helpFile);
  }
  HRESULT GetLibraryDesc(const TypeLibDesc** desc) override {
    if (desc == nullptr) return E_POINTER;
    *desc = &m_desc;
    return S_OK;
  }

 private:
  const TypeLibDesc& m_desc;
  Ptr<IUnknown> m_owner;
};

}  // namespace

HRESULT CreateTypeInfo(const InterfaceDesc& desc, IUnknown* owner, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = TypeInfo::Create(desc, owner).Detach();
  return S_OK;
}

HRESULT CreateTypeLib(const TypeLibDesc& desc, IUnknown* owner, ITypeLib** lib) {
  if (lib == nullptr) return E_POINTER;
  *lib = TypeLib::Create(desc, owner).Detach();
  return S_OK;
}

}  // namespace com
