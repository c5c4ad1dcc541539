#pragma once
// What the display module's glass shows: 128 × 64 pixels in device
// orientation (column x left to right, row y top to bottom, as the two
// controllers address them), each lit or dark.

#include <bitset>
#include <cstddef>
#include <string>

namespace lcdmodule {

inline constexpr int kGlassWidth = 128;
inline constexpr int kGlassHeight = 64;

class Glass {
 public:
  // Whether pixel (x, y) is lit; positions outside the glass are dark.
  bool Lit(int x, int y) const;
  void Set(int x, int y, bool lit);

  std::size_t LitCount() const { return m_bits.count(); }
  bool operator==(const Glass& other) const = default;

  // 64 lines of 128 characters, '#' for a lit pixel and '.' for a dark one,
  // each line ended by '\n': the form `varnex-lcd ctl state` prints.
  std::string ToText() const;

 private:
  std::bitset<std::size_t{kGlassWidth} * kGlassHeight> m_bits;
};

}  // namespace lcdmodule
