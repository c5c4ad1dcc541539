/*
 * Keeps the glass as one bitset, row after row. Every read or write first checks the position, so
 * off-glass reads are dark and off-glass writes do nothing.
 */
#include "devices/lcdmodule/Glass.h"

namespace lcdmodule {
namespace {

bool Inside(int x, int y) {
  return x >= 0 && x < kGlassWidth && y >= 0 && y < kGlassHeight;
}

std::size_t Index(int x, int y) {
  // Row-major: (5, 2) is bit 2 · 128 + 5 = 261.
  return static_cast<std::size_t>(y) * kGlassWidth + static_cast<std::size_t>(x);
}

}  // namespace

bool Glass::Lit(int x, int y) const {
  return Inside(x, y) && m_bits.test(Index(x, y));
}

void Glass::Set(int x, int y, bool lit) {
  if (Inside(x, y)) {
    m_bits.set(Index(x, y), lit);
  }
}

std::string Glass::ToText() const {
  std::string text;
  text.reserve(std::size_t{kGlassWidth + 1} * kGlassHeight);
  for (int y = 0; y < kGlassHeight; ++y) {
    for (int x = 0; x < kGlassWidth; ++x) {
      text += Lit(x, y) ? '#' : '.';
    }
    text += '\n';
  }
  return text;
}

}  // namespace lcdmodule
