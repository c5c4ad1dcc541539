#pragma once
// The caller's side of late binding: one call by dispatch id with typed
// arguments, the way the suite's wrappers talk to its controls.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/com/Dispatch.h"

namespace com {

// Calls member `id` of `target` as `kind` with `args` in call order. A put
// passes its last argument as the named new value. `result` (may be null)
// receives the member's result. When the member fails (DISP_E_EXCEPTION),
// the member's own code is returned and its description stored in
// `errorText` when given. Other codes are returned as Invoke gave them.
HRESULT InvokeById(IDispatch* target, DISPID id, WORD kind, std::initializer_list<Variant> args,
                   VARIANT* result = nullptr, std::string* errorText = nullptr);

// The dispatch id of the member `name`.
HRESULT GetDispId(IDispatch* target, std::string_view name, DISPID* id);

}  // namespace com
