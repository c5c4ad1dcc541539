#include "platform/user/ListOrder.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <vector>

namespace user {
namespace {

// The locale name that the C library would take for LC_COLLATE, without its
// codeset and modifier ("de_DE.UTF-8@euro" → "de_DE"); empty for the root.
std::string CollationLocale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) return "";
  std::string locale(name);
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return "";
  return locale;
}

// One collator per process, opened at the first use: comparing and making
// keys only read it, which ICU allows from any number of threads.
const UCollator* Collator() {
  static UCollator* const collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open(CollationLocale().c_str(), &status);
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      opened = ucol_open("", &status);
    }
    if (opened != nullptr) ucol_setStrength(opened, UCOL_SECONDARY);
    return opened;
  }();
  return collator;
}

// UTF-8 to UTF-16, invalid bytes as U+FFFD.
std::u16string Utf16(std::string_view text) {
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                       &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

}  // namespace

std::string ListOrderKey(std::string_view text) {
  const UCollator* collator = Collator();
  if (collator == nullptr) return std::string(text);
  const std::u16string wide = Utf16(text);
  const auto* chars = reinterpret_cast<const UChar*>(wide.data());
  const auto length = static_cast<int32_t>(wide.size());
  std::string key(wide.size() * 4 + 16, '\0');
  int32_t needed = ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
  if (needed > static_cast<int32_t>(key.size())) {
    key.assign(static_cast<size_t>(needed), '\0');
    needed = ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                             static_cast<int32_t>(key.size()));
  }
  // The key ends in a zero byte, which no other byte of it is.
  key.resize(needed > 0 ? static_cast<size_t>(needed - 1) : 0);
  return key;
}

int CompareListText(std::string_view a, std::string_view b) {
  const UCollator* collator = Collator();
  if (collator == nullptr) return a.compare(b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return a.compare(b);
  return result == UCOL_LESS ? -1 : result == UCOL_EQUAL ? 0 : 1;
}

}  // namespace user
