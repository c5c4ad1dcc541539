// Labels, frames, sunken labels and icons. A label's text is its window
// text. An icon static (SS_ICON) keeps the icon it shows: the one its text
// names ("#id") in the module it was created with, or the one set later
// with STM_SETICON; the desktop shows it, headless it is only kept.

#include <sys/auxv.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "platform/user/DialogBox.h"
#include "platform/user/dialogs/Internal.h"

namespace user {
namespace detail {
namespace {

struct IconState : WindowExtra {
  HICON icon = nullptr;
};

// The id a resource name stands for: MAKEINTRESOURCEA(id) or "#id"; 0 for
// a name that is neither.
UINT ResourceId(LPCSTR name) {
  if (name == nullptr) {
    return 0;
  }
  if (gdi::IS_INTRESOURCE(name)) {
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  }
  if (name[0] != '#' || name[1] < '0' || name[1] > '9') {
    return 0;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(name + 1, &end, 10);
  return *end == '\0' && id <= 0xFFFF ? static_cast<UINT>(id) : 0;
}

// The module of the running program: the one its program headers lie in.
HMODULE ProgramModule() {
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

HICON SetIcon(HWND hwnd, HICON icon) {
  auto state = ExtraOf<IconState>(hwnd);
  if (!state) {
    state = std::make_shared<IconState>();
    SetExtra(hwnd, state);
  }
  const HICON before = std::exchange(state->icon, icon);
  if (before != icon) {
    Present(hwnd, Aspect::kIcon);
  }
  return before;
}

HICON IconOf(HWND hwnd) {
  auto state = ExtraOf<IconState>(hwnd);
  return state ? state->icon : nullptr;
}

}  // namespace

LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if ((static_cast<DWORD>(create->style) & SS_TYPEMASK) == SS_ICON) {
        SetIcon(hwnd, LoadIconA(create->hInstance, create->lpszName));
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetIcon(hwnd, reinterpret_cast<HICON>(wParam)));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(IconOf(hwnd));
    case STM_SETIMAGE:
      return wParam == IMAGE_ICON
                 ? reinterpret_cast<LRESULT>(SetIcon(hwnd, reinterpret_cast<HICON>(lParam)))
                 : 0;
    case STM_GETIMAGE:
      return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(IconOf(hwnd)) : 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace detail

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  const UINT id = detail::ResourceId(name);
  const HMODULE module = instance != nullptr ? instance : detail::ProgramModule();
  if (id == 0 || module == nullptr) {
    return nullptr;
  }
  static std::mutex mutex;
  static auto* loaded = new std::map<std::pair<HMODULE, UINT>, HICON>;
  std::lock_guard lock(mutex);
  if (auto it = loaded->find({module, id}); it != loaded->end()) {
    return it->second;
  }
  const auto bytes = gdi::FindResourceBytes(module, "ICON", id);
  if (bytes.empty()) {
    return nullptr;
  }
  gdi::BitmapResult read = gdi::ReadBmp(bytes);
  if (!read.bitmap) {
    return nullptr;
  }
  const auto icon = reinterpret_cast<HICON>(gdi::CreateBitmapHandle(std::move(*read.bitmap)));
  loaded->emplace(std::pair{module, id}, icon);
  return icon;
}

}  // namespace user
