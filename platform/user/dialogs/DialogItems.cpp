// The dialog item helpers: the text, number and check state of a dialog's
// controls by id.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/user/DialogBox.h"
#include "platform/user/User.h"

namespace user {

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

// Even without such an item, a usable buffer is NUL-terminated so the caller reads an empty
// string, and 0 is returned.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    if (buffer != nullptr && size > 0) {
      buffer[0] = '\0';
    }
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Sixteen bytes hold any 32-bit value in decimal: "-2147483648" is 11 characters plus the NUL.
  char text[16];
  if (isSigned) {
    // With isSigned the bits are read as int, so 0xFFFFFFFF shows as -1.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  bool ok = end != text && errno == 0;
  while (ok && *end == ' ') {
    ++end;
  }
  // strtoll skips leading blanks; afterwards only spaces may follow the digits. Signed accepts
  // -2147483648 to 2147483647 and returns a negative value as its 32-bit pattern, so -1 comes back
  // as 0xFFFFFFFF; unsigned accepts 0 to 4294967295. Any refusal returns 0.
  ok = ok && *end == '\0' &&
       (isSigned ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= UINT32_MAX);
  if (translated != nullptr) {
    *translated = ok ? TRUE : FALSE;
  }
  return ok ? static_cast<UINT>(value) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    return FALSE;
  }
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

}  // namespace user
