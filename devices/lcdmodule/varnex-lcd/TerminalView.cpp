#include "devices/lcdmodule/varnex-lcd/TerminalView.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lcdmodule {
namespace {

// Indexed by (top lit) | (bottom lit) << 1.
constexpr const char* kCells[4] = {" ", "\u2580", "\u2584", "\u2588"};

std::string Repeat(const char* piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

}  // namespace

std::string TerminalView::Render(const Glass& glass, const std::array<bool, kLedCount>& leds,
                                 const std::string& status) {
  std::string text;
  text += "\u250c" + Repeat("\u2500", kGlassWidth) + "\u2510\n";
  for (int row = 0; row < kGlassHeight; row += 2) {
    text += "\u2502";
    for (int column = 0; column < kGlassWidth; ++column) {
      // Mounted turned by 180°: the view's (column, row) is the device's
      // (127 − column, 63 − row).
      const int x = kGlassWidth - 1 - column;
      const bool top = glass.Lit(x, kGlassHeight - 1 - row);
      const bool bottom = glass.Lit(x, kGlassHeight - 2 - row);
      text += kCells[(top ? 1 : 0) | (bottom ? 2 : 0)];
    }
    text += "\u2502\n";
  }
  text += "\u2514" + Repeat("\u2500", kGlassWidth) + "\u2518\n";
  for (int i = 0; i < kLedCount; ++i) {
    text += " LED" + std::to_string(i + 1) + (leds[i] ? " \u25cf " : " \u25cb ");
  }
  text += "\n" + status + "\n";
  return text;
}

void TerminalView::Begin() {
  if (!m_begun) {
    m_begun = true;
    Write("\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");
  }
}

void TerminalView::End() {
  if (m_begun) {
    m_begun = false;
    Write("\x1b[?25h\x1b[?1049l");
  }
}

void TerminalView::Draw(const std::string& text) {
  // A terminal too small for the frame would wrap it into a jumble: show
  // what size is needed instead, and the lines below the frame.
  std::string shown = text;
  winsize size{};
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const std::size_t frameEnd = text.rfind("\u2518\n");
  if (::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      (size.ws_col < kGlassWidth + 2 || size.ws_row < lines) && frameEnd != std::string::npos) {
    shown = "The view needs a terminal of " + std::to_string(kGlassWidth + 2) + " x " +
            std::to_string(lines) + " characters; this one has " + std::to_string(size.ws_col) +
            " x " + std::to_string(size.ws_row) + ".\n" +
            text.substr(frameEnd + std::string("\u2518\n").size());
  }
  std::string bytes = "\x1b[H";
  bytes.reserve(shown.size() + 256);
  for (char c : shown) {
    if (c == '\n') {
      bytes += "\x1b[K\r\n";  // erase what a longer earlier line left
    } else {
      bytes += c;
    }
  }
  bytes += "\x1b[J";
  Write(bytes);
}

void TerminalView::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;  // the terminal went away: nothing left to show it on
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace lcdmodule
