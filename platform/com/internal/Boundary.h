#pragma once
// The catch at a component boundary (a module's exports, a class object's
// CreateInstance): an exception that escapes `call` becomes a result code,
// E_OUTOFMEMORY for a failed allocation and E_UNEXPECTED for anything else,
// with "<entry>: <what happened>" as the thread's last error text
// (GetLastErrorText). No exception crosses into the caller's module.

#include <exception>

#include "platform/com/Result.h"

namespace com {

HRESULT BoundaryFailure(const char* entry, const std::exception_ptr& error) noexcept;

template <typename Call>
HRESULT CatchAtBoundary(const char* entry, Call&& call) noexcept {
  try {
    return call();
  } catch (...) {
    return BoundaryFailure(entry, std::current_exception());
  }
}

}  // namespace com
