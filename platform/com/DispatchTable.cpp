#include "platform/com/DispatchTable.h"

#include <exception>
#include <new>

#include "platform/com/TypeInfo.h"

namespace com {
namespace {

thread_local std::string t_failureText;

// One argument converted to its parameter's type, owned until the call ends.
// A by-reference parameter given a plain value points into `local`, so the
// member may write to it; the caller then sees nothing, as when it passes a
// value where a reference is expected.
struct Converted {
  VARIANT arg;
  VARIANT local;
};

HRESULT Convert(const VARIANT& source, VARTYPE type, Converted& out) {
  if ((type & VT_BYREF) == 0) return VariantChangeType(&out.arg, &source, 0, type);
  if (source.vt == type) {
    if (source.byref == nullptr) return DISP_E_TYPEMISMATCH;
    out.arg = source;  // the caller's storage, not ours to free
    return S_OK;
  }
  const VARTYPE base = type & ~VT_BYREF;
  if ((source.vt & VT_BYREF) != 0) return DISP_E_TYPEMISMATCH;
  const HRESULT hr = VariantChangeType(&out.local, &source, 0, base);
  if (FAILED(hr)) return hr;
  out.arg.vt = type;
  out.arg.byref = &out.local.iVal;  // every plain field starts at the union's start
  return S_OK;
}

void Release(std::vector<Converted>& converted) {
  for (Converted& c : converted) {
    if ((c.arg.vt & VT_BYREF) == 0) VariantClear(&c.arg);
    VariantClear(&c.local);
  }
}

HRESULT CallMember(const MemberDesc& member, DispatchTarget* self, VARIANT* args, VARIANT* result,
                   std::string& description) {
  t_failureText.clear();
  HRESULT hr = E_UNEXPECTED;
  try {
    hr = member.invoke(self, args, result);
    if (FAILED(hr)) description = t_failureText;
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    hr = E_UNEXPECTED;
    description = e.what();
  } catch (...) {
    hr = E_UNEXPECTED;
    description = "unknown failure";
  }
  t_failureText.clear();
  return hr;
}

bool SameNameIgnoringCase(std::u16string_view a, const std::string& b) {
  const std::u16string wide = Utf16FromUtf8(b);
  if (a.size() != wide.size()) return false;
  const auto fold = [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(wide[i])) return false;
  }
  return true;
}

}  // namespace

HRESULT Fail(HRESULT hr, std::string description) {
  t_failureText = std::move(description);
  return hr;
}

MemberDesc Event(DISPID id, std::string name, std::vector<ParamDesc> params,
                 MemberOptions options) {
  MemberDesc member;
  member.id = id;
  member.name = std::move(name);
  member.params = std::move(params);
  member.flags = options.flags;
  member.help = std::move(options.help);
  return member;
}

const MemberDesc* InterfaceDesc::Find(DISPID id, WORD invokeFlags) const {
  for (const MemberDesc& member : members) {
    if (member.id != id) continue;
    WORD answers = 0;
    switch (member.kind) {
      case MemberKind::kMethod:
        answers = DISPATCH_METHOD;
        break;
      case MemberKind::kPropertyGet:
        answers = DISPATCH_PROPERTYGET;
        break;
      case MemberKind::kPropertyPut:
        answers = DISPATCH_PROPERTYPUT;
        break;
      case MemberKind::kPropertyPutRef:
        answers = DISPATCH_PROPERTYPUTREF;
        break;
    }
    if ((invokeFlags & answers) != 0) return &member;
  }
  return nullptr;
}

const MemberDesc* InterfaceDesc::FindByName(std::u16string_view name) const {
  for (const MemberDesc& member : members) {
    if (SameNameIgnoringCase(name, member.name)) return &member;
  }
  return nullptr;
}

HRESULT DispatchInvoke(const InterfaceDesc& desc, DispatchTarget* self, DISPID id, REFIID iid,
                       WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                       UINT* argErr) {
  // Step 1: check the call's frame before touching any argument.
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (params == nullptr) return E_INVALIDARG;
  if (params->cArgs > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
  if (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr) return E_INVALIDARG;

  // Step 2: find the member of that id and kind.
  const MemberDesc* member = desc.Find(id, flags);
  if (member == nullptr || member->invoke == nullptr) return DISP_E_MEMBERNOTFOUND;
  const bool isPut =
      member->kind == MemberKind::kPropertyPut || member->kind == MemberKind::kPropertyPutRef;
  // The only name a call may give is that of a put's new value, which is
  // also its last positional argument.
  if (params->cNamedArgs > 1 ||
      (params->cNamedArgs == 1 && (!isPut || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))) {
    return DISP_E_NONAMEDARGS;
  }
  if (params->cArgs != member->params.size()) return DISP_E_BADPARAMCOUNT;

  // Step 3: convert each argument to its parameter's type. rgvarg holds the
  // last argument first.
  const UINT count = params->cArgs;
  std::vector<Converted> converted(count);
  for (Converted& c : converted) {
    VariantInit(&c.arg);
    VariantInit(&c.local);
  }
  std::vector<VARIANT> args(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT slot = count - 1 - i;
    const HRESULT hr = Convert(params->rgvarg[slot], member->params[i].type, converted[i]);
    if (FAILED(hr)) {
      Release(converted);
      if (argErr != nullptr) *argErr = slot;
      return hr == DISP_E_BADVARTYPE || hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    }
    args[i] = converted[i].arg;
  }

  // Step 4: call, keeping a result only when the caller asked for it.
  if (result != nullptr) VariantInit(result);
  VARIANT* resultSlot = member->result != VT_EMPTY ? result : nullptr;
  std::string description;
  const HRESULT hr = CallMember(*member, self, args.data(), resultSlot, description);
  Release(converted);
  if (SUCCEEDED(hr)) return S_OK;

  // Step 5: a failing member is reported with its own code and text.
  if (result != nullptr) VariantClear(result);
  if (excepInfo != nullptr) {
    *excepInfo = EXCEPINFO{};
    excepInfo->scode = hr;
    excepInfo->bstrSource = BstrFromUtf8(desc.name);
    excepInfo->bstrDescription = BstrFromUtf8(description.empty() ? ResultText(hr) : description);
  }
  return DISP_E_EXCEPTION;
}

HRESULT DispatchGetIDsOfNames(const InterfaceDesc& desc, REFIID iid, LPOLESTR* names, UINT count,
                              DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  const MemberDesc* member = desc.FindByName(names[0]);
  if (member == nullptr) return DISP_E_UNKNOWNNAME;
  ids[0] = member->id;
  HRESULT hr = S_OK;
  for (UINT i = 1; i < count; ++i) {
    for (std::size_t p = 0; names[i] != nullptr && p < member->params.size(); ++p) {
      if (SameNameIgnoringCase(names[i], member->params[p].name)) {
        ids[i] = static_cast<DISPID>(p);
        break;
      }
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT DispatchGetTypeInfo(const InterfaceDesc& desc, IUnknown* owner, UINT index,
                            ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return CreateTypeInfo(desc, owner, info);
}

void ClearExcepInfo(EXCEPINFO* info) {
  if (info == nullptr) return;
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}

}  // namespace com
