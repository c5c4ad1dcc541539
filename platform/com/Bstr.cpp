/*
 * Keeps length-prefixed UTF-16 strings: one allocation holds a four-byte byte length, the
 * characters and a zero terminator, and callers get a pointer past the length. Conversions between
 * UTF-8 and UTF-16 put U+FFFD in place of ill-formed input instead of failing. Bstr owns one such
 * string, freeing it on reassignment, on Put and, through Detach, handing it on.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace com {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The byte length sits in the four bytes before the text; the text ends in a
// zero character that the length does not count.
struct Header {
  std::uint32_t byteLength;
};

Header* HeaderOf(BSTR text) {
  return reinterpret_cast<Header*>(text) - 1;
}

// Decodes one code point at `pos`, advancing past it. An ill-formed sequence
// yields U+FFFD and advances past its maximal valid prefix only, so the next
// lead byte is never swallowed.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos++);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    // After E0 a second byte below A0 would spell a code point under U+0800, so the range starts
    // at A0.
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    // C0, C1, F5 to FF and stray continuation bytes 80 to BF each give one U+FFFD after consuming
    // that single byte.
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    if (pos >= text.size()) return kReplacement;
    const unsigned char next = byte(pos);
    // The offending byte is not consumed, so the next call reads it again as a lead byte.
    if (next < low || next > high) return kReplacement;
    // Only the second byte has a narrowed range; later bytes take any continuation byte.
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (next & 0x3F);
    ++pos;
  }
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // Bounds the length so the byte count, the header and the terminator still fit in the 32-bit
  // length; a longer request gives nullptr.
  constexpr std::size_t kMaxLength =
      (std::numeric_limits<std::uint32_t>::max() - sizeof(Header)) / sizeof(OLECHAR) - 1;
  if (length > kMaxLength) return nullptr;
  const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
  void* block = std::malloc(sizeof(Header) + bytes + sizeof(OLECHAR));
  if (block == nullptr) return nullptr;
  auto* header = static_cast<Header*>(block);
  header->byteLength = static_cast<std::uint32_t>(bytes);
  auto* chars = reinterpret_cast<OLECHAR*>(header + 1);
  if (text != nullptr) {
    std::memcpy(chars, text, bytes);
  } else {
    // Null text gives a string of `length` zero characters.
    std::memset(chars, 0, bytes);
  }
  chars[length] = 0;
  // The pointer handed out is past the header, which HeaderOf steps back to; only SysFreeString
  // may release it.
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(HeaderOf(text));
}

UINT SysStringByteLen(BSTR text) {
  return text == nullptr ? 0 : HeaderOf(text)->byteLength;
}

UINT SysStringLen(BSTR text) {
  // Halves the byte count: 10 bytes are 5 characters; a null string counts 0.
  return SysStringByteLen(text) / sizeof(OLECHAR);
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t code = DecodeUtf8(text, pos);
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // U+1F600 gives 0xF600 after the subtraction, so the pair is D83D (0xF600 >> 10 is 0x3D) and
      // DE00 (low ten bits 0x200).
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char32_t code = unit;
    // A high surrogate without a following low one becomes U+FFFD, and the unit after it is read
    // again on its own.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
        ++i;
      } else {
        code = kReplacement;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      code = kReplacement;
    }
    AppendUtf8(out, code);
  }
  return out;
}

BSTR BstrFromUtf8(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  // Empty input yields an allocated empty string, not nullptr.
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string Utf8FromBstr(BSTR text) {
  // A null string reads as empty.
  if (text == nullptr) return {};
  return Utf8FromUtf16(std::u16string_view(text, SysStringLen(text)));
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  // Without this check a self-move would free the text and then keep the freed pointer.
  if (this != &other) {
    SysFreeString(m_text);
    m_text = other.Detach();
  }
  return *this;
}

// Takes ownership of `text` as given, without copying it.
Bstr Bstr::Adopt(BSTR text) {
  Bstr result;
  result.m_text = text;
  return result;
}

// Frees the held text first, so a callee writing through the returned pointer cannot leak the old
// string.
BSTR* Bstr::Put() {
  SysFreeString(std::exchange(m_text, nullptr));
  return &m_text;
}

// Ownership passes to the caller, who must free the result.
BSTR Bstr::Detach() {
  return std::exchange(m_text, nullptr);
}

}  // namespace com
