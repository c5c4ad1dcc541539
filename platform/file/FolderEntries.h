#pragma once
// The entries of a folder as the folder gives them, read in one pass: a
// large folder is listed at the cost of its names, without a path object or
// a status call per entry where the folder already tells the type.

#include <string>
#include <vector>

namespace file {

struct FolderEntry {
  std::string name;        // without path
  bool directory = false;  // a symbolic link counts as what it points to
};

// The entries of `dir` other than "." and "..", hidden ones included, in the
// folder's own order, into `entries`. False (and `entries` empty) when the
// folder cannot be opened or read to its end.
bool ListFolder(const std::string& dir, std::vector<FolderEntry>& entries);

}  // namespace file
