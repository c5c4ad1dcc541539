// FindFolderPlayer: the most frequent extension of a folder, its file type
// and that type's open command, from a private set of the desktop's
// associations and from entries written into the registry.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/quorbit/FolderPlayer.h"
#include "apps/quorbit/tests/BrowserTree.h"
#include "platform/registry/Registry.h"
#include "platform/registry/tests/DesktopTree.h"
#include "platform/shell/Shell.h"
#include "testing/FileText.h"
#include "testing/WaitUntil.h"

namespace {

using quorbit::ShellOpen;
using quorbit_test::Touch;

TEST(FolderPlayer, ExtensionsAreCountedInTheOrderFirstSeen) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    // The expected winner, dot included; an empty string when no name is counted.
    const char* winner;
  } cases[] = {
      {"ties go to the first seen",
       {"w1.wav", "m1.mp3", "m2.mp3", "w2.wav", "j.jpg", "m3.mp3", "w3.wav", "m4.mp3", "w4.wav",
        "m5.mp3", "w5.wav", "k.jpg"},
       ".wav"},
      {"case tells extensions apart", {"a.MP3", "b.MP3", "c.mp3"}, ".MP3"},
      {"only a dot four from the end counts",
       {"a.flac", "b.flac", "x.ogg", ".mp3", "mp3", "archive.tar.gz"},
       ".ogg"},
      {"no counted names", {"readme", "a.flac", ".."}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quorbit::MostFrequentExtension(c.names), c.winner) << c.name;
  }
}

// Each test gets desktop associations in the shared-mime-info globs form (weight:type:pattern) and
// defaults for audio/mpeg and audio/x-wav only. With no default for image/jpeg, a .jpg winner
// finds no command.
class FolderPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_desktop.SystemGlobs("50:audio/mpeg:*.mp3\n50:image/jpeg:*.jpg\n50:audio/x-wav:*.wav\n");
    m_desktop.SystemDefaults("audio/mpeg=winamp.desktop\naudio/x-wav=player.desktop\n");
    // Kept because the expected command of the first test is built from this program's path.
    m_winamp = m_desktop.Program("Winamp/winamp.exe");
    m_desktop.Program("play");
    m_desktop.Application("winamp.desktop", "\"" + m_winamp.string() + "\" %U");
    m_desktop.Application("player.desktop", "play --enqueue %F");
  }

  // Names become empty files and folders become subdirectories, so a subfolder whose name ends in
  // an extension can be counted too.
  std::filesystem::path Folder(const std::vector<std::string>& names,
                               const std::vector<std::string>& folders = {}) {
    auto dir = testing_env::MakeDir("album");
    for (const auto& name : names) Touch(dir / name);
    for (const auto& name : folders) std::filesystem::create_directories(dir / name);
    return dir;
  }

  // Writes the unnamed default value of the key, creating the key if needed. The size passed
  // counts the terminating NUL.
  static void SetClassValue(const std::string& key, const std::string& value) {
    HKEY open = nullptr;
    ASSERT_EQ(registry::RegCreateKeyExA(registry::HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr,
                                        registry::REG_OPTION_NON_VOLATILE, registry::KEY_ALL_ACCESS,
                                        nullptr, &open, nullptr),
              ERROR_SUCCESS);
    registry::RegSetValueExA(open, nullptr, 0, registry::REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1));
    registry::RegCloseKey(open);
  }

  registry_test::DesktopTree m_desktop;
  std::filesystem::path m_winamp;
};

TEST_F(FolderPlayerTest, TheWinnersCommandOpensTheFolder) {
  // Subfolders count like files: "cd1.mp3" tips the balance.
  const auto album = Folder({"a.mp3", "b.mp3", "x.wav", "y.wav", "c.MP3", "cover"}, {"cd1.mp3"});
  const std::string quoted = "\"" + album.string() + "\"";
  // The program named winamp.exe gets "/NEW " before the folder.
  EXPECT_EQ(quorbit::FindFolderPlayer(album.string()),
            (ShellOpen{m_winamp.string() + " %1", "/NEW " + quoted}));

  // The desktop's commands are whole command lines, "%1" where the files go.
  const auto waves = Folder({"x.wav", "y.wav", "a.mp3"});
  // .wav wins two to one, so audio/x-wav leads to player.desktop, and its %F becomes %1 with the
  // quoted folder as the parameters.
  EXPECT_EQ(quorbit::FindFolderPlayer(waves.string()),
            (ShellOpen{"play --enqueue %1", "\"" + waves.string() + "\""}));
}

