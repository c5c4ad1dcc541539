/*
 * Builds and parses the record a lock holder writes into the lock file: window class, caption and
 * program name joined by tabs and ended by a NUL. Building refuses fields that contain a tab or
 * NUL, and records over the size limit. Parsing recovers only the class and caption, which are all
 * a waiting client needs to find the holder's window.
 */
#include "arbiter/internal/HolderRecord.h"

namespace arbiter {
namespace {

bool IsCleanField(std::string_view field) {
  // The two-character view is needed because a plain literal would stop at its NUL. A tab or NUL
  // inside a field would shift the fields when the record is read back.
  return field.find_first_of(std::string_view("\t\0", 2)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> FormatHolderRecord(std::string_view windowClass,
                                              std::string_view windowCaption,
                                              std::string_view exeName) {
  if (!IsCleanField(windowClass) || !IsCleanField(windowCaption) || !IsCleanField(exeName)) {
    return std::nullopt;
  }
  // The two added characters are the tabs; the final NUL is not counted against the limit. For
  // example, "Cls", "Cap" and "app.exe" give 3 + 3 + 7 + 2 = 15.
  const std::size_t textLength = windowClass.size() + windowCaption.size() + exeName.size() + 2;
  if (textLength > kMaxRecordText) {
    return std::nullopt;
  }
  std::string record;
  record.reserve(textLength + 1);
  record.append(windowClass).append(1, '\t');
  record.append(windowCaption).append(1, '\t');
  record.append(exeName).append(1, '\0');
  return record;
}

std::optional<HolderWindow> ReadHolderRecord(std::string_view bytes) {
  // Text ends at the limit or at the first NUL, whichever comes first.
  std::string_view text = bytes.substr(0, kMaxRecordText);
  text = text.substr(0, text.find('\0'));
  const std::size_t firstTab = text.find('\t');
  // Text without a tab is not a record, so there is no holder to ask.
  if (firstTab == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(firstTab + 1);
  HolderWindow holder;
  holder.windowClass = std::string(text.substr(0, firstTab));
  // The caption runs to the next tab or to the end, so "Cls\tCap\tapp.exe" yields "Cls" and "Cap",
  // and the program name is dropped.
  holder.windowCaption = std::string(rest.substr(0, rest.find('\t')));
  return holder;
}

}  // namespace arbiter
