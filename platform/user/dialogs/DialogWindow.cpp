// Dialog windows: creation from templates, the modal loop, the default
// dialog behaviour and the keyboard of dialogs.

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/user/DialogBox.h"
#include "platform/user/Presentation.h"
#include "platform/user/dialogs/Internal.h"

namespace user {
namespace detail {
namespace {

struct DialogState : WindowExtra {
  DLGPROC proc = nullptr;
  LPARAM initParam = 0;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = 0;  // 0: IDOK
  HWND disabledOwner = nullptr;
  SIZE baseUnits{};  // as the dialog was laid out
};

// Dialog base units of the 8-point "MS Sans Serif" font: every dialog's
// headless, where no font is drawn.
constexpr SIZE kHeadlessBaseUnits{6, 13};

// MulDiv: 64-bit product, quotient rounded half away from zero.
int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return static_cast<int>(q);
}

RECT DialogUnitsToPixels(SIZE units, short x, short y, short cx, short cy) {
  const int left = MulDivRound(x, units.cx, 4);
  const int top = MulDivRound(y, units.cy, 8);
  return RECT{left, top, left + MulDivRound(cx, units.cx, 4), top + MulDivRound(cy, units.cy, 8)};
}

// Whether every static text and button of the template shows its text
// whole when the template is laid out in `units`.
bool TextsFit(const DialogTemplate& tmpl, SIZE units, Presentation& presentation) {
  for (const auto& item : tmpl.items) {
    const std::string cls = ToLower(item.className);
    if (item.text.empty() || (cls != "button" && cls != "static")) {
      continue;
    }
    const RECT r = DialogUnitsToPixels(units, item.x, item.y, item.cx, item.cy);
    if (!presentation.TextFits(item.className, item.style, item.text,
                               SIZE{r.right - r.left, r.bottom - r.top})) {
      return false;
    }
  }
  return true;
}

// The base units a new dialog of the calling thread is laid out in: on a
// desktop those of the font its controls are shown in. The templates were
// drawn for the old 8-point system font, whose texts are narrow for its
// average letter; in a desktop font whose texts run wider, the units widen
// a pixel at a time, at most to twice the font's, until every text of the
// template has its room as it had in the font it was drawn for.
SIZE BaseUnitsFor(const DialogTemplate& tmpl) {
  Presentation* presentation = DesktopWanted() ? CurrentPresentation() : nullptr;
  if (presentation == nullptr) {
    return kHeadlessBaseUnits;
  }
  const SIZE font = presentation->DialogBaseUnits(tmpl.fontName, tmpl.fontSize);
  if (font.cx <= 0 || font.cy <= 0) {
    return kHeadlessBaseUnits;
  }
  for (SIZE units = font; units.cx <= 2 * font.cx; ++units.cx) {
    if (TextsFit(tmpl, units, *presentation)) {
      return units;
    }
  }
  return font;  // a text that no width makes room for (a line too high)
}

bool IsPushButton(HWND hwnd) {
  char cls[16] = {};
  if (GetClassNameA(hwnd, cls, sizeof cls) == 0 || ToLower(cls) != "button") {
    return false;
  }
  const auto type = GetWindowLongPtrA(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsDescendant(HWND dialog, HWND hwnd) {
  for (HWND h = hwnd; h != nullptr; h = GetParent(h)) {
    if (h == dialog) {
      return true;
    }
    if ((GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) == 0) {
      return false;
    }
  }
  return false;
}

void Command(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Enter: the focused push button, else the default button, else OK.
void PressEnter(HWND dialog) {
  const HWND focus = GetFocus();
  if (focus != nullptr && IsDescendant(dialog, focus) && IsPushButton(focus)) {
    Command(dialog, GetDlgCtrlID(focus));
    return;
  }
  const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  Command(dialog, HIWORD(static_cast<UINT_PTR>(def)) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

// A mnemonic: the first enabled button whose text has "&c".
bool PressMnemonic(HWND dialog, char c) {
  const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto& table = WindowTable::Get();
  std::vector<HWND> children;
  {
    std::lock_guard lock(table.Mutex());
    if (auto window = table.Find(dialog)) {
      children = window->children;
    }
  }
  for (HWND child : children) {
    char text[256] = {};
    GetWindowTextA(child, text, sizeof text);
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p != '&') {
        continue;
      }
      if (p[1] == '&') {
        ++p;
        continue;
      }
      if (std::tolower(static_cast<unsigned char>(p[1])) == wanted) {
        char cls[16] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (ToLower(cls) == "button" && IsWindowEnabled(child)) {
          SendMessageA(child, BM_CLICK, 0, 0);
          return true;
        }
      }
      break;
    }
  }
  return false;
}

HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate* tmpl, HWND parent, DLGPROC proc,
                        LPARAM initParam, bool modal) {
  if (tmpl == nullptr) {
    return nullptr;
  }
  RegisterBuiltinClasses();
  auto state = std::make_shared<DialogState>();
  state->proc = proc;
  state->initParam = initParam;
  state->modal = modal;
  for (const auto& item : tmpl->items) {
    if (ToLower(item.className) == "button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      state->defaultId = item.id;
      break;
    }
  }
  // 1. The dialog window, hidden, placed relative to its parent or owner.
  state->baseUnits = BaseUnitsFor(*tmpl);
  RECT r = DialogUnitsToPixels(state->baseUnits, tmpl->x, tmpl->y, tmpl->cx, tmpl->cy);
  RECT origin{};
  if (parent != nullptr && (tmpl->style & WS_CHILD) == 0 && GetWindowRect(parent, &origin)) {
    r.left += origin.left;
    r.right += origin.left;
    r.top += origin.top;
    r.bottom += origin.top;
  }
  const HWND dialog = CreateWindowExA(tmpl->exStyle, "#32770", tmpl->caption.c_str(),
                                      tmpl->style & ~WS_VISIBLE, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (dialog == nullptr) {
    return nullptr;
  }
  SetExtra(dialog, state);
  // 2. The controls, in template order; one that cannot be made fails all.
  HWND firstTab = nullptr;
  for (const auto& item : tmpl->items) {
    const RECT ir = DialogUnitsToPixels(state->baseUnits, item.x, item.y, item.cx, item.cy);
    HWND control =
        !item.className.empty() && item.className[0] == '{'
            ? CreateHostedControl(item.className, item.text.c_str(), item.style, ir, dialog,
                                  item.id)
            : CreateWindowExA(
                  item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                  ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, dialog,
                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
    if (control == nullptr) {
      platform::Diagnose("dialog \"%s\": control %d of class \"%s\" cannot be created",
                         tmpl->caption.c_str(), item.id, item.className.c_str());
      DestroyWindow(dialog);
      return nullptr;
    }
    if (firstTab == nullptr && (item.style & WS_TABSTOP) != 0 && (item.style & WS_DISABLED) == 0) {
      firstTab = control;
    }
  }
  // 3. WM_INITDIALOG; TRUE asks for the focus on the first tab stop.
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), initParam) != 0 &&
      firstTab != nullptr && IsWindow(firstTab)) {
    SetFocus(firstTab);
  }
  return IsWindow(dialog) ? dialog : nullptr;
}

}  // namespace

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The dialog procedure sees the messages from the creation of the
  // controls on (its state is attached right after the window is made).
  DLGPROC proc = nullptr;
  if (auto state = ExtraOf<DialogState>(hwnd)) {
    proc = state->proc;
  }
  if (msg == WM_NCDESTROY) {
    ForgetSinks(hwnd);
  }
  if (proc != nullptr) {
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(hwnd, msg, wParam, lParam);
    if (msg == WM_INITDIALOG) {
      return handled;
    }
    if (handled != 0) {
      return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
  }
  return DefDialogProcA(hwnd, msg, wParam, lParam);
}

}  // namespace detail

using detail::DialogState;
using detail::ExtraOf;

LRESULT DefDialogProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE: {
      // The close request becomes the cancel command, posted as the
      // platform does, unless a cancel button is there and disabled.
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        detail::PressEnter(dialog);
      } else if (wParam == VK_ESCAPE) {
        detail::Command(dialog, IDCANCEL);
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      detail::PressMnemonic(dialog, static_cast<char>(wParam));
      return 0;
    case DM_GETDEFID: {
      auto state = ExtraOf<DialogState>(dialog);
      const int id = state && state->defaultId != 0 ? state->defaultId : IDOK;
      return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(id), DC_HASDEFID));
    }
    case DM_SETDEFID:
      if (auto state = ExtraOf<DialogState>(dialog)) {
        state->defaultId = static_cast<int>(wParam);
      }
      return TRUE;
    default:
      return DefWindowProcA(dialog, msg, wParam, lParam);
  }
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND parent, DLGPROC proc, LPARAM initParam) {
  const HWND dialog =
      detail::CreateDialogWindow(instance, dialogTemplate, parent, proc, initParam, false);
  if (dialog != nullptr && (dialogTemplate->style & WS_VISIBLE) != 0) {
    auto state = ExtraOf<DialogState>(dialog);
    if (state && !state->ended) {
      ShowWindow(dialog, SW_SHOW);
    }
  }
  return dialog;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND parent, DLGPROC proc, LPARAM initParam) {
  // The owner takes no input while the dialog runs.
  HWND disabledOwner = nullptr;
  if (parent != nullptr && IsWindow(parent) && IsWindowEnabled(parent)) {
    EnableWindow(parent, FALSE);
    disabledOwner = parent;
  }
  const HWND dialog =
      detail::CreateDialogWindow(instance, dialogTemplate, parent, proc, initParam, true);
  if (dialog == nullptr) {
    if (disabledOwner != nullptr) {
      EnableWindow(disabledOwner, TRUE);
    }
    return -1;
  }
  auto state = ExtraOf<DialogState>(dialog);
  state->disabledOwner = disabledOwner;
  if (!state->ended) {
    ShowWindow(dialog, SW_SHOW);
  }
  while (!state->ended && IsWindow(dialog)) {
    MSG msg{};
    if (GetMessageA(&msg, nullptr, 0, 0) == FALSE) {
      // The program is ending: leave the dialog and keep WM_QUIT for the
      // loop outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (state->disabledOwner != nullptr) {
    EnableWindow(state->disabledOwner, TRUE);
    state->disabledOwner = nullptr;
  }
  const INT_PTR result = state->result;
  if (IsWindow(dialog)) {
    DestroyWindow(dialog);
  }
  return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto state = ExtraOf<DialogState>(dialog);
  if (!state) {
    return FALSE;
  }
  state->ended = true;
  state->result = result;
  if (state->modal && state->disabledOwner != nullptr) {
    EnableWindow(state->disabledOwner, TRUE);
    state->disabledOwner = nullptr;
  }
  ShowWindow(dialog, SW_HIDE);
  if (state->modal) {
    PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  }
  return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (msg == nullptr || dialog == nullptr || !detail::IsDescendant(dialog, msg->hwnd)) {
    return FALSE;
  }
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN) {
        detail::PressEnter(dialog);
        return TRUE;
      }
      if (msg->wParam == VK_ESCAPE) {
        detail::Command(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      return detail::PressMnemonic(dialog, static_cast<char>(msg->wParam)) ? TRUE : FALSE;
    case WM_CHAR: {
      // Typed into an edit box it is text; elsewhere it may be a mnemonic.
      char cls[16] = {};
      GetClassNameA(msg->hwnd, cls, sizeof cls);
      if (detail::ToLower(cls) != "edit" &&
          detail::PressMnemonic(dialog, static_cast<char>(msg->wParam))) {
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  DispatchMessageA(msg);
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (rect == nullptr) {
    return FALSE;
  }
  const auto state = ExtraOf<DialogState>(dialog);
  const SIZE units = state ? state->baseUnits : detail::kHeadlessBaseUnits;
  const RECT tl = detail::DialogUnitsToPixels(units, static_cast<short>(rect->left),
                                              static_cast<short>(rect->top), 0, 0);
  const RECT br = detail::DialogUnitsToPixels(units, static_cast<short>(rect->right),
                                              static_cast<short>(rect->bottom), 0, 0);
  *rect = RECT{tl.left, tl.top, br.left, br.top};
  return TRUE;
}

}  // namespace user
