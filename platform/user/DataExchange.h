#pragma once
// Field exchange between a dialog's controls and a program's variables, in
// one direction at a time. Saving checks each field; the first field that
// fails shows its message box, takes the focus, keeps the variable's last
// accepted value, and the exchanges after it are skipped.

#include <string>

#include "platform/Types.h"

namespace user {

class DataExchange {
 public:
  // `save`: from the controls into the variables (with the checks);
  // otherwise from the variables into the controls.
  DataExchange(HWND dialog, bool save);

  bool Saving() const { return m_save; }
  bool Failed() const { return m_failed; }
  HWND Dialog() const { return m_dialog; }

  // An edit box or label and a string. Writing changes the control only
  // when its text differs, so that an edit box does not report a change
  // that is none.
  void Text(int id, std::string& value);
  // An edit box and an integer: a text that is not an integer is refused
  // with "Enter an integer.", one outside min..max with "Enter an integer
  // between <min> and <max>.".
  void Int(int id, int& value, int min, int max);
  // A check box and a Boolean.
  void Check(int id, BOOL& value);

 private:
  bool Skip() const { return m_failed; }
  void Fail(int id, const std::string& message);

  HWND m_dialog;
  bool m_save;
  bool m_failed = false;
};

}  // namespace user
