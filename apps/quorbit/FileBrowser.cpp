#include "apps/quorbit/FileBrowser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "platform/file/FolderEntries.h"
#include "platform/user/ListOrder.h"

namespace quorbit {
namespace {

namespace fs = std::filesystem;

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::vector<Entry> LoadEntries(const std::string& dir) {
  // Step 1: the folder's entries in the order it gives them, each with its
  // directory flag (a symbolic link followed).
  std::vector<file::FolderEntry> found;
  if (!file::ListFolder(dir + "/", found)) return {};

  // Step 2: the list box's order, all at once: one order key per name and a
  // stable sort, so equal names keep the folder's order as inserting them
  // one after the other would.
  std::vector<std::string> keys(found.size());
  for (size_t i = 0; i < found.size(); ++i) keys[i] = user::ListOrderKey(found[i].name);
  std::vector<size_t> order(found.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<Entry> entries;
  entries.reserve(found.size());
  for (const size_t i : order) {
    entries.push_back(Entry{std::move(found[i].name), found[i].directory});
  }
  return entries;
}

std::ostream& operator<<(std::ostream& out, const ShellOpen& open) {
  return out << "open '" << open.file << "' with '" << open.parameters << "'";
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void FileBrowser::LoadDirectory() {
  m_entries = LoadEntries(startDir);
}

void FileBrowser::ClampSelection() {
  if (selIndex >= Count()) selIndex = Count() - 1;
  m_listSelection = HasEntry(selIndex) ? selIndex : -1;
}

void FileBrowser::PageToSelection() {
  while (selIndex < topIndex) topIndex -= maxRows;
  while (selIndex > topIndex + maxRows - 1) topIndex += maxRows;
  if (topIndex < 0) topIndex = 0;
}

void FileBrowser::Up() {
  selIndex = std::max(m_listSelection - 1, 0);
}

void FileBrowser::Down() {
  selIndex = std::min(m_listSelection + 1, Count() - 1);
}

FileBrowser::LeftStep FileBrowser::Left(std::string* leftName) {
  // Step 1: the root is left alone.
  if (startDir.size() <= 1) return LeftStep::kNothing;
  // Step 2: a directory directly below the root stays, also when it is
  // written with doubled separators ("//home").
  const size_t slash = startDir.rfind('/');
  if (slash == std::string::npos || startDir.find_first_not_of('/') > slash) {
    return LeftStep::kReloadOnly;
  }
  // Step 3: the parent, remembering the directory left.
  *leftName = startDir.substr(slash + 1);
  startDir.resize(slash);
  return LeftStep::kParent;
}

void FileBrowser::SelectByName(const std::string& name) {
  const auto exact = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&name](const Entry& e) { return e.name == name; });
  if (exact != m_entries.end()) {
    selIndex = static_cast<int>(exact - m_entries.begin());
    return;
  }
  const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&name](const Entry& e) { return SameNoCase(e.name, name); });
  selIndex = same != m_entries.end() ? static_cast<int>(same - m_entries.begin()) : 0;
}

bool FileBrowser::Right() {
  if (!HasEntry(selIndex)) return false;
  const std::string path = PathOf(selIndex);
  if (!IsDirectory(path)) return false;
  startDir = path;
  selIndex = 0;
  return true;
}

std::optional<ShellOpen> FileBrowser::OpenSelection(const FolderPlayerFinder& findPlayer) const {
  // Step 1.
  if (!HasEntry(selIndex)) return std::nullopt;
  const std::string path = PathOf(selIndex);
  // Step 2: a name that has gone since the list was made.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return std::nullopt;
  // Step 3: a file opens itself.
  if (!fs::is_directory(status)) return ShellOpen{path, ""};
  // Step 4: a folder opens with the program chosen for folders…
  if (!folderApp.empty()) return ShellOpen{folderApp, '"' + path + '"'};
  // Step 5: …or with the one its files ask for.
  return findPlayer ? findPlayer(path) : std::nullopt;
}

std::string FileBrowser::PathOf(int index) const {
  // No separator is added after one that is there ("/" + "home" is "/home",
  // not "//home"), so Left finds the parent where it is.
  const std::string separator = startDir.ends_with('/') ? "" : "/";
  return startDir + separator + (HasEntry(index) ? m_entries[static_cast<size_t>(index)].name : "");
}

}  // namespace quorbit
