#pragma once
// The about box, dialog 100, reached through the window's system menu.

#include "platform/user/Dialog.h"

namespace quorbit {

class CAboutDlg : public user::Dialog {
 public:
  CAboutDlg();
};

}  // namespace quorbit
