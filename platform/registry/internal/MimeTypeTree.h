#pragma once
// Internal: how shared-mime-info relates MIME types: other names of a type
// (mime/aliases, "alias canonical") and the types a type is a kind of
// (mime/subclasses, "type parent"), from every data folder.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

class MimeTypeTree {
 public:
  // The tree of the data folders' mime/aliases and mime/subclasses.
  static MimeTypeTree Load();

  // Reads one aliases or subclasses text ("name other" per line).
  void AddAliases(std::string_view text);
  void AddParents(std::string_view text);

  // The type's canonical name, lower-cased (MIME types ignore case).
  std::string Canonical(std::string_view type) const;

  // The canonical type, then every type it is a kind of, nearest first:
  // its listed parents, theirs, then text/plain for any text/*, and
  // application/octet-stream for everything but inode/*.
  std::vector<std::string> TypeAndAncestors(std::string_view type) const;

 private:
  std::map<std::string, std::string> m_aliases;               // alias -> canonical
  std::map<std::string, std::vector<std::string>> m_parents;  // canonical -> parents
};

}  // namespace registry::detail