TEST_F(FolderPlayerTest, PlayersBehindWrappersGetTheFolder) {
  const auto record = testing_env::MakeDir("record") / "started";
  const auto flatpak = m_desktop.Program("flatpak", record);
  const auto player = m_desktop.Program("sandboxed/player", record);
  struct Case {
    const char* label;
    std::string exec;
    // Each expected line of the recording is one argument; "<folder>" stands where the folder path
    // must arrive as a single argument.
    std::vector<std::string> started;  // after the folder is known: "<folder>"
  } cases[] = {
      {"flatpak",
       "flatpak run --branch=stable --file-forwarding org.example.Player @@u %U @@",
       {flatpak.string(), "run", "--branch=stable", "--file-forwarding", "org.example.Player",
        "@@u", "<folder>", "@@"}},
      {"env",
       "env PULSE_LATENCY_MSEC=60 " + player.string() + " %U",
       {player.string(), "<folder>"}},
  };
  for (const Case& c : cases) {
    m_desktop.Application("player.desktop", c.exec);
    // Removing the recording keeps the previous case's output from matching. The space in "my
    // album" checks that the folder stays one argument.
    std::filesystem::remove(record);
    const auto dir = Folder({});
    const auto folder = dir / "my album";
    Touch(folder / "x.wav");
    const auto open = quorbit::FindFolderPlayer(folder.string());
    ASSERT_TRUE(open) << c.label;
    // ShellExecuteA reports success with a value greater than 32.
    ASSERT_GT(reinterpret_cast<std::intptr_t>(shell::ShellExecuteA(
                  nullptr, "open", open->file.c_str(), open->parameters.c_str(), nullptr, 1)),
              32)
        << c.label << ": " << *open;
    std::string expected;
    for (const std::string& arg : c.started) {
      expected += (arg == "<folder>" ? folder.string() : arg) + "\n";
    }
    // The started program runs on its own, so the recording is polled until it matches.
    EXPECT_TRUE(testing_env::WaitUntil([&] {
      return testing_env::ReadFileText(record) == expected;
    })) << c.label
        << ": " << testing_env::ReadFileText(record);
  }
}

TEST_F(FolderPlayerTest, TheUsersRegistryEntriesWin) {
  // The registry maps .wav to Sound, whose command wins over the desktop's player.desktop for the
  // same extension.
  SetClassValue("SOFTWARE\\Classes\\.wav", "Sound");
  // An unquoted command is taken whole as the program.
  SetClassValue("SOFTWARE\\Classes\\Sound\\shell\\open\\command", "/usr/local/bin/sounds --play");
  const auto waves = Folder({"x.wav", "y.wav"});
  EXPECT_EQ(quorbit::FindFolderPlayer(waves.string()),
            (ShellOpen{"/usr/local/bin/sounds --play", "\"" + waves.string() + "\""}));
}

TEST_F(FolderPlayerTest, NothingWithoutACountedNameTypeOrCommand) {
  // A type without a command (no default application for image/jpeg).
  EXPECT_EQ(quorbit::FindFolderPlayer(Folder({"a.jpg", "b.jpg", "c.mp3"}).string()), std::nullopt);
  // An extension without a type.
  EXPECT_EQ(quorbit::FindFolderPlayer(Folder({"a.xyz"}).string()), std::nullopt);
  // No counted names, an empty folder, a missing one.
  EXPECT_EQ(quorbit::FindFolderPlayer(Folder({"readme", "notes.flac"}).string()), std::nullopt);
  EXPECT_EQ(quorbit::FindFolderPlayer(Folder({}).string()), std::nullopt);
  EXPECT_EQ(quorbit::FindFolderPlayer("/nonexistent/folder"), std::nullopt);
  // An empty command in the registry.
  SetClassValue("SOFTWARE\\Classes\\.xyz", "Blank");
  SetClassValue("SOFTWARE\\Classes\\Blank\\shell\\open\\command", "");
  EXPECT_EQ(quorbit::FindFolderPlayer(Folder({"a.xyz"}).string()), std::nullopt);
}

}  // namespace
