#pragma once
// Automation strings: UTF-16 text with its length stored in front, so that
// a null string and an empty string stay apart. Narrow strings inside the
// suite are UTF-8; converting either way replaces what is not valid text
// with U+FFFD instead of failing.

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace com {

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// A new string holding `text` up to its terminating zero; null for null.
BSTR SysAllocString(const OLECHAR* text);
// A new string of `length` characters copied from `text`, or zero-filled
// when `text` is null. Null only when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Length in characters (embedded zeros count); 0 for null.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// A new automation string holding `text`; never null, "" gives an empty one.
BSTR BstrFromUtf8(std::string_view text);
// The narrow form of `text`; null and empty both give "".
std::string Utf8FromBstr(BSTR text);

std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// Owns one automation string.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : m_text(BstrFromUtf8(utf8)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : m_text(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept;
  ~Bstr() { SysFreeString(m_text); }

  static Bstr Adopt(BSTR text);

  BSTR Get() const { return m_text; }
  bool IsNull() const { return m_text == nullptr; }
  UINT Length() const { return SysStringLen(m_text); }
  std::string Utf8() const { return Utf8FromBstr(m_text); }
  // For out-parameters: frees what is held and lends the slot.
  BSTR* Put();
  BSTR Detach();

 private:
  BSTR m_text = nullptr;
};

}  // namespace com
