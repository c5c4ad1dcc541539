// The browsing model on a real folder tree: the list and its order, the
// five navigation rules, and what opening the selection asks of the shell.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/quorbit/FileBrowser.h"
#include "apps/quorbit/tests/BrowserTree.h"

namespace {

using quorbit::Entry;
using quorbit::FileBrowser;
using quorbit::ShellOpen;
using quorbit_test::BrowserTree;

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const Entry& e : entries) names.push_back(e.name + (e.directory ? "/" : ""));
  return names;
}

// A browser showing `dir` with entry `name` selected, as after a redraw.
FileBrowser Showing(const std::filesystem::path& dir, const std::string& name = "") {
  FileBrowser browser;
  browser.startDir = dir.string();
  browser.LoadDirectory();
  browser.selIndex = 0;
  if (!name.empty()) browser.SelectByName(name);
  browser.ClampSelection();
  return browser;
}

std::string Selected(const FileBrowser& b) {
  return b.selIndex >= 0 && b.selIndex < b.Count()
             ? b.Entries()[static_cast<size_t>(b.selIndex)].name
             : "<none>";
}

TEST(FileBrowser, ListsEveryEntryInListOrderWithItsDirectoryFlag) {
  BrowserTree tree;
  EXPECT_EQ(Names(quorbit::LoadEntries(tree.Music().string())),
            (std::vector<std::string>{".hidden", "empty/", "Jazz/", "link/", "readme.txt", "Rock/",
                                      "song.mp3"}));
  // A doubled separator is harmless.
  EXPECT_EQ(quorbit::LoadEntries(tree.Music().string() + "/").size(), 7u);
  // Names equal but for case keep the folder's order among themselves.
  quorbit_test::Touch(tree.Root() / "case" / "b");
  quorbit_test::Touch(tree.Root() / "case" / "B");
  quorbit_test::Touch(tree.Root() / "case" / "a");
  const auto cased = Names(quorbit::LoadEntries((tree.Root() / "case").string()));
  ASSERT_EQ(cased.size(), 3u);
  EXPECT_EQ(cased[0], "a");

  // Folders that cannot be listed are empty lists.
  for (const std::string& unlistable :
       {(tree.Music() / "readme.txt").string(), (tree.Root() / "missing").string(),
        "\"" + tree.Music().string() + "\""}) {
    EXPECT_TRUE(quorbit::LoadEntries(unlistable).empty()) << unlistable;
  }
  if (geteuid() != 0) {
    std::filesystem::permissions(tree.Music() / "Jazz", std::filesystem::perms::none);
    EXPECT_TRUE(quorbit::LoadEntries((tree.Music() / "Jazz").string()).empty());
  }
}

TEST(FileBrowser, UpAndDownStayInsideTheList) {
  BrowserTree tree;
  struct Case {
    const char* name;
    const char* start;  // selected entry before
    bool down;
    const char* expected;
  } cases[] = {
      {"down", "empty", true, "Jazz"},
      {"down on the last", "song.mp3", true, "song.mp3"},
      {"up", "Jazz", false, "empty"},
      {"up on the first", ".hidden", false, ".hidden"},
  };
  for (const Case& c : cases) {
    FileBrowser b = Showing(tree.Music(), c.start);
    c.down ? b.Down() : b.Up();
    b.ClampSelection();
    EXPECT_EQ(Selected(b), c.expected) << c.name;
  }
  // An empty folder has no selection, whichever way.
  FileBrowser empty = Showing(tree.Music() / "empty");
  EXPECT_EQ(empty.selIndex, -1);
  EXPECT_EQ(empty.ListSelection(), -1);
  empty.Down();
  EXPECT_EQ(empty.selIndex, -1);
  empty.Up();
  empty.ClampSelection();
  EXPECT_EQ(empty.ListSelection(), -1);
}

