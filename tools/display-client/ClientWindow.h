#pragma once
// The top-level window that stands for a tool while it owns the display: a
// later owner's Lock finds it by the class and caption in the holder record
// and sends it the close request. The window remembers that request and ends
// the thread's message loop (WM_QUIT), so the tool can give the display up.

#include <string>

#include "platform/Types.h"

namespace display_client {

class ClientWindow {
 public:
  ClientWindow() = default;
  ~ClientWindow();  // destroys the window
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  // Makes the window, hidden. Class "#32770" gives a dialog, as the suite's
  // dialog programs have; an empty class a window of a class of our own
  // (whose record then matches windows of any class); any other name is
  // registered for this process. False with LastError() when it cannot be made.
  bool Create(const std::string& windowClass, const std::string& caption);

  HWND Handle() const { return m_hwnd; }
  bool CloseRequested() const { return m_closeRequested; }
  const std::string& LastError() const { return m_lastError; }

 private:
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static ClientWindow* Of(HWND hwnd);
  void OnCloseRequest();

  HWND m_hwnd = nullptr;
  bool m_closeRequested = false;
  std::string m_lastError;
};

}  // namespace display_client
