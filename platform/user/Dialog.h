#pragma once
// A dialog as a class: the base of the suite's dialog windows. It runs a
// template modally or modelessly and routes every message of its window
// through WindowProc, whose default hands them to the handlers below and to
// the platform's default dialog behaviour (DialogBox.h).

#include <vector>

#include "platform/user/ControlHost.h"
#include "platform/user/DataExchange.h"
#include "platform/user/DialogBox.h"

namespace user {

class Dialog {
 public:
  // `resources`: the module whose resources the template's controls name
  // (null: the running program's).
  explicit Dialog(DialogTemplate dialogTemplate, HINSTANCE resources = nullptr);
  // Destroys the window when it still exists (without calling back into
  // this object).
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally: the result passed to EndDialog, or -1 when the
  // window could not be created.
  INT_PTR DoModal(HWND owner = nullptr);
  // Creates the dialog modelessly; false when it could not be created.
  bool Create(HWND parent = nullptr);

  HWND GetSafeHwnd() const { return m_hwnd; }
  HWND GetDlgItem(int id) const;
  void EndDialog(INT_PTR result);
  // Field exchange through DoDataExchange; false when a field was refused.
  bool UpdateData(bool save = true);
  const DialogTemplate& Template() const { return m_template; }

  // An entry of the dialog's sink table (see ControlHost.h); may be given
  // before the window exists, typically in the constructor.
  void SinkEvent(int childId, const com::IID& eventIid, com::DISPID dispid, EventHandler handler);
  // The dispatch interface of the hosted control with that child id.
  com::IDispatch* GetControlDispatch(int childId) const;

 protected:
  // Every message of the window. The default calls the handlers below for
  // WM_INITDIALOG and WM_COMMAND and Default() for the rest.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // Default: UpdateData(false); TRUE puts the focus on the first tab stop.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx);
  // Default: IDOK → OnOK, IDCANCEL → OnCancel; TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // Default: reads and checks the fields, then ends with IDOK.
  virtual void OnOK();
  // Default: ends with IDCANCEL (a modeless dialog is hidden).
  virtual void OnCancel();
  // After the window is gone; the object may delete itself here.
  virtual void PostNcDestroy() {}
  // The platform's default handling of the message being handled.
  LRESULT Default();

 private:
  static INT_PTR Thunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  struct Current {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };

  struct PendingSink {
    int childId;
    com::IID eventIid;
    com::DISPID dispid;
    EventHandler handler;
  };

  DialogTemplate m_template;
  HINSTANCE m_resources;
  std::vector<PendingSink> m_sinks;
  HWND m_hwnd = nullptr;
  Current m_current;
};

}  // namespace user