TEST(FileBrowser, LeftGoesToTheParentButNeverToTheRoot) {
  BrowserTree tree;
  // A deep folder: the parent, with the folder just left selected.
  FileBrowser deep = Showing(tree.Music() / "Rock");
  std::string left;
  EXPECT_EQ(deep.Left(&left), FileBrowser::LeftStep::kParent);
  EXPECT_EQ(deep.startDir, tree.Music().string());
  EXPECT_EQ(left, "Rock");
  deep.LoadDirectory();
  deep.SelectByName(left);
  EXPECT_EQ(Selected(deep), "Rock");
  // A name that is no longer there selects the first entry.
  deep.SelectByName("gone");
  EXPECT_EQ(deep.selIndex, 0);

  struct Case {
    const char* startDir;
    FileBrowser::LeftStep step;
  } cases[] = {
      {"/", FileBrowser::LeftStep::kNothing},
      {"", FileBrowser::LeftStep::kNothing},
      {"/tmp", FileBrowser::LeftStep::kReloadOnly},  // directly below the root
      {"//tmp", FileBrowser::LeftStep::kReloadOnly},
      {"relative", FileBrowser::LeftStep::kReloadOnly},
  };
  for (const Case& c : cases) {
    FileBrowser b;
    b.startDir = c.startDir;
    EXPECT_EQ(b.Left(&left), c.step) << c.startDir;
    EXPECT_EQ(b.startDir, c.startDir);
  }

  // A folder entered from the root is directly below it.
  FileBrowser root = Showing("/", "usr");
  ASSERT_TRUE(root.Right());
  EXPECT_EQ(root.startDir, "/usr");
  EXPECT_EQ(root.Left(&left), FileBrowser::LeftStep::kReloadOnly);
  EXPECT_EQ(root.startDir, "/usr");
}

TEST(FileBrowser, RightEntersDirectoriesOnly) {
  BrowserTree tree;
  FileBrowser b = Showing(tree.Music(), "Jazz");
  b.selIndex = 3;  // link -> Rock: a directory too
  EXPECT_TRUE(b.Right());
  EXPECT_EQ(b.startDir, (tree.Music() / "link").string());
  EXPECT_EQ(b.selIndex, 0);

  for (const char* name : {"readme.txt", "song.mp3"}) {
    FileBrowser file = Showing(tree.Music(), name);
    const int before = file.selIndex;
    EXPECT_FALSE(file.Right()) << name;
    EXPECT_EQ(file.startDir, tree.Music().string());
    EXPECT_EQ(file.selIndex, before);
  }
  FileBrowser empty = Showing(tree.Music() / "empty");
  EXPECT_FALSE(empty.Right());
  EXPECT_EQ(empty.startDir, (tree.Music() / "empty").string());
}

TEST(FileBrowser, OpeningAFileAFolderOrNothing) {
  BrowserTree tree;
  std::vector<std::string> asked;
  const quorbit::FolderPlayerFinder finder =
      [&asked](const std::string& folder) -> std::optional<ShellOpen> {
    asked.push_back(folder);
    if (folder.ends_with("Rock")) return ShellOpen{"/usr/bin/player", "\"" + folder + "\""};
    return std::nullopt;
  };
  const std::string music = tree.Music().string();

  EXPECT_EQ(Showing(tree.Music(), "song.mp3").OpenSelection(finder),
            (ShellOpen{music + "/song.mp3", ""}));
  EXPECT_EQ(Showing(tree.Music(), "Rock").OpenSelection(finder),
            (ShellOpen{"/usr/bin/player", "\"" + music + "/Rock\""}));
  EXPECT_EQ(Showing(tree.Music(), "Jazz").OpenSelection(finder), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{music + "/Rock", music + "/Jazz"}));

  // A folder program set in the dialog wins; the finder is not asked.
  FileBrowser withApp = Showing(tree.Music(), "Jazz");
  withApp.folderApp = "/opt/bin/folders";
  EXPECT_EQ(withApp.OpenSelection(finder),
            (ShellOpen{"/opt/bin/folders", "\"" + music + "/Jazz\""}));
  EXPECT_EQ(asked.size(), 2u);

  // An entry gone since the list was made, and an empty list: nothing.
  FileBrowser gone = Showing(tree.Music(), "readme.txt");
  std::filesystem::remove(tree.Music() / "readme.txt");
  EXPECT_EQ(gone.OpenSelection(finder), std::nullopt);
  EXPECT_EQ(Showing(tree.Music() / "empty").OpenSelection(finder), std::nullopt);
}

}  // namespace
