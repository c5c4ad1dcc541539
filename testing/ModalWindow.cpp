/*
 * Shows a modal window on the calling thread while a helper thread finds it by caption and hands
 * it to the driving callback. The helper then checks that the window closes, and posts WM_CLOSE if
 * it stays open so that the show call can return.
 */
#include "testing/ModalWindow.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/user/User.h"
#include "testing/WaitUntil.h"

namespace testing_env {

void DriveModal(const char* caption, const std::function<void(HWND)>& drive,
                const std::function<void()>& show) {
  std::thread driver([&] {
    HWND window = nullptr;
    // A modal window is shown once it is ready: its controls made and
    // initialised.
    if (!WaitUntil([&] {
          window = user::FindWindowA(nullptr, caption);
          return window != nullptr && user::IsWindowVisible(window);
        })) {
      ADD_FAILURE() << "no window \"" << caption << "\" appeared";
      return;
    }
    drive(window);
    if (!WaitUntil([&] { return !user::IsWindow(window); }, std::chrono::seconds(5))) {
      ADD_FAILURE() << "the window \"" << caption << "\" is still open";
      user::PostMessageA(window, user::WM_CLOSE, 0, 0);
    }
  });
  // show blocks until the window closes, so the driver thread must already be running; join then
  // waits for its checks to finish.
  show();
  driver.join();
}

}  // namespace testing_env
