#pragma once
// The info screen: the suite's readme, and a button that shows or hides the
// virtual display window. Nothing is stored.

#include "platform/user/Dialog.h"

namespace sonvira {

class CConfigure : public user::Dialog {
 public:
  CConfigure();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnToggleLcd();
};

// The virtual display window, or null when there is none (supplied by the
// library's application object).
HWND VirtualLcdWindow();

}  // namespace sonvira
