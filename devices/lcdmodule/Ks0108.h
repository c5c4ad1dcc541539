#pragma once
// One half of the display: a KS0108-type controller with 8 pages × 64 columns
// of display memory. Column byte bit b of page p is row 8p + b of the half.

#include <array>
#include <cstdint>

namespace lcdmodule {

inline constexpr int kPages = 8;
inline constexpr int kHalfColumns = 64;

class Ks0108 {
 public:
  using Memory = std::array<std::array<std::uint8_t, kHalfColumns>, kPages>;

  // Power-on: memory cleared, display off, start line, page and column 0.
  // (The real controller's memory holds noise after power-on; a cleared one
  // keeps snapshots reproducible, and the display is off anyway.)
  Ks0108() = default;

  // Carries out one instruction byte. Bytes that are not a write instruction
  // (display on/off, start line, page, column) change nothing.
  void Command(std::uint8_t command);

  // Writes one data byte at the current page and column; the column address
  // then moves on by one, from 63 back to 0 (the page stays).
  void Data(std::uint8_t value);

  // The reset line: display off and start line 0; memory and the addresses
  // stay, as on the controller.
  void Reset();

  const Memory& Ram() const { return m_memory; }
  bool IsDisplayOn() const { return m_displayOn; }
  int StartLine() const { return m_startLine; }
  int Page() const { return m_page; }
  int Column() const { return m_column; }

  // Whether row y (0..63) of the half's glass, column c (0..63), is lit: the
  // display is on and the memory bit that the start line brings to that row is
  // set.
  bool Lit(int c, int y) const;

 private:
  Memory m_memory{};
  bool m_displayOn = false;
  int m_startLine = 0;
  int m_page = 0;
  int m_column = 0;
};

}  // namespace lcdmodule
