// The current user's Run key is realised as XDG autostart entries: each value
// is a .desktop file whose Exec line starts the program.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/registry/internal/RunEntries.h"
#include "testing/FileText.h"

namespace {

using testing_env::ReadFileText;

using namespace registry;

// The current user's Run key; its values are read and written as .desktop files in Autostart().
constexpr char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::filesystem::path Autostart() {
  return std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "autostart";
}

class RunKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kRun, &m_run), ERROR_SUCCESS); }
  void TearDown() override { EXPECT_EQ(RegCloseKey(m_run), ERROR_SUCCESS); }

  LONG SetString(const char* name, const std::string& text) {
    return RegSetValueExA(m_run, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size()));
  }
  // Reads into a zeroed 1000-byte buffer and checks each result is REG_SZ whose size counts
  // exactly one terminator; text changes only on success.
  LONG Query(const char* name, std::string& text) {
    char buffer[1000] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG result =
        RegQueryValueExA(m_run, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (result == ERROR_SUCCESS) {
      EXPECT_EQ(type, REG_SZ);
      EXPECT_EQ(size, std::strlen(buffer) + 1);
      text = buffer;
    }
    return result;
  }

  HKEY m_run = nullptr;
};

TEST_F(RunKeyTest, StringValueIsAnAutostartEntryThatReadsBack) {
  // The key exists before anything was written, for reading as for writing.
  HKEY reading = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\run", 0,
                          KEY_READ, &reading),
            ERROR_SUCCESS);
  std::string text;
  EXPECT_EQ(Query("Varnex", text), ERROR_FILE_NOT_FOUND);

  // Written without a terminator; the file holds Name from the value name and Exec from the data.
  ASSERT_EQ(SetString("Varnex", "/usr/lib/varnex/Halvent"), ERROR_SUCCESS);  // no terminator
  EXPECT_EQ(ReadFileText(Autostart() / "Varnex.desktop"),
            "[Desktop Entry]\nType=Application\nName=Varnex\nExec=/usr/lib/varnex/Halvent\n");
  ASSERT_EQ(Query("Varnex", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "/usr/lib/varnex/Halvent");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(reading, "VARNEX", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  // 24 is the 23 characters of the program plus the terminator added on reading, even through a
  // handle opened before the value existed and a name in another case.
  EXPECT_EQ(size, 24u);
  char small[4];
  size = sizeof small;
  EXPECT_EQ(
      RegQueryValueExA(reading, "Varnex", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
      ERROR_MORE_DATA);
  EXPECT_EQ(size, 24u);
  RegCloseKey(reading);

  // Writing again replaces the entry, under the name it has.
  ASSERT_EQ(SetString("VARNEX", std::string("/opt/Halvent\0", 13)), ERROR_SUCCESS);
  ASSERT_EQ(Query("Varnex", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "/opt/Halvent");
  EXPECT_FALSE(std::filesystem::exists(Autostart() / "VARNEX.desktop"));
}

TEST_F(RunKeyTest, DeletingRemovesTheEntryAndAMissingOneIsReported) {
  ASSERT_EQ(SetString("Halvent", "/old/Halvent"), ERROR_SUCCESS);
  ASSERT_EQ(SetString("Zenquil", "/old/Zenquil"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(m_run, "Halvent"), ERROR_SUCCESS);
  // Deleting by a lower-case name removes Zenquil.desktop; a second delete, or one of a
  // never-written name, reports ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegDeleteValueA(m_run, "zenquil"), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(Autostart() / "Halvent.desktop"));
  EXPECT_FALSE(std::filesystem::exists(Autostart() / "Zenquil.desktop"));
  EXPECT_EQ(RegDeleteValueA(m_run, "Halvent"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(m_run, "Varnex"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RunKeyTest, EntriesOfOthersAndDisabledOnes) {
  std::filesystem::create_directories(Autostart());
  // A hand-made entry: a comment, an [Other] group whose Exec is ignored, spaces around = and a
  // trailing space that are trimmed, and a %U field code that reads back unchanged.
  std::ofstream(Autostart() / "Tool.desktop")
      << "# made by hand\n[Other]\nExec=wrong\n[Desktop Entry]\nName=Tool\n"
         "Exec = /usr/bin/tool --tray %U \n";
  std::ofstream(Autostart() / "Off.desktop") << "[Desktop Entry]\nExec=/usr/bin/off\nHidden=true\n";
  std::ofstream(Autostart() / "Broken.desktop") << "[Desktop Entry]\nExec=\"/usr/bin/unclosed\n";
  std::string text;
  ASSERT_EQ(Query("Tool", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "/usr/bin/tool --tray %U");
  // A hidden entry and one whose quote never closes do not read as values.
  EXPECT_EQ(Query("Off", text), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query("Broken", text), ERROR_FILE_NOT_FOUND);
  // A disabled entry is still a file that deleting removes.
  EXPECT_EQ(RegDeleteValueA(m_run, "Off"), ERROR_SUCCESS);
}

TEST_F(RunKeyTest, OnlyStringsWithUsableNamesCanBeStored) {
  const DWORD number = 1;
  // Only REG_SZ data is accepted; the names a/b, empty and .. are refused with
  // ERROR_INVALID_PARAMETER and make no file.
  EXPECT_EQ(RegSetValueExA(m_run, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetString("a/b", "/x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetString("", "/x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetString("..", "/x"), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(std::filesystem::exists(Autostart() / "Count.desktop"));
  // Other keys of the current user stay in the registry.
  HKEY other = nullptr;
  // The parent CurrentVersion is an ordinary key that takes a DWORD, and Run created below it
  // reports REG_OPENED_EXISTING_KEY and still writes an autostart file.
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &other, nullptr),
      ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(other, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  HKEY run = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(other, "Run", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &run, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  ASSERT_EQ(RegSetValueExA(run, "Varnex", 0, REG_SZ, reinterpret_cast<const BYTE*>("/p"), 2),
            ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(Autostart() / "Varnex.desktop"));
  RegCloseKey(run);
  RegCloseKey(other);
}

TEST(RunEntries, ExecValuesQuoteAndEscapeAsDesktopEntriesRequire) {
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/usr/bin/Halvent", "/usr/bin/Halvent"},
      {"/opt/my apps/Halvent", "\"/opt/my apps/Halvent\""},
      {"/opt/it's/Halvent", "\"/opt/it's/Halvent\""},
      // Inside quotes " ` $ \ take a backslash; the string escapes then double
      // every backslash.
      {"/opt/a\"b/Halvent", "\"/opt/a\\\\\"b/Halvent\""},
      {"/opt/$HOME/`x`", "\"/opt/\\\\$HOME/\\\\`x\\\\`\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%/Halvent", "/opt/100%%/Halvent"},
      {"/opt/new\nline", "\"/opt/new\\nline\""},
      {"/opt/a=b/Halvent", "/opt/a=b/Halvent"},
  };
  // Each pair is checked both ways, so ExecValueFor and CommandOfExecValue must invert each other;
  // a % is doubled without forcing quotes, while a space, quote or newline does force them.
  for (const auto& c : cases) {
    // Worked case: in /opt/back\slash the single backslash becomes two inside the quotes, then
    // four once the string escapes double them.
    EXPECT_EQ(detail::ExecValueFor(c.program), c.exec) << c.program;
    EXPECT_EQ(detail::CommandOfExecValue(c.exec), c.program) << c.exec;
  }
}

TEST_F(RunKeyTest, AwkwardProgramPathsRoundTripThroughTheEntry) {
  // Spaces, a quote, backslash, dollar, backquote, percent and UTF-8 bytes survive writing, the
  // entry file and reading; each round replaces the same Varnex entry.
  for (const std::string program :
       {"/opt/my apps/Halvent", "/opt/a\"b\\c$d`e/100%/Halvent", "/opt/caf\xc3\xa9/Halvent"}) {
    ASSERT_EQ(SetString("Varnex", program), ERROR_SUCCESS);
    std::string text;
    ASSERT_EQ(Query("Varnex", text), ERROR_SUCCESS);
    EXPECT_EQ(text, program);
  }
}

}  // namespace
