/*
 * Parses INI text into a table of lines, each holding offsets into the kept text plus its kind,
 * name and value, and answers lookups from that table. Every change edits the raw text through
 * ReplaceRange and then reparses everything, so line indices and offsets taken before a change are
 * stale afterwards. Lookups scan lines in order, so the first matching section wins, and so does
 * the first matching key inside it.
 */
#include "platform/profile/internal/IniDocument.h"

#include <algorithm>

namespace profile {
namespace {

// Largest size_t, returned by the Find methods when nothing matches.
constexpr size_t kNone = static_cast<size_t>(-1);

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Fold(x) == Fold(y); });
}

// Strips one pair only when both ends are the same quote character: 'abc' gives abc, while 'abc"
// and a lone ' stay unchanged.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

void AddUnique(std::vector<std::string>& names, const std::string& name) {
  for (const auto& seen : names) {
    if (NamesEqual(seen, name)) return;
  }
  names.push_back(name);
}

}  // namespace

IniDocument::IniDocument(std::string text) : m_text(std::move(text)) {
  const size_t lf = m_text.find('\n');
  // A text with no LF at all, or whose first LF follows a CR, uses CR LF, otherwise LF. For
  // "a\nb\r\n" this gives LF, because only the first line end is checked.
  m_eol = (lf == std::string::npos || (lf > 0 && m_text[lf - 1] == '\r')) ? "\r\n" : "\n";
  Parse();
}

void IniDocument::Parse() {
  m_lines.clear();
  bool inSection = false;
  size_t begin = 0;
  // Every line, blank and comment lines included, gets an entry, so the lines' offsets cover the
  // whole text.
  while (begin < m_text.size()) {
    Line line;
    line.begin = begin;
    const size_t lf = m_text.find('\n', begin);
    line.next = lf == std::string::npos ? m_text.size() : lf + 1;
    line.end = lf == std::string::npos ? m_text.size() : lf;
    // end excludes a CR before the LF, so replacing up to end keeps the line's original line end.
    if (line.end > begin && m_text[line.end - 1] == '\r') {
      --line.end;
    }
    begin = line.next;

    const std::string_view content =
        Trim(std::string_view(m_text).substr(line.begin, line.end - line.begin));
    if (content.empty() || content.front() == ';') {
      // blank or comment
    } else if (content.front() == '[') {
      const size_t close = content.find(']');
      line.kind = Kind::kSection;
      // For "[ Main ]x", close is 7, the substring is " Main " and the name is Main. Without a ],
      // the rest of the line is taken.
      line.name = Trim(content.substr(1, close == std::string_view::npos ? close : close - 1));
      inSection = true;
    } else if (inSection) {
      const size_t eq = content.find('=');
      if (eq != std::string_view::npos && !Trim(content.substr(0, eq)).empty()) {
        line.kind = Kind::kEntry;
        line.name = Trim(content.substr(0, eq));
        line.value = Unquote(Trim(content.substr(eq + 1)));
      }
    }
    m_lines.push_back(std::move(line));
  }
}

size_t IniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].kind == Kind::kSection && NamesEqual(m_lines[i].name, section)) {
      return i;
    }
  }
  return kNone;
}

size_t IniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  // Stops at the next header of any name, so a later section with the same name is never reached
  // from the first one.
  while (i < m_lines.size() && m_lines[i].kind != Kind::kSection) {
    ++i;
  }
  return i;
}

size_t IniDocument::FindEntry(size_t header, std::string_view key) const {
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (m_lines[i].kind == Kind::kEntry && NamesEqual(m_lines[i].name, key)) {
      return i;
    }
  }
  return kNone;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(section);
  if (header == kNone) return std::nullopt;
  const size_t entry = FindEntry(header, key);
  if (entry == kNone) return std::nullopt;
  return m_lines[entry].value;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& line : m_lines) {
    if (line.kind == Kind::kSection) AddUnique(names, line.name);
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const size_t header = FindSection(section);
  if (header == kNone) return names;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (m_lines[i].kind == Kind::kEntry) AddUnique(names, m_lines[i].name);
  }
  return names;
}

void IniDocument::ReplaceRange(size_t begin, size_t end, std::string_view with) {
  m_text.replace(begin, end - begin, with);
  Parse();
}

void IniDocument::InsertLine(size_t index, std::string_view content) {
  const size_t at = index < m_lines.size() ? m_lines[index].begin : m_text.size();
  std::string inserted;
  // A last line without its line end gets one before anything follows it.
  // A CR already there becomes the start of a CR LF, so the line reads the same.
  if (at == m_text.size() && !m_text.empty() && m_text.back() != '\n') {
    inserted += m_text.back() == '\r' ? "\n" : m_eol;
  }
  inserted += content;
  inserted += m_eol;
  ReplaceRange(at, at, inserted);
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry(key);
  entry += '=';
  entry += value;
  size_t header = FindSection(section);
  if (header == kNone) {
    // The second InsertLine sees the header just added, because each insert reparses. Both lines
    // land at the end of the text.
    InsertLine(m_lines.size(), "[" + std::string(section) + "]");
    InsertLine(m_lines.size(), entry);
    return;
  }
  if (const size_t existing = FindEntry(header, key); existing != kNone) {
    // Replacing up to end rather than next keeps the line's own line end, and the entry keeps its
    // place.
    ReplaceRange(m_lines[existing].begin, m_lines[existing].end, entry);
    return;
  }
  size_t last = header;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (m_lines[i].kind == Kind::kEntry) last = i;
  }
  InsertLine(last + 1, entry);
}

void IniDocument::RemoveKey(std::string_view section, std::string_view key) {
  const size_t header = FindSection(section);
  if (header == kNone) return;
  if (const size_t entry = FindEntry(header, key); entry != kNone) {
    // Removing up to next takes the line together with its line end.
    ReplaceRange(m_lines[entry].begin, m_lines[entry].next, "");
  }
}

void IniDocument::RemoveSection(std::string_view section) {
  const size_t header = FindSection(section);
  if (header == kNone) return;
  const size_t end = SectionEnd(header);
  // The range runs to the next header's start or to the text end, so it also removes the section's
  // blank and comment lines.
  const size_t stop = end < m_lines.size() ? m_lines[end].begin : m_text.size();
  ReplaceRange(m_lines[header].begin, stop, "");
}

}  // namespace profile
