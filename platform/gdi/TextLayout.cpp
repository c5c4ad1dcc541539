#include "platform/gdi/internal/TextLayout.h"

namespace gdi {

std::vector<LaidChar> ApplyPrefixes(std::u32string_view text, PrefixMode mode) {
  std::vector<LaidChar> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (mode == PrefixMode::kLiteral || c != U'&') {
      out.push_back({c, false});
      continue;
    }
    if (i + 1 == text.size()) break;  // a lone '&' at the end shows nothing
    const char32_t next = text[++i];
    if (next == U'&') {
      out.push_back({U'&', false});
    } else {
      out.push_back({next, !IsLineBreak(next)});
    }
  }
  return out;
}

namespace {

bool IsSpace(char32_t c) {
  return c == U' ';
}

// Step 2 of BreakLines for one paragraph [begin, end).
void WrapParagraph(std::span<const LaidChar> chars, std::span<const int> advances,
                   std::size_t begin, std::size_t end, int maxWidth, std::vector<TextLine>& lines) {
  TextLine line{begin, begin, 0};
  bool lineHasWord = false;
  std::size_t i = begin;
  while (i < end) {
    int spaceWidth = 0;
    while (i < end && IsSpace(chars[i].ch)) spaceWidth += advances[i++];
    const std::size_t wordBegin = i;
    int wordWidth = 0;
    while (i < end && !IsSpace(chars[i].ch)) wordWidth += advances[i++];
    if (wordBegin == i) break;  // only spaces remain: they count nowhere
    if (!lineHasWord) {
      // The paragraph's first word keeps the spaces before it.
      line.end = i;
      line.width += spaceWidth + wordWidth;
      lineHasWord = true;
    } else if (line.width + spaceWidth + wordWidth <= maxWidth) {
      line.end = i;
      line.width += spaceWidth + wordWidth;
    } else {
      lines.push_back(line);
      line = TextLine{wordBegin, i, wordWidth};
    }
  }
  lines.push_back(line);
}

}  // namespace

std::vector<TextLine> BreakLines(std::span<const LaidChar> chars, std::span<const int> advances,
                                 WrapMode mode, int maxWidth) {
  std::vector<TextLine> lines;
  std::size_t begin = 0;
  while (begin < chars.size()) {
    // Step 1: the paragraph runs to the next break (or the end of the text).
    std::size_t end = begin;
    while (end < chars.size() && !IsLineBreak(chars[end].ch)) ++end;
    if (mode == WrapMode::kWordBreak) {
      WrapParagraph(chars, advances, begin, end, maxWidth, lines);
    } else {
      TextLine line{begin, end, 0};
      for (std::size_t k = begin; k < end; ++k) line.width += advances[k];
      lines.push_back(line);
    }
    // CR LF is one break; a lone CR or LF is one too.
    if (end < chars.size()) {
      const bool crlf =
          chars[end].ch == U'\r' && end + 1 < chars.size() && chars[end + 1].ch == U'\n';
      end += crlf ? 2 : 1;
    }
    begin = end;
  }
  return lines;
}

}  // namespace gdi
