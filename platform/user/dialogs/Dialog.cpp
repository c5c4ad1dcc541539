/*
 * Binds a template-driven dialog window to an object whose virtual handlers receive its messages.
 * DoModal and Create leave the object in t_creating, and Thunk, the dialog procedure, claims it on
 * the window's first message, stores it in GWLP_USERDATA and connects the event sinks recorded
 * before the window existed. Each message then reaches WindowProc with m_current set, so Default
 * can pass that same message to DefDialogProcA. WM_INITDIALOG loads control values with
 * UpdateData(false), and OK saves them and closes only when no field was refused. On WM_NCDESTROY
 * the link is cut before PostNcDestroy runs.
 */
#include "platform/user/Dialog.h"

namespace user {
namespace {

// The dialog being created on this thread, until its window's first message.
thread_local Dialog* t_creating = nullptr;

}  // namespace

Dialog::Dialog(DialogTemplate dialogTemplate, HINSTANCE resources)
    : m_template(std::move(dialogTemplate)), m_resources(resources) {}

// With GWLP_USERDATA cleared first, Thunk finds no object for the destruction messages and leaves
// them to default handling, so no handler runs on an object being destroyed.
Dialog::~Dialog() {
  if (m_hwnd != nullptr && IsWindow(m_hwnd)) {
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
}

INT_PTR Dialog::DoModal(HWND owner) {
  // The first message arrives inside DialogBoxIndirectParamA, so the pointer must be in place
  // before the call; clearing it after the call keeps a later window on this thread from claiming
  // this object.
  t_creating = this;
  const INT_PTR result = DialogBoxIndirectParamA(m_resources, &m_template, owner, Thunk,
                                                 reinterpret_cast<LPARAM>(this));
  t_creating = nullptr;
  return result;
}

bool Dialog::Create(HWND parent) {
  t_creating = this;
  const HWND hwnd = CreateDialogIndirectParamA(m_resources, &m_template, parent, Thunk,
                                               reinterpret_cast<LPARAM>(this));
  t_creating = nullptr;
  return hwnd != nullptr;
}

HWND Dialog::GetDlgItem(int id) const {
  return m_hwnd != nullptr ? user::GetDlgItem(m_hwnd, id) : nullptr;
}

void Dialog::EndDialog(INT_PTR result) {
  if (m_hwnd != nullptr) {
    user::EndDialog(m_hwnd, result);
  }
}

// save=true copies controls into members and false the reverse; false comes back when there is no
// window or when a field was refused.
bool Dialog::UpdateData(bool save) {
  if (m_hwnd == nullptr) {
    return false;
  }
  DataExchange dx(m_hwnd, save);
  DoDataExchange(dx);
  return !dx.Failed();
}

void Dialog::SinkEvent(int childId, const com::IID& eventIid, com::DISPID dispid,
                       EventHandler handler) {
  // Always recorded so that Thunk can connect it whenever the window is created again, and
  // connected now as well when the window already exists.
  m_sinks.push_back(PendingSink{childId, eventIid, dispid, handler});
  if (m_hwnd != nullptr) {
    user::SinkEvent(m_hwnd, childId, eventIid, dispid, std::move(handler));
  }
}

com::IDispatch* Dialog::GetControlDispatch(int childId) const {
  return m_hwnd != nullptr ? user::GetControlDispatch(GetDlgItem(childId)) : nullptr;
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(wParam, lParam) ? 0 : Default();
    default:
      return Default();
  }
}

BOOL Dialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void Dialog::DoDataExchange(DataExchange&) {}

BOOL Dialog::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) {
    return FALSE;
  }
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    default:
      return FALSE;
  }
}

void Dialog::OnOK() {
  if (UpdateData(true)) {
    EndDialog(IDOK);
  }
}

void Dialog::OnCancel() {
  EndDialog(IDCANCEL);
}

LRESULT Dialog::Default() {
  return m_hwnd != nullptr
             ? DefDialogProcA(m_hwnd, m_current.msg, m_current.wParam, m_current.lParam)
             : 0;
}

INT_PTR Dialog::Thunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // The first message to a window without an object claims the one left in t_creating; clearing it
  // at once keeps any later window from claiming it too.
  if (self == nullptr && t_creating != nullptr) {
    self = t_creating;
    t_creating = nullptr;
    self->m_hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // The template's hosted controls exist by now: connect their events.
    for (auto& sink : self->m_sinks) {
      user::SinkEvent(hwnd, sink.childId, sink.eventIid, sink.dispid, sink.handler);
    }
  }
  if (self == nullptr) {
    return FALSE;  // detached: the platform's default handling
  }
  // Saving and restoring m_current lets a handler send messages that re-enter Thunk, while Default
  // still sees the message of its own level.
  const Current saved = self->m_current;
  self->m_current = Current{msg, wParam, lParam};
  const LRESULT result = self->WindowProc(msg, wParam, lParam);
  self->m_current = saved;
  // PostNcDestroy runs only after the link is cut, so no further message reaches the object
  // through this window.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->m_hwnd = nullptr;
    self->PostNcDestroy();
    return TRUE;
  }
  // WM_INITDIALOG's value goes back directly, where non-zero asks for focus on the first tab stop;
  // any other result goes through DWLP_MSGRESULT, which DialogWndProc returns because this
  // procedure answers TRUE.
  if (msg == WM_INITDIALOG) {
    return result;
  }
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace user
