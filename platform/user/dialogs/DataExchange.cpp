/*
 * Copies values one way between a dialog's controls and program variables: the save flag chosen at
 * construction sends control text into variables (true) or variable values into controls (false).
 * Text, Int and Check each handle one control by id and return at once when Skip() says so. A
 * refused Int value shows a message, moves focus to that control and marks the exchange failed.
 */
#include "platform/user/DataExchange.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/user/DialogBox.h"
#include "platform/user/User.h"

namespace user {
namespace {

std::string ItemText(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    return {};
  }
  // One byte more than the length leaves room for the NUL; the resize keeps only what
  // GetWindowTextA reports, so a text that got shorter leaves no trailing NULs.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(item)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetItemTextIfDifferent(HWND dialog, int id, const std::string& text) {
  const HWND item = GetDlgItem(dialog, id);
  // Comparing first means a load that changes nothing sends no WM_SETTEXT, so a single-line edit
  // box does not report EN_CHANGE for it.
  if (item != nullptr && ItemText(dialog, id) != text) {
    SetWindowTextA(item, text.c_str());
  }
}

// A whole integer with optional blanks around it and an optional sign.
std::optional<long long> ParseInteger(const std::string& text) {
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) {
    ++p;
  }
  if (*p == '\0') {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(p, &end, 10);
  // end == p means no digits at all, as in "abc" or a lone "-"; ERANGE means the number does not
  // fit in long long.
  if (end == p || errno == ERANGE) {
    return std::nullopt;
  }
  while (std::isspace(static_cast<unsigned char>(*end))) {
    ++end;
  }
  // Trailing blanks pass but anything else refuses the text: " 12 " gives 12, "12a" fails. The int
  // bounds make the later cast lossless.
  if (*end != '\0' || value < INT_MIN || value > INT_MAX) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

DataExchange::DataExchange(HWND dialog, bool save) : m_dialog(dialog), m_save(save) {}

// Failed() reads m_failed, so one refused field makes UpdateData report false.
void DataExchange::Fail(int id, const std::string& message) {
  MessageBoxA(m_dialog, message.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
  if (HWND item = GetDlgItem(m_dialog, id)) {
    SetFocus(item);
  }
  m_failed = true;
}

void DataExchange::Text(int id, std::string& value) {
  if (Skip()) {
    return;
  }
  if (m_save) {
    value = ItemText(m_dialog, id);
  } else {
    SetItemTextIfDifferent(m_dialog, id, value);
  }
}

void DataExchange::Int(int id, int& value, int min, int max) {
  if (Skip()) {
    return;
  }
  if (!m_save) {
    SetItemTextIfDifferent(m_dialog, id, std::to_string(value));
    return;
  }
  const auto parsed = ParseInteger(ItemText(m_dialog, id));
  if (!parsed) {
    Fail(id, "Enter an integer.");
    return;
  }
  if (*parsed < min || *parsed > max) {
    // The refused value is not taken: the variable keeps its last accepted
    // value, so that nothing works on with a value out of its range.
    Fail(id,
         "Enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".");
    return;
  }
  value = static_cast<int>(*parsed);
}

void DataExchange::Check(int id, BOOL& value) {
  if (Skip()) {
    return;
  }
  if (m_save) {
    // Only BST_CHECKED reads as TRUE; an indeterminate state reads as FALSE.
    value = IsDlgButtonChecked(m_dialog, id) == BST_CHECKED ? TRUE : FALSE;
  } else {
    CheckDlgButton(m_dialog, id, value ? BST_CHECKED : BST_UNCHECKED);
  }
}

}  // namespace user
