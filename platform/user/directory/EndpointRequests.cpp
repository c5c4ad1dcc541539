// The window directory's answers to other processes' requests: what can be
// answered at once is answered on the endpoint's thread; what touches a
// window runs on the window's owner thread.

#include "platform/user/directory/EndpointRequests.h"

#include <mutex>

#include "platform/user/User.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"
#include "platform/user/dialogs/Internal.h"
#include "platform/user/directory/Internal.h"

namespace user::detail {
namespace {

// Mouse messages a notification icon may receive from outside.
bool IsIconMouseMessage(UINT msg) {
  // Only these mouse messages are forwarded for kTray; any other is refused before an owner thread
  // is involved.
  return msg == WM_LBUTTONDBLCLK || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
         msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_MOUSEMOVE;
}

}  // namespace

// The reply lambda encodes an immediate answer into `answer`; handed-over cases return
// kHandedOver, and their owner-thread task later calls `complete`.
Handling HandleRequest(const Request& request, std::vector<std::uint8_t>& answer,
                       const std::function<void(Reply)>& complete) {
  const HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.hwnd));
  auto reply = [&](ReplyStatus status, std::int64_t value) {
    answer = EncodeReply(Reply{status, value});
    return Handling::kAnswered;
  };
  // The list is copied out under the window table's lock and encoded after it is released.
  if (request.kind == FrameKind::kList) {
    std::vector<ListedWindow> listed;
    {
      auto& table = WindowTable::Get();
      std::lock_guard lock(table.Mutex());
      for (auto& e : table.TopLevelEntries()) {
        listed.push_back(ListedWindow{e.handle, e.createdNs, e.pid, e.visible,
                                      std::move(e.className), std::move(e.caption)});
      }
    }
    answer = EncodeList(listed);
    return Handling::kAnswered;
  }
  bool exists = false;
  bool visible = false;
  // Only handles of this process are looked up; any other handle answers kNoWindow at once.
  if (IsLocalHandle(hwnd)) {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    if (auto window = table.Find(hwnd)) {
      exists = true;
      visible = table.IsVisible(*window);
    }
  }
  if (!exists) {
    return reply(ReplyStatus::kNoWindow, 0);
  }
  // The answer of an owner thread: 0 means the window went away first.
  auto completeOwner = [complete](LRESULT result) {
    // Owner tasks add 1 to their real result so that 0 can mean a vanished window:
    // ShowWindowHere's 0 arrives as 1 and is answered as kOk with value 0.
    complete(result == 0 ? Reply{ReplyStatus::kNoWindow, 0}
                         : Reply{ReplyStatus::kOk, static_cast<std::int64_t>(result - 1)});
  };
  switch (request.kind) {
    case FrameKind::kIsVisible:
      return reply(ReplyStatus::kOk, visible ? 1 : 0);
    case FrameKind::kPost:
      if (!CrossesProcesses(request.message)) {
        return reply(ReplyStatus::kRefused, 0);
      }
      // A post needs no owner thread, so PostMessageA's result answers at once, a failure as
      // kNoWindow.
      return reply(
          PostMessageA(hwnd, request.message, CarriedWParam(request.message, request.wParam), 0)
              ? ReplyStatus::kOk
              : ReplyStatus::kNoWindow,
          0);
    case FrameKind::kSend:
      if (!CrossesProcesses(request.message)) {
        return reply(ReplyStatus::kRefused, 0);
      }
      // The procedure runs on the owner thread; its result travels back.
      SendAsync(hwnd, request.message, CarriedWParam(request.message, request.wParam), 0, nullptr,
                [complete](LRESULT result) {
                  // A sent message's result travels unchanged, so a 0 result is kOk with value 0,
                  // never kNoWindow.
                  complete(Reply{ReplyStatus::kOk, static_cast<std::int64_t>(result)});
                });
      return Handling::kHandedOver;
    case FrameKind::kShow:
      // Show commands outside SW_HIDE through SW_RESTORE are refused.
      if (request.number < SW_HIDE || request.number > SW_RESTORE) {
        return reply(ReplyStatus::kRefused, 0);
      }
      SendAsync(
          hwnd, WM_NULL, 0, 0,
          [hwnd, command = request.number]() -> LRESULT {
            // Checked again on the owner thread, because the window may be destroyed between the
            // lookup above and this task running.
            return IsWindow(hwnd) ? 1 + ShowWindowHere(hwnd, command) : 0;
          },
          completeOwner);
      return Handling::kHandedOver;
    case FrameKind::kClick:
      SendAsync(
          hwnd, WM_NULL, 0, 0,
          [hwnd, child = request.number]() -> LRESULT {
            // Any nonzero ClickHere result becomes 2, which arrives as kOk with value 1; 0 becomes
            // kNoWindow.
            return ClickHere(hwnd, child) != 0 ? 2 : 0;
          },
          completeOwner);
      return Handling::kHandedOver;
    case FrameKind::kSetText:
      SendAsync(
          hwnd, WM_NULL, 0, 0,
          [hwnd, child = request.number, text = request.text]() -> LRESULT {
            return SetTextHere(hwnd, child, text) != 0 ? 2 : 0;
          },
          completeOwner);
      return Handling::kHandedOver;
    case FrameKind::kVerb:
      SendAsync(
          hwnd, WM_NULL, 0, 0,
          [hwnd, child = request.number, verb = request.verb]() -> LRESULT {
            // VerbHere's codes are passed as they are, so they arrive one less; RequestControlVerb
            // adds the 1 back.
            return VerbHere(hwnd, child, verb);
          },
          completeOwner);
      return Handling::kHandedOver;
    case FrameKind::kTray:
      if (!IsIconMouseMessage(request.message)) {
        return reply(ReplyStatus::kRefused, 0);
      }
      SendAsync(
          hwnd, WM_NULL, 0, 0,
          [hwnd, mouse = request.message]() -> LRESULT {
            return NotifyIconHere(hwnd, mouse) != 0 ? 2 : 0;
          },
          completeOwner);
      return Handling::kHandedOver;
    // Any other kind closes the connection.
    default:
      return Handling::kInvalid;
  }
}

}  // namespace user::detail
