#include "devices/lcdmodule/varnex-lcd/KeyDecoder.h"

namespace lcdmodule {
namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this is nothing a keyboard sends.
constexpr std::size_t kMaxSequence = 16;

std::string NameOfSequence(std::string_view body, char final) {
  // body: the bytes between "ESC [" (or "ESC O") and the final byte.
  switch (final) {
    case 'A':
      return "Up";
    case 'B':
      return "Down";
    case 'C':
      return "Right";
    case 'D':
      return "Left";
    case 'H':
      return "Home";
    case 'F':
      return "End";
    case '~':
      if (body == "5") return "PageUp";
      if (body == "6") return "PageDown";
      if (body == "1" || body == "7") return "Home";
      if (body == "4" || body == "8") return "End";
      return {};
    default:
      return {};
  }
}

std::string NameOfByte(char c) {
  switch (c) {
    case ' ':
      return "Space";
    case '\r':
    case '\n':
      return "Enter";
    case '\t':
      return "Tab";
    case '\x7f':
    case '\b':
      return "Backspace";
    default:
      if (c > ' ' && c < '\x7f') {
        return std::string(1, c);
      }
      return {};
  }
}

}  // namespace

std::vector<std::string> KeyDecoder::Feed(std::string_view bytes) {
  m_pending.append(bytes);
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < m_pending.size()) {
    const char c = m_pending[at];
    if (c != kEsc) {
      if (std::string name = NameOfByte(c); !name.empty()) {
        keys.push_back(std::move(name));
      }
      ++at;
      continue;
    }
    if (at + 1 == m_pending.size()) {
      keys.push_back("Esc");
      ++at;
      continue;
    }
    const char intro = m_pending[at + 1];
    if (intro != '[' && intro != 'O') {
      keys.push_back("Esc");  // Esc, then the next byte on its own
      ++at;
      continue;
    }
    // Step 1: find the final byte (0x40..0x7E) after the parameters.
    std::size_t end = at + 2;
    while (end < m_pending.size() && end - at < kMaxSequence &&
           !(m_pending[end] >= 0x40 && m_pending[end] <= 0x7E)) {
      ++end;
    }
    if (end == m_pending.size() && end - at < kMaxSequence) {
      break;  // cut off: wait for the rest
    }
    // Step 2: name it, or drop it whole.
    if (end < m_pending.size()) {
      const std::string_view body(m_pending.data() + at + 2, end - at - 2);
      if (std::string name = NameOfSequence(body, m_pending[end]); !name.empty()) {
        keys.push_back(std::move(name));
      }
    }
    at = end + 1;
  }
  m_pending.erase(0, std::min(at, m_pending.size()));
  return keys;
}

}  // namespace lcdmodule
