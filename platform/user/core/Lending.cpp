// What the layers above lend the core as the library loads.

#include <atomic>

#include "platform/user/core/Internal.h"

namespace user::detail {
namespace {

// Set from the lenders' initialisers, before any window exists; constant
// initialised, so that no order of initialisation can find them unset.
constinit std::atomic<void (*)()> g_registerBuiltins{nullptr};
constinit std::atomic<const RemoteWindows*> g_remote{nullptr};

}  // namespace

void LendBuiltinClasses(void (*registerThem)()) {
  g_registerBuiltins.store(registerThem, std::memory_order_release);
}

void EnsureBuiltinClasses() {
  if (auto* registerThem = g_registerBuiltins.load(std::memory_order_acquire)) {
    registerThem();
  }
}

void LendRemoteWindows(const RemoteWindows* windows) {
  g_remote.store(windows, std::memory_order_release);
}

const RemoteWindows* Remote() {
  return g_remote.load(std::memory_order_acquire);
}

}  // namespace user::detail
