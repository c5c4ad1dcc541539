/*
 * Finds the first top-level window whose class name and caption match case-insensitively,
 * searching this process's windows and those other processes' endpoints report, newest first; a
 * null class name or caption matches any value.
 */
#include "platform/user/User.h"
#include "platform/user/WindowDirectory.h"
#include "platform/user/core/Window.h"

namespace user {

HWND FindWindowA(LPCSTR className, LPCSTR caption) {
  const std::string wantClass = className != nullptr ? detail::ToLower(className) : "";
  const std::string wantCaption = caption != nullptr ? detail::ToLower(caption) : "";
  for (const auto& info : directory::ListWindows()) {
    if (className != nullptr && detail::ToLower(info.className) != wantClass) {
      continue;
    }
    if (caption != nullptr && detail::ToLower(info.caption) != wantCaption) {
      continue;
    }
    return info.hwnd;
  }
  return nullptr;
}

}  // namespace user
