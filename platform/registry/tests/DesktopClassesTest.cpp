// The file-type associations under HKEY_LOCAL_MACHINE "SOFTWARE\Classes"
// come from the desktop (globs, default applications, desktop entries)
// unless the registry file holds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/registry/internal/DesktopClasses.h"
#include "platform/registry/tests/DesktopTree.h"

namespace {

using namespace registry;

// The default value of HKLM\`key`, "<no key>" or "<no value>" when missing.
std::string Association(const std::string& key) {
  HKEY open = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS) {
    return "<no key>";
  }
  // Zero-filled, so a value shorter than the buffer still ends in a NUL when std::string reads it.
  char value[1000] = {};
  DWORD size = sizeof value;
  // A null value name asks for the key's default value, the only value these tests check.
  const LONG read =
      RegQueryValueExA(open, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(open);
  return read == ERROR_SUCCESS ? std::string(value) : "<no value>";
}

// The globs give .mp3 weight 50 once and weight 80 twice; the 80s win, and of those audio/mpeg
// comes first. "gone.desktop" has no entry, so player.desktop becomes the audio/mpeg default.
TEST(DesktopClasses, ExtensionsAndCommandsComeFromTheDesktop) {
  registry_test::DesktopTree desktop;
  desktop.SystemGlobs(
      "# comment\n"
      "50:audio/x-mpegurl:*.mp3\n"
      "80:audio/mpeg:*.mp3\n"
      "80:audio/other:*.mp3\n"
      "50:text/x-c++src:*.C:cs\n"
      "50:text/x-csrc:*.c\n"
      "garbage line\n"
      "50:image/png:*.png\n");
  desktop.UserGlobs("50:video/x-mine:*.mkv\n");
  desktop.SystemDefaults(
      "audio/mpeg=gone.desktop;player.desktop;\n"
      "text/x-csrc=edit.desktop\n"
      "video/x-mine=player.desktop\n");
  // The user's list is read before the system's, so spaced.desktop beats edit.desktop for
  // text/x-csrc.
  desktop.UserDefaults("text/x-csrc=spaced.desktop\n");
  desktop.Program("player");
  desktop.Program("edit");
  const std::string spaced = desktop.Program("My Editor/run").string();
  desktop.Application("player.desktop", "player --started-from-file %U");
  desktop.Application("edit.desktop", "edit %f");
  // The Exec line holds a quoted path with a space, %F, an argument already quoted and a doubled
  // '%'. The command turns %F into %1 and "100%%" into "100%", and keeps "a b" quoted.
  desktop.Application("spaced.desktop", "\"" + spaced + "\" --new-window %F \"a b\" 100%%");
  // The program's name is quoted from its second character on.
  const std::string spacedCommand =
      spaced.front() + ("\"" + spaced.substr(1) + "\" --new-window %1 \"a b\" 100%");

  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"SOFTWARE\\Classes\\.mp3", "audio/mpeg"},    // heaviest, first of equals
      {"software\\classes\\.MP3", "audio/mpeg"},    // a plain glob ignores case
      {"SOFTWARE\\Classes\\.C", "text/x-c++src"},   // a case-sensitive glob…
      {"SOFTWARE\\Classes\\.c", "text/x-csrc"},     // …matches only its case
      {"SOFTWARE\\Classes\\.mkv", "video/x-mine"},  // the user's own globs
      {"SOFTWARE\\Classes\\.wav", "<no key>"},
      {"SOFTWARE\\Classes\\audio/mpeg\\shell\\open\\command", "player --started-from-file %1"},
      {"SOFTWARE\\Classes\\text/x-csrc\\shell\\open\\command",
       spacedCommand.c_str()},                                             // the user's list first
      {"SOFTWARE\\Classes\\image/png\\shell\\open\\command", "<no key>"},  // no default
      {"SOFTWARE\\Classes\\audio/mpeg\\shell\\edit\\command", "<no key>"},
      {"SOFTWARE\\Other\\.mp3", "<no key>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Association(c.key), c.expected) << c.key;
  }
  // Nothing of the desktop is answered below the other roots.
  HKEY key = nullptr;
  // HKEY_CURRENT_USER's own file has no such key, and the desktop is consulted only under
  // HKEY_LOCAL_MACHINE, so the open fails.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.mp3", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

// A default value stored under .mp3 in HKEY_LOCAL_MACHINE hides the glob answer for that key only.
// Deleting the tree brings the desktop's answer back.
TEST(DesktopClasses, ValuesTheUserStoredWin) {
  registry_test::DesktopTree desktop;
  desktop.SystemGlobs("50:audio/mpeg:*.mp3\n50:audio/x-wav:*.wav\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.mp3", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string mine = "MyMusic";
  // The size counts the terminating NUL.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(mine.c_str()),
                           static_cast<DWORD>(mine.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Association("SOFTWARE\\Classes\\.mp3"), "MyMusic");
  // .wav has no stored key, so the glob still answers for it.
  EXPECT_EQ(Association("SOFTWARE\\Classes\\.wav"), "audio/x-wav");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.mp3");
  EXPECT_EQ(Association("SOFTWARE\\Classes\\.mp3"), "audio/mpeg");
}

// Each case builds a fresh desktop with the player, kplayer, other and zz applications installed.
// It also has a gone-player whose program was removed, then adds the case's own files before
// asking for the open command.
TEST(DesktopClasses, TheDefaultApplicationFollowsTheDesktopsRules) {
  using registry_test::DesktopTree;
  struct Case {
    const char* label;
    const char* type;
    std::function<void(const DesktopTree&)> setup;
    const char* command;
  } cases[] = {
      {"no list: the applications declaring the type (mimeinfo.cache)", "audio/mpeg",
       [](const DesktopTree& d) {
         d.SystemFile("mimeinfo.cache",
                      "[MIME Cache]\naudio/x-wav=other.desktop;\n"
                      "audio/mpeg=player.desktop;other.desktop;\n");
       },
       "player %1"},
      {"no list, no cache: the entries' MimeType lines, by id", "audio/mpeg",
       [](const DesktopTree& d) {
         // This entry's id is kde-player.desktop, which sorts before zz.desktop; the other entries
         // declare no type, so kplayer wins.
         d.Application("kde/player.desktop", "kplayer %U", "MimeType=audio/x-wav;audio/mpeg;\n");
         d.Application("zz.desktop", "zz %U", "MimeType=audio/mpeg;\n");
       },
       "kplayer %1"},
      {"the desktop's own list first", "audio/mpeg",
       [](const DesktopTree& d) {
         // Both desktop names are lower-cased, so gnome-mimeapps.list is read before mimeapps.list
         // in the same folder, and its default other.desktop wins.
         setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
         d.UserDefaults("audio/mpeg=player.desktop\n");
         d.UserList("gnome-mimeapps.list", "[Default Applications]\naudio/mpeg=other.desktop\n");
       },
       "other %1"},
      {"a default in a subfolder by its id", "audio/mpeg",
       [](const DesktopTree& d) { d.SystemDefaults("audio/mpeg=kde-player.desktop\n"); },
       "kplayer %1"},
      {"a removed association counts nowhere", "audio/mpeg",
       [](const DesktopTree& d) {
         // The user's removal drops player.desktop from the later system default, from the added
         // list and from the cache alike.
         d.UserList("mimeapps.list", "[Removed Associations]\naudio/mpeg=player.desktop;\n");
         d.SystemFile("mimeapps.list",
                      "[Default Applications]\naudio/mpeg=player.desktop\n"
                      "[Added Associations]\naudio/mpeg=player.desktop\n");
         d.SystemFile("mimeinfo.cache", "[MIME Cache]\naudio/mpeg=player.desktop;other.desktop\n");
       },
       "other %1"},
      {"an added association before the declaring ones", "audio/mpeg",
       [](const DesktopTree& d) {
         d.UserList("mimeapps.list", "[Added Associations]\naudio/mpeg=zz.desktop;\n");
         d.SystemFile("mimeinfo.cache", "[MIME Cache]\naudio/mpeg=player.desktop\n");
       },
       "zz %1"},
      {"entries that are not installed are passed over", "audio/mpeg",
       [](const DesktopTree& d) {
         // gone.desktop's program is missing, tried.desktop's TryExec is missing, and the user's
         // Hidden entry shadows the system player.desktop. That makes the fourth id,
         // other.desktop, the first installed one.
         d.Application("gone.desktop", "gone-player %U");
         d.Application("tried.desktop", "player %U", "TryExec=gone-player\n");
         d.UserApplication("player.desktop", "player %U", "Hidden=true\n");
         d.UserDefaults("audio/mpeg=gone.desktop;tried.desktop;player.desktop;other.desktop\n");
       },
       "other %1"},
      {"a kind of the type", "audio/x-special",
       [](const DesktopTree& d) {
         // audio/x-special has no default of its own; the parent of its parent, audio/mpeg, has
         // one.
         d.SystemSubclasses("audio/x-special audio/x-middle\naudio/x-middle audio/mpeg\n");
         d.SystemDefaults("audio/mpeg=other.desktop\n");
       },
       "other %1"},
      {"aliases in the lists and in the question", "audio/x-mp3",
       [](const DesktopTree& d) {
         // The type asked for and "audio/MP3" (case ignored) both resolve to audio/mpeg through
         // the aliases.
         d.SystemAliases("audio/mp3 audio/mpeg\naudio/x-mp3 audio/mpeg\n");
         d.SystemDefaults("audio/MP3=other.desktop\n");
       },
       "other %1"},
      {"any type at last as a stream of bytes", "application/x-unknown",
       [](const DesktopTree& d) { d.SystemDefaults("application/octet-stream=other.desktop\n"); },
       "other %1"},
  };
  for (const Case& c : cases) {
    DesktopTree desktop;
    desktop.Program("player");
    desktop.Program("kplayer");
    desktop.Program("other");
    // An application removed from the system leaves its entry behind.
    std::filesystem::remove(desktop.Program("gone-player"));
    desktop.Application("player.desktop", "player %U");
    desktop.Application("kde/player.desktop", "kplayer %U");
    desktop.Application("other.desktop", "other %U");
    desktop.Program("zz");
    desktop.Application("zz.desktop", "zz %U");
    c.setup(desktop);
    EXPECT_EQ(Association("SOFTWARE\\Classes\\" + std::string(c.type) + "\\shell\\open\\command"),
              c.command)
        << c.label;
    // Reset after each case so that one case's desktop name cannot change which files the later
    // cases read.
    unsetenv("XDG_CURRENT_DESKTOP");
  }
}

// %i becomes "--icon" followed by the Icon value, and %c the quoted Name. %k becomes the desktop
// file path passed as the third argument, %d becomes nothing, %% a single '%' and \s a space. A
// quoted program loses its opening quote only after the first character. An Exec whose program is
// a field code, an empty Exec, or one with an unclosed quote gives no command.
TEST(DesktopClasses, ExecLinesBecomeCommandLinesWithTheFilesWhereTheyGo) {
  detail::DesktopEntry keys;
  keys.name = "My Player";
  keys.icon = "player-icon";
  struct Case {
    const char* exec;
    const char* command;  // null: no command
  } cases[] = {
      {"vlc --started-from-file %U", "vlc --started-from-file %1"},
      {"\"/usr/bin/my player\" %f", "/\"usr/bin/my player\" %1"},
      {"/usr/bin/a\\sb %i %c", "/usr/bin/a b --icon player-icon \"My Player\""},
      {"run --file=%f %k %d %%x \"\"", "run --file=%1 /apps/p.desktop %x \"\""},
      {"flatpak run --file-forwarding org.example.Player @@u %U @@",
       "flatpak run --file-forwarding org.example.Player @@u %1 @@"},
      {"env VAR=value player %U", "env VAR=value player %1"},
      {"%U", nullptr},
      {"", nullptr},
      {"\"unclosed %f", nullptr},
  };
  for (const Case& c : cases) {
    const auto command = detail::CommandOfDesktopExec(c.exec, keys, "/apps/p.desktop");
    if (c.command == nullptr) {
      EXPECT_FALSE(command) << c.exec;
    } else {
      EXPECT_EQ(command.value_or("<none>"), c.command) << c.exec;
    }
  }
}

}  // namespace
