#pragma once
// The controller's hidden window: a message-only window of the thread that
// created the controller. Device-change reports from any thread are posted
// to it as WM_DEVICECHANGE with DBT_DEVNODES_CHANGED, so that the change
// handler always runs on the creating thread, between its other messages.

#include <functional>
#include <memory>

#include "platform/Expected.h"
#include "platform/Types.h"

namespace hid {

class ChangeWindow {
 public:
  // `onChange` runs on the creating thread for every posted report. Fails
  // when the window cannot be created.
  static Expected<std::unique_ptr<ChangeWindow>> Create(std::function<void(bool forced)> onChange);
  ~ChangeWindow();
  ChangeWindow(const ChangeWindow&) = delete;
  ChangeWindow& operator=(const ChangeWindow&) = delete;

  // Posts one report; `forced` marks it so that the handler runs even when
  // nothing changed. Any thread may call it.
  void Post(bool forced);

 private:
  explicit ChangeWindow(std::function<void(bool forced)> onChange);

  std::function<void(bool forced)> m_onChange;
  HWND m_window = nullptr;
};

}  // namespace hid
