#pragma once
// The holder record: the content of the lock file "Varnex.lck" that names the
// application owning the display, so that the next one can ask its window to
// close. Layout: window class, TAB, caption, TAB, program file name, NUL; no
// header, no line end, narrow (system code page) text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace arbiter {

// The longest record text (without its terminator) that a writer writes and
// that a reader reads.
inline constexpr std::size_t kMaxRecordText = 9999;

// The record text for a holder, followed by its NUL terminator. Empty (no
// record at all) when a field contains a TAB or NUL byte, which would shift
// the fields for every reader, or when the text would pass kMaxRecordText:
// such a holder could not be found again, so it may not take the display.
std::optional<std::string> FormatHolderRecord(std::string_view windowClass,
                                              std::string_view windowCaption,
                                              std::string_view exeName);

// The window a record names. An empty field matches windows of any class or
// any caption.
struct HolderWindow {
  std::string windowClass;
  std::string windowCaption;

  // Class and caption both empty: the record names no window, and a reader
  // must give up rather than close an arbitrary window.
  bool NamesNoWindow() const { return windowClass.empty() && windowCaption.empty(); }
};

// Takes the bytes read from the start of the lock file the way every reader
// does: only the first kMaxRecordText bytes count; the text ends at the first
// NUL; the class runs to the first TAB, the caption from there to the second
// TAB or the end of the text; the rest is ignored and nothing is trimmed.
// Empty when the text holds no TAB (it names no window).
std::optional<HolderWindow> ReadHolderRecord(std::string_view bytes);

}  // namespace arbiter
