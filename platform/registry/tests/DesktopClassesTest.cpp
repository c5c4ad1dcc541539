// The file-type associations under HKEY_LOCAL_MACHINE "SOFTWARE\Classes"
// come from the desktop (globs, default applications, desktop entries)
// unless the registry file holds them.

#include <gtest/gtest.h>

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
  char value[1000] = {};
  DWORD size = sizeof value;
  const LONG read =
      RegQueryValueExA(open, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(open);
  return read == ERROR_SUCCESS ? std::string(value) : "<no value>";
}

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
  desktop.UserDefaults("text/x-csrc=spaced.desktop\n");
  desktop.Application("player.desktop", "/opt/play/player --started-from-file %U");
  desktop.Application("edit.desktop", "edit %f");
  desktop.Application("spaced.desktop", "\"/opt/My Editor/run\" --new-window %F \"a b\" 100%%");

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
      {"SOFTWARE\\Classes\\audio/mpeg\\shell\\open\\command",
       "\"/opt/play/player\" --started-from-file"},
      {"SOFTWARE\\Classes\\text/x-csrc\\shell\\open\\command",
       "\"/opt/My Editor/run\" --new-window \"a b\" 100%"},                // the user's list first
      {"SOFTWARE\\Classes\\image/png\\shell\\open\\command", "<no key>"},  // no default
      {"SOFTWARE\\Classes\\audio/mpeg\\shell\\edit\\command", "<no key>"},
      {"SOFTWARE\\Other\\.mp3", "<no key>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Association(c.key), c.expected) << c.key;
  }
  // Nothing of the desktop is answered below the other roots.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.mp3", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST(DesktopClasses, ValuesTheUserStoredWin) {
  registry_test::DesktopTree desktop;
  desktop.SystemGlobs("50:audio/mpeg:*.mp3\n50:audio/x-wav:*.wav\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.mp3", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string mine = "MyMusic";
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(mine.c_str()),
                           static_cast<DWORD>(mine.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Association("SOFTWARE\\Classes\\.mp3"), "MyMusic");
  EXPECT_EQ(Association("SOFTWARE\\Classes\\.wav"), "audio/x-wav");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.mp3");
  EXPECT_EQ(Association("SOFTWARE\\Classes\\.mp3"), "audio/mpeg");
}

TEST(DesktopClasses, ExecLinesBecomeCommandsWithTheProgramQuoted) {
  struct Case {
    const char* exec;
    const char* command;  // null: no command
  } cases[] = {
      {"vlc --started-from-file %U", "\"vlc\" --started-from-file"},
      {"\"/usr/bin/my player\" %f", "\"/usr/bin/my player\""},
      {"/usr/bin/a\\sb %i %c", "\"/usr/bin/a\" b"},  // \s is a blank between arguments
      {"run --file=%f", "\"run\" --file="},
      {"%U", nullptr},
      {"", nullptr},
      {"\"unclosed %f", nullptr},
  };
  for (const Case& c : cases) {
    const auto command = detail::CommandOfDesktopExec(c.exec);
    if (c.command == nullptr) {
      EXPECT_FALSE(command) << c.exec;
    } else {
      EXPECT_EQ(command.value_or("<none>"), c.command) << c.exec;
    }
  }
}

}  // namespace
