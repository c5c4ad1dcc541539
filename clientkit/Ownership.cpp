/*
 * Implements the shared start of ownership: a Lock call with a close request on refusal, and an
 * OnKeyPress sink that unpacks the 16-bit key before handing it on.
 */
#include "clientkit/Ownership.h"

#include <utility>

#include "clientkit/COrvaneX.h"
#include "platform/user/ControlHost.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace clientkit {

bool TakeDisplay(CVarnexX& arbiter, const ClientIdentity& id, HWND closeTarget) {
  const bool owner = arbiter.Lock(id.windowClass, id.caption, id.exeName) != FALSE;
  // Posted rather than sent, so the caller's start goes on and the close is handled later.
  if (!owner) user::PostMessageA(closeTarget, user::WM_CLOSE, 0, 0);
  return owner;
}

bool SinkKeyPress(HWND dialog, int childId, std::function<void(SHORT)> handler) {
  if (!handler) return false;
  return user::SinkEvent(dialog, childId, kIidOrvaneXEvents, kDispidOnKeyPress,
                         [handler = std::move(handler)](com::DISPPARAMS* params) {
                           // A malformed or empty argument list is ignored.
                           if (params == nullptr || params->cArgs < 1 || params->rgvarg == nullptr)
                             return;
                           // The one argument is the last (and only) entry of rgvarg.
                           const com::VARIANT& key = params->rgvarg[params->cArgs - 1];
                           // Only the pointed-to value is read; any other variant type is silently
                           // ignored.
                           if (key.vt == (com::VT_BYREF | com::VT_I2) && key.piVal != nullptr) {
                             handler(*key.piVal);
                           } else if (key.vt == com::VT_I2) {
                             handler(key.iVal);
                           }
                         });
}

}  // namespace clientkit
