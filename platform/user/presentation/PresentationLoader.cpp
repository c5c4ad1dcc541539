// Choosing between headless and the desktop, and loading the desktop
// library beside this one.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/user/presentation/Internal.h"

namespace user {
namespace {

std::atomic<Presentation*> g_presentation{nullptr};

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// VARNEX_HEADLESS=1 keeps the process headless; =0 asks for the desktop
// even without a display variable (the toolkit's offscreen platform).
bool WantsDesktopHere() {
  const char* headless = std::getenv("VARNEX_HEADLESS");
  if (headless != nullptr && std::string(headless) == "1") {
    return false;
  }
  if (headless != nullptr && std::string(headless) == "0") {
    return true;
  }
  return Set("WAYLAND_DISPLAY") || Set("DISPLAY");
}

// The desktop library lives in the folder of this library.
std::string DesktopLibraryPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&DesktopWanted), &info) != 0 && info.dli_fname != nullptr) {
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) {
      return path.substr(0, slash + 1) + "libvarnex-desktop.so";
    }
  }
  return "libvarnex-desktop.so";
}

}  // namespace

namespace detail {

bool IsMainThread() {
  return ::gettid() == ::getpid();
}

Presentation* LoadDesktop() {
  const std::string path = DesktopLibraryPath();
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    platform::Diagnose("no desktop (%s); windows stay headless", ::dlerror());
    return nullptr;
  }
  auto create = reinterpret_cast<CreatePresentationFn>(::dlsym(library, kCreatePresentationSymbol));
  Presentation* presentation = create != nullptr ? create() : nullptr;
  if (presentation == nullptr) {
    platform::Diagnose("the desktop cannot be reached; windows stay headless");
  }
  // The library stays loaded for the life of the process: its widgets and
  // the toolkit's threads outlive any point at which it could be closed.
  return presentation;
}

void SetLoadedPresentation(Presentation* presentation) {
  g_presentation.store(presentation, std::memory_order_release);
}

Presentation* LoadedPresentation() {
  return g_presentation.load(std::memory_order_acquire);
}

}  // namespace detail

bool DesktopWanted() {
  return WantsDesktopHere();
}

Presentation* ActivePresentation() {
  return detail::IsMainThread() ? g_presentation.load(std::memory_order_acquire) : nullptr;
}

}  // namespace user
