#pragma once
// Quorbit's window, dialog 102: the five navigation buttons, the fields Max
// rows, Start Dir and Folder App., the list mirroring the entries, and the
// hosted display server that shows the page on every change. A close
// request hands the display over before the window goes.

#include <memory>
#include <string>

#include "apps/quorbit/FileBrowser.h"
#include "clientkit/COrvaneX.h"
#include "platform/user/Dialog.h"
#include "platform/user/Interrupts.h"

namespace quorbit {

class CQuorbitDlg : public user::Dialog {
 public:
  // `commandLine`: the start directory, taken as it is.
  explicit CQuorbitDlg(std::string commandLine);
  ~CQuorbitDlg() override;

  // The state behind the window (for tests).
  const FileBrowser& Browser() const { return m_browser; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(user::DataExchange& dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Lays out the current page and pushes it to the display; with `reload`
  // the directory is read again first.
  void RedrawScreen(bool reload);
  // Before the window closes: the blank picture, then the default display
  // application, or the display off when that is Quorbit itself.
  void HandOverDisplay();

  void OnUp();
  void OnDown();
  void OnLeft();
  void OnRight();
  void OnOpenSelection();
  void OnStartDirChanged();
  void OnMaxRowsChanged();
  bool OnSysCommand(WPARAM command);

  std::string m_commandLine;
  FileBrowser m_browser;
  clientkit::COrvaneX m_orvane;
  HICON m_hIcon;
  // Changes of the edit boxes are acted on once the start values are set.
  bool m_started = false;
  // Set by the first close request.
  bool m_closing = false;
  // Ctrl-C and SIGTERM become close requests while the window lives.
  std::unique_ptr<user::InterruptWatch> m_interrupts;
};

}  // namespace quorbit
