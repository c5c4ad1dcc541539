#include "platform/hid/ChangeWindow.h"

#include <stdexcept>

namespace hid {

ChangeWindow::ChangeWindow(std::function<void(bool forced)> onChange)
    : m_onChange(std::move(onChange)) {
  throw std::logic_error("change window: waiting for platform/user");
}

ChangeWindow::~ChangeWindow() = default;

void ChangeWindow::Post(bool) {}

}  // namespace hid
