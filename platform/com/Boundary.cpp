/*
 * Turns an exception caught at an entry point into an HRESULT and records a failure text that
 * starts with the entry's name.
 */
#include "platform/com/internal/Boundary.h"

#include <new>
#include <string>

namespace com {

HRESULT BoundaryFailure(const char* entry, const std::exception_ptr& error) noexcept {
  try {
    // Rethrowing is how the type is told; bad_alloc is caught first because it is also a
    // std::exception.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    SetLastErrorText(std::string(entry) + ": out of memory");
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    SetLastErrorText(std::string(entry) + ": " + e.what());
    return E_UNEXPECTED;
  } catch (...) {
    SetLastErrorText(std::string(entry) + ": an unknown failure");
    return E_UNEXPECTED;
  }
}

}  // namespace com
