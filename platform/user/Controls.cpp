// The built-in window classes.

#include <mutex>

#include "platform/user/Window.h"

namespace user::detail {

void RegisterBuiltinClasses() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

}  // namespace user::detail
