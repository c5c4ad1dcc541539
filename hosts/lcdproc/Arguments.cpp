/*
 * Splits protocol command lines into arguments and deals with the UTF-8 in their text.
 * SplitArguments works on bytes, with backslash escapes and quoted or braced groups. TextToUtf8
 * passes valid UTF-8 through and otherwise re-encodes each byte as the code point of the same
 * value. DecodeUtf8Text and EncodeUtf8 convert between UTF-8 and code points, and an invalid byte
 * becomes one code point. SequenceLength is the validity check shared by TextToUtf8 and
 * DecodeUtf8Text.
 */
#include "hosts/lcdproc/internal/Arguments.h"

namespace lcdproc {
namespace {

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) return 1;
  // The lead byte sets both the length and the smallest code point that length may carry, so
  // overlong forms fail. For example, C0 80 decodes to 0, which is below 0x80.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + length > text.size()) return 0;
  // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t ch = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (next & 0x3F);
  }
  // Rejects surrogates and anything above U+10FFFF; for example, F4 90 80 80 decodes to 0x110000.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

// Picks one to four bytes by range; for example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

std::optional<std::vector<std::string>> SplitArguments(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool inWord = false;
  char close = 0;  // the character that ends the group we are in
  const auto finish = [&] {
    if (inWord) args.push_back(std::move(current));
    current.clear();
    inWord = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash escapes the next byte, inside a group too. n, r and t become control characters,
    // and any other byte stands for itself, so \" and \} put a quote or brace into the text. A
    // backslash that ends the line is kept as an ordinary byte.
    if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      current += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
      inWord = true;
    } else if (close != 0) {
      if (c == close) {
        close = 0;
        finish();
      } else {
        current += c;
      }
    } else if (c == '"' || c == '{') {
      finish();
      close = c == '"' ? '"' : '}';
      inWord = true;  // an empty group is an empty argument
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      finish();
    } else {
      current += c;
      inWord = true;
    }
    // Checked after each byte, so an overlong line stops as soon as the count passes
    // kMaxArguments.
    if (args.size() > kMaxArguments) return std::nullopt;
  }
  // An unclosed group fails the whole line.
  if (close != 0) return std::nullopt;
  finish();
  if (args.size() > kMaxArguments) return std::nullopt;
  return args;
}

std::string TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool valid = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      valid = false;
      break;
    }
    at += length;
  }
  // Valid text is returned unchanged. Otherwise every byte is re-encoded, valid sequences
  // included: C3 A9 FF becomes C3 83 C2 A9 C3 BF.
  if (valid) return std::string(text);
  for (const char c : text) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

std::u32string DecodeUtf8Text(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      // An invalid byte becomes the code point of its value (FF gives U+00FF), so encoding the
      // result again does not give back invalid input.
      out += static_cast<unsigned char>(text[at]);
      ++at;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
      ch = (ch << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    out += ch;
    at += length;
  }
  return out;
}

}  // namespace lcdproc
