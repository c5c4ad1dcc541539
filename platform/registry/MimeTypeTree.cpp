/*
 * Builds two lookup tables from the mime/aliases and mime/subclasses files of every data folder:
 * one maps an alias to its canonical type, the other maps a type to its parent types. Load fills
 * both tables, and Canonical and TypeAndAncestors only read them. Every name is lowercased, both
 * when read from a file and when looked up.
 */
#include "platform/registry/internal/MimeTypeTree.h"

#include <algorithm>
#include <cctype>

#include "platform/registry/internal/DesktopFolders.h"

namespace registry::detail {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Calls `pair` with the two names of each "name other" line.
template <typename F>
void ForEachPair(std::string_view text, F&& pair) {
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    const size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) return;
    const std::string_view other = TrimBlanks(line.substr(blank + 1));
    // A second field that still holds a blank means a line of three or more names, such as "a b
    // c", and that line is skipped whole.
    if (other.empty() || other.find_first_of(" \t") != std::string_view::npos) return;
    pair(Lower(line.substr(0, blank)), Lower(other));
  });
}

// An upper bound on the ancestors followed, so that a cycle in the files
// cannot hold us.
constexpr size_t kMaxAncestors = 64;

}  // namespace

MimeTypeTree MimeTypeTree::Load() {
  MimeTypeTree tree;
  for (const auto& folder : DataFolders()) {
    if (const auto text = ReadText(folder / "mime" / "aliases")) tree.AddAliases(*text);
    if (const auto text = ReadText(folder / "mime" / "subclasses")) tree.AddParents(*text);
  }
  return tree;
}

void MimeTypeTree::AddAliases(std::string_view text) {
  // The folder read first takes precedence.
  ForEachPair(text, [this](std::string alias, std::string canonical) {
    m_aliases.emplace(std::move(alias), std::move(canonical));
  });
}

void MimeTypeTree::AddParents(std::string_view text) {
  ForEachPair(text, [this](const std::string& type, std::string parent) {
    auto& parents = m_parents[type];
    // A parent named again, in the same file or a later folder, is kept once in its first
    // position, so the order of first mention is the search order.
    if (std::find(parents.begin(), parents.end(), parent) == parents.end()) {
      parents.push_back(std::move(parent));
    }
  });
}

std::string MimeTypeTree::Canonical(std::string_view type) const {
  std::string lower = Lower(type);
  const auto alias = m_aliases.find(lower);
  // Only one alias step is taken: an alias whose target is itself an alias is not followed
  // further.
  return alias != m_aliases.end() ? alias->second : lower;
}

std::vector<std::string> MimeTypeTree::TypeAndAncestors(std::string_view type) const {
  std::vector<std::string> types{Canonical(type)};
  const auto add = [&types](std::string name) {
    // The cap counts the type itself and both fallbacks below. A repeated name is dropped, which
    // also ends a cycle such as a to b to a.
    if (types.size() < kMaxAncestors &&
        std::find(types.begin(), types.end(), name) == types.end()) {
      types.push_back(std::move(name));
    }
  };
  // Breadth first: the nearest kinds before the farther ones.
  for (size_t i = 0; i < types.size(); ++i) {
    const auto parents = m_parents.find(types[i]);
    if (parents == m_parents.end()) continue;
    for (const std::string& parent : parents->second) add(Canonical(parent));
  }
  const std::string self = types.front();  // a copy: adding may move the list
  if (self.starts_with("text/")) add("text/plain");
  // For "text/x-foo" with parent "text/plain" the result is text/x-foo, text/plain,
  // application/octet-stream; an inode/ type gets no octet-stream fallback.
  if (!self.starts_with("inode/")) add("application/octet-stream");
  return types;
}

}  // namespace registry::detail
