#pragma once
// An INI file's text with the private-profile reading and writing rules:
// section and key names match without regard to ASCII case; blanks around
// names, values and `=` are dropped; `[` may be indented, blanks inside the
// brackets are dropped and text after `]` is ignored (a missing `]` ends the
// name at the line end); lines before the first section are ignored; a value
// wholly enclosed in one matching pair of single or double quotes loses that
// pair; a line whose first non-blank character is `;` is a comment (`#` is
// not); the first of duplicate sections and keys wins. A line of a section
// without `=` is not an entry (ours).
//
// Changes keep every other line byte for byte: an existing key keeps its
// place, a new key follows the last entry of its section, a new section goes
// at the end; new lines use the line end the text already has (CR LF for a
// text without any).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

class IniDocument {
 public:
  explicit IniDocument(std::string text);

  const std::string& Text() const { return m_text; }

  // The value of `key` in `section`; nothing when either is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // The names of all sections, and of the keys of the first `section`, in
  // file order without duplicates (first spelling wins).
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Writes `key=value` verbatim into `section`, creating what is missing.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the first entry `key` of `section`; no effect when missing.
  void RemoveKey(std::string_view section, std::string_view key);
  // Removes the first `section` with all its lines.
  void RemoveSection(std::string_view section);

 private:
  enum class Kind { kOther, kSection, kEntry };
  struct Line {
    size_t begin = 0;  // offset of the line in m_text
    size_t end = 0;    // offset past its content (before CR LF / LF)
    size_t next = 0;   // offset of the following line
    Kind kind = Kind::kOther;
    std::string name;   // section name or key
    std::string value;  // entry value after trimming and unquoting
  };

  void Parse();
  // Index of the first section line named `section`, or npos.
  size_t FindSection(std::string_view section) const;
  // One past the last line of the section starting at `header`.
  size_t SectionEnd(size_t header) const;
  size_t FindEntry(size_t header, std::string_view key) const;
  // Inserts `content` as a line before the line `index` (or at the end).
  void InsertLine(size_t index, std::string_view content);
  void ReplaceRange(size_t begin, size_t end, std::string_view with);

  std::string m_text;
  std::string m_eol;
  std::vector<Line> m_lines;
};

}  // namespace profile
