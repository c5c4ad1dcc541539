/*
 * Packs call-order arguments into the reversed DISPPARAMS that Invoke expects, and turns an
 * exception answer into the member's own code and text; GetDispId asks for the id of one name.
 */
#include "platform/com/DispatchCall.h"

#include <vector>

namespace com {

HRESULT InvokeById(IDispatch* target, DISPID id, WORD kind, std::initializer_list<Variant> args,
                   VARIANT* result, std::string* errorText) {
  if (errorText != nullptr) errorText->clear();
  if (target == nullptr) return E_POINTER;
  // Invoke takes the last argument first; the values are lent, not copied.
  std::vector<VARIANT> reversed;
  reversed.reserve(args.size());
  // Walking from the end puts the last argument at index 0: args (a, b, c) become rgvarg {c, b,
  // a}.
  for (auto it = args.end(); it != args.begin();) reversed.push_back((--it)->Get());
  DISPID putId = DISPID_PROPERTYPUT;
  const bool isPut = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // The one named argument, DISPID_PROPERTYPUT, names rgvarg[0], the last argument in call order;
  // a put without arguments names none.
  DISPPARAMS params{reversed.data(), isPut ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                    isPut && !reversed.empty() ? 1u : 0u};
  EXCEPINFO info{};
  UINT argErr = 0;
  const HRESULT hr =
      target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, &info, &argErr);
  if (hr != DISP_E_EXCEPTION) {
    ClearExcepInfo(&info);
    return hr;
  }
  if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
  // A member that left scode unfailed still failed, so DISP_E_EXCEPTION is returned in its place.
  const HRESULT memberCode = FAILED(info.scode) ? info.scode : DISP_E_EXCEPTION;
  if (errorText != nullptr) *errorText = Utf8FromBstr(info.bstrDescription);
  ClearExcepInfo(&info);
  return memberCode;
}

HRESULT GetDispId(IDispatch* target, std::string_view name, DISPID* id) {
  if (target == nullptr || id == nullptr) return E_POINTER;
  std::u16string wide = Utf16FromUtf8(name);
  // names points into wide's buffer, so wide must outlive the call.
  LPOLESTR names[] = {wide.data()};
  return target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

}  // namespace com
