#pragma once
// The browsing model of the file picker: the directory shown, its entries in
// the order of a sorted list box, the selection, the five navigation rules
// and what opening the selection starts. The dialog holds one FileBrowser,
// mirrors it in its edit boxes and list box, and draws it (PickerScreen.h).
//
// Paths are joined with "/", none added after a "/" already there; the root
// is "/".

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorbit {

struct Entry {
  std::string name;  // without path
  bool directory = false;
};

// The entries of folder `dir` ("." and ".." left out, hidden ones kept), in
// the list box's order: case-insensitive in the user's collation, a name
// equal to others after them in the order the folder gave them. Empty when
// the folder cannot be listed.
std::vector<Entry> LoadEntries(const std::string& dir);

// A request to the shell to open `file` with `parameters` (verb "open").
struct ShellOpen {
  std::string file;
  std::string parameters;
  bool operator==(const ShellOpen&) const = default;
};
// For test reports.
std::ostream& operator<<(std::ostream& out, const ShellOpen& open);

// The program for a folder: FindFolderPlayer in FolderPlayer.h, or another
// rule in tests.
using FolderPlayerFinder = std::function<std::optional<ShellOpen>(const std::string& folder)>;

class FileBrowser {
 public:
  // The fields of the dialog.
  std::string startDir;   // the directory shown
  int maxRows = 4;        // entries per screen page, 2 to 8
  std::string folderApp;  // program that opens a chosen folder; empty: look for one
  int selIndex = 0;       // list index of the selected entry; -1 for an empty list
  int topIndex = 0;       // list index of the first entry on the screen

  const std::vector<Entry>& Entries() const { return m_entries; }
  int Count() const { return static_cast<int>(m_entries.size()); }
  // The entry the list box shows selected (-1: none), as the last
  // ClampSelection left it.
  int ListSelection() const { return m_listSelection; }

  // Refills the entries from startDir.
  void LoadDirectory();
  // Before every drawing: selIndex at most the last index (-1 for an empty
  // list), and the list's selection set to it.
  void ClampSelection();
  // One page of maxRows entries holding selIndex: topIndex moves by whole
  // pages, never below 0.
  void PageToSelection();

  // Up and Down: the list's selection moved by one, kept within the list.
  void Up();
  void Down();

  // Left, to the parent directory.
  enum class LeftStep {
    kNothing,     // startDir is the root: not even a redraw
    kReloadOnly,  // directly below the root: the directory stays, reloaded
    kParent,      // startDir is now the parent; `leftName` the directory left
  };
  LeftStep Left(std::string* leftName);
  // selIndex on the entry named `name` (the exact name first, else one equal
  // without regard to letter case), 0 when there is none.
  void SelectByName(const std::string& name);

  // Right, into the selected directory: true when startDir changed (selIndex
  // is then 0); nothing changes on a file or without a selection.
  bool Right();

  // OK: what the shell is to open for the selection (a file itself, a folder
  // with folderApp or with the program `findPlayer` gives), or nothing.
  std::optional<ShellOpen> OpenSelection(const FolderPlayerFinder& findPlayer) const;

  // startDir + "/" + the name of entry `index` (no "/" added after one).
  std::string PathOf(int index) const;

 private:
  bool HasEntry(int index) const { return index >= 0 && index < Count(); }

  std::vector<Entry> m_entries;
  int m_listSelection = -1;
};

// Whether `path` names a directory (following symbolic links).
bool IsDirectory(const std::string& path);

}  // namespace quorbit
