/*
 * Wraps one hosted control, reached through a child window the wrapper created, a window it
 * attached, or a dispatch interface handed in, and turns each operation into one invoke by
 * dispatch id. CreateControl, Attach and AttachDispatch each start with DestroyWindow and set
 * m_external, so a new binding replaces the old one. AttachDlgItem and Exchange bind through
 * Attach. Dispatch looks the interface up again for each Call. Call reports failures through
 * ReportAutomationError unless the caller asks for kReturn.
 */
#include "clientkit/ControlWrapper.h"

#include <cstdio>
#include <string_view>

#include "platform/user/ControlHost.h"
#include "platform/user/User.h"

namespace clientkit {

// With an empty description the line ends right after the parenthesised code.
void ReportAutomationError(const char* operation, HRESULT hr, const std::string& description) {
  std::fprintf(stderr, "varnex: %s failed (0x%08X)%s%s\n", operation, static_cast<unsigned>(hr),
               description.empty() ? "" : ": ", description.c_str());
}

com::Variant StringArg(LPCSTR text) {
  // A std::string_view built from a null pointer is undefined, hence the substitution.
  return com::Variant(std::string_view(text == nullptr ? "" : text));
}

ControlWrapper::~ControlWrapper() {
  DestroyWindow();
}

bool ControlWrapper::CreateControl(const com::CLSID& clsid, LPCSTR windowName, DWORD style,
                                   const RECT& rect, HWND parent, int id) {
  // Drops the previous binding first, so a window this wrapper made earlier is destroyed rather
  // than left behind.
  DestroyWindow();
  m_external = nullptr;
  m_hwnd = user::CreateControl(clsid, windowName, style, rect, parent, id);
  // Ownership is taken only when a window came back; on failure the wrapper is left without a
  // control.
  m_ownsWindow = m_hwnd != nullptr;
  return m_hwnd != nullptr;
}

bool ControlWrapper::Attach(HWND host) {
  DestroyWindow();
  m_external = nullptr;
  // On refusal m_hwnd stays null from DestroyWindow above, so the wrapper is unbound.
  if (user::GetControlDispatch(host) == nullptr) return false;
  m_hwnd = host;
  return true;
}

bool ControlWrapper::AttachDlgItem(HWND dialog, int childId) {
  return Attach(user::GetDlgItem(dialog, childId));
}

void ControlWrapper::Exchange(user::DataExchange& dx, int childId) {
  // m_exchanged is never cleared, so a first binding that failed is not retried either.
  if (m_exchanged) return;
  m_exchanged = true;
  AttachDlgItem(dx.Dialog(), childId);
}

void ControlWrapper::AttachDispatch(com::IDispatch* target) {
  DestroyWindow();
  m_external = target;
}

com::Ptr<com::IDispatch> ControlWrapper::Dispatch() const {
  if (m_external != nullptr) return com::Ptr<com::IDispatch>(m_external);
  // Looked up on every call: a host window that its dialog destroyed has
  // no control any more, and the wrapper must then do nothing.
  if (m_hwnd == nullptr) return nullptr;
  return com::Ptr<com::IDispatch>(user::GetControlDispatch(m_hwnd));
}

void ControlWrapper::DestroyWindow() {
  // IsWindow skips an owned window already destroyed along with its parent.
  if (m_ownsWindow && user::IsWindow(m_hwnd)) user::DestroyWindow(m_hwnd);
  m_hwnd = nullptr;
  m_ownsWindow = false;
}

HRESULT ControlWrapper::Call(com::DISPID id, const char* operation,
                             std::initializer_list<com::Variant> args, com::VARIANT* result,
                             OnFailure onFailure) const {
  const com::Ptr<com::IDispatch> target = Dispatch();
  // S_FALSE counts as success, so FAILED checks in callers see nothing and no report is written.
  if (!target) return com::S_FALSE;
  std::string description;
  const HRESULT hr =
      com::InvokeById(target.Get(), id, com::DISPATCH_METHOD, args, result, &description);
  // With kReturn the code is only returned and nothing is printed.
  if (com::FAILED(hr) && onFailure == OnFailure::kReport) {
    ReportAutomationError(operation, hr, description);
  }
  return hr;
}

}  // namespace clientkit
