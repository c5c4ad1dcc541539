/*
 * Drives the registry calls against the file store: values of every type read back byte for byte,
 * size queries and short buffers, error codes for missing, malformed, bad or read-only handles and
 * paths, case-insensitive keys that keep their first spelling, tree deletion seen from open
 * handles, in-place value replacement, where each root's file lives, and how a damaged or
 * unwritable store is reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/registry/internal/RegistryStore.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using namespace registry;

// A key created under HKEY_CURRENT_USER and closed at the end of the test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Varnex\\Test", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_key, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { EXPECT_EQ(RegCloseKey(m_key), ERROR_SUCCESS); }

  // The size is passed as given, so each caller decides whether a string's terminator is stored.
  LONG Set(LPCSTR name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExA(m_key, name, 0, type, static_cast<const BYTE*>(data), size);
  }

  HKEY m_key = nullptr;
};

TEST_F(RegistryTest, ValuesReadBackAsStored) {
  const DWORD number = 0x1234abcd;
  const BYTE binary[] = {0, 1, 0xff, 0x0a, 0x0d};
  struct Case {
    const char* label;
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"string with terminator", "Path", REG_SZ, std::string("/usr/bin/Halvent\0", 17)},
      {"string without terminator", "Varnex", REG_SZ, "/opt/my app/Halvent"},
      {"empty string", "Empty", REG_SZ, std::string()},
      {"expandable string", "Home", REG_EXPAND_SZ, std::string("$HOME/x\0", 8)},
      {"dword", "Count", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
      {"binary with every awkward byte", "Blob", REG_BINARY,
       std::string(reinterpret_cast<const char*>(binary), sizeof binary)},
      {"odd type", "Odd", 7, std::string("a\0b\0\0", 5)},
      {"default value (empty name)", "", REG_SZ, std::string("OrvaneX Element\0", 16)},
      {"quotes, backslashes, non-ASCII", "Name \"x\"\\y", REG_SZ, "caf\xc3\xa9 \"q\" \\n"},
  };
  // Every value is written before any is read, so later writes must leave earlier values intact.
  for (const auto& c : cases) {
    ASSERT_EQ(Set(c.name, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS)
        << c.label;
  }
  // Read through a fresh handle so nothing comes from the writer's side.
  HKEY reader = nullptr;
  // The path is spelled in another case than at creation; key names match regardless of case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\VARNEX\\test", 0, KEY_READ, &reader),
            ERROR_SUCCESS);
  for (const auto& c : cases) {
    // The type is preset to 99 and the buffer filled with 0xEE, so the checks see exactly what the
    // call wrote.
    DWORD type = 99;
    BYTE buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(reader, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS)
        << c.label;
    EXPECT_EQ(type, c.type) << c.label;
    // Exactly size bytes are compared: a string comes back as stored, so the 19 bytes stored under
    // Varnex return without a terminator added.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.bytes) << c.label;
    EXPECT_EQ(buffer[size], 0xEE) << c.label << ": nothing is written past the stored size";
  }
  // A null value name is the default value.
  DWORD size = 0;
  // 16 is the size of the default value stored above under the empty name, so a null name and an
  // empty one reach the same value.
  EXPECT_EQ(RegQueryValueExA(reader, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
}

TEST_F(RegistryTest, BufferSizes) {
  const char path[] = "/usr/bin/Halvent";  // 17 bytes with terminator
  ASSERT_EQ(Set("Path", REG_SZ, path, sizeof path), ERROR_SUCCESS);

  // Size only.
  DWORD size = 0;
  DWORD type = 0;
  // The name is looked up in lower case; a null data pointer asks only for the size and type.
  ASSERT_EQ(RegQueryValueExA(m_key, "path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof path);
  EXPECT_EQ(type, REG_SZ);

  // One byte short: "more data", the needed size, and nothing partial.
  char small[16];
  std::memset(small, 'x', sizeof small);
  size = sizeof small;
  // 16 bytes for a 17-byte value: the call fails with ERROR_MORE_DATA, sets size to 17 and leaves
  // every byte 'x'.
  EXPECT_EQ(
      RegQueryValueExA(m_key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
      ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof path);
  EXPECT_EQ(std::string(small, sizeof small), std::string(16, 'x'));

  // Exactly enough.
  char exact[sizeof path];
  size = sizeof exact;
  ASSERT_EQ(
      RegQueryValueExA(m_key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
      ERROR_SUCCESS);
  EXPECT_STREQ(exact, path);

  // A buffer without a size is a caller's fault.
  EXPECT_EQ(
      RegQueryValueExA(m_key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
      ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, MissingThingsAndErrors) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(m_key, "Nothing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(m_key, "", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND)
      << "a default value that was never set does not read";
  EXPECT_EQ(RegDeleteValueA(m_key, "Nothing"), ERROR_FILE_NOT_FOUND);

  // The handle is preset to a non-null value so the check proves a failed open writes nullptr into
  // it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Varnex\\Test", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND)
      << "roots are separate";
  // A doubled backslash makes an empty path component, an invalid path rather than a missing key.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\Varnex", 0, KEY_READ, &key),
            ERROR_INVALID_PARAMETER);
  // 12345 was never handed out, so opening under it and closing it both give ERROR_INVALID_HANDLE,
  // while closing a predefined root is accepted.
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(12345), "x", 0, KEY_READ, &key),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(12345)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

  // A read-only handle cannot change anything.
  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExA(m_key, nullptr, 0, KEY_READ, &reader), ERROR_SUCCESS);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExA(reader, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeA(reader, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
}

TEST_F(RegistryTest, KeysKeepTheirCaseAndDeleteAsTrees) {
  HKEY sub = nullptr;
  DWORD disposition = 0;
  // Three levels are created in one call; the middle one's spelling {AbC} is what the store keeps.
  ASSERT_EQ(RegCreateKeyExA(m_key, "CLSID\\{AbC}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(RegSetValueExA(sub, "ThreadingModel", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>("Apartment"), 10),
            ERROR_SUCCESS);

  HKEY again = nullptr;
  // A differently cased path reaches the existing key and reports REG_OPENED_EXISTING_KEY.
  ASSERT_EQ(RegCreateKeyExA(m_key, "clsid\\{ABC}", 0, nullptr, 0, KEY_READ, nullptr, &again,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  // The saved file names the key with the spelling of its first creation, not the later {ABC}.
  const std::string text = ReadFileText(RegistryStore::FileOf(Root::kCurrentUser));
  EXPECT_NE(text.find("[Software\\Varnex\\Test\\CLSID\\{AbC}\\InprocServer32]"), std::string::npos)
      << text;

  EXPECT_EQ(RegDeleteTreeA(m_key, "CLSID\\{missing}"), ERROR_FILE_NOT_FOUND);
  // A mixed-case path deletes {AbC} together with InprocServer32 below it.
  ASSERT_EQ(RegDeleteTreeA(m_key, "Clsid\\{abc}"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(m_key, "CLSID\\{AbC}", 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(m_key, "CLSID", 0, KEY_READ, &again), ERROR_SUCCESS)
      << "the parent stays";
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);

  // The open handle of a deleted key says so.
  DWORD size = 0;
  // sub still refers to the removed InprocServer32, so queries through it give ERROR_KEY_DELETED;
  // closing it still succeeds.
  EXPECT_EQ(RegQueryValueExA(sub, "ThreadingModel", nullptr, nullptr, nullptr, &size),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);

  // A null subkey empties the key itself but keeps it.
  ASSERT_EQ(RegSetValueExA(m_key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
            ERROR_SUCCESS);
  // With a null subkey only the contents go: the value v and the CLSID subtree vanish, yet the
  // path still opens.
  ASSERT_EQ(RegDeleteTreeA(m_key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(m_key, "v", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(m_key, "CLSID", 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Varnex\\Test", 0, KEY_READ, &again),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValueDeletedAndReplacedInPlace) {
  ASSERT_EQ(Set("A", REG_SZ, "1", 2), ERROR_SUCCESS);
  ASSERT_EQ(Set("B", REG_SZ, "2", 2), ERROR_SUCCESS);
  // "a" matches "A" regardless of case, so this replaces A's data instead of adding a value.
  ASSERT_EQ(Set("a", REG_SZ, "3", 2), ERROR_SUCCESS);
  const std::string text = ReadFileText(RegistryStore::FileOf(Root::kCurrentUser));
  // The file keeps the first name A in its place before B; the written size 2 includes the NUL,
  // which the file shows as \0.
  EXPECT_NE(text.find("\"A\"=sz:\"3\\0\"\n\"B\"=sz:\"2\\0\"\n"), std::string::npos) << text;
  ASSERT_EQ(RegDeleteValueA(m_key, "a"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(m_key, "A", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(m_key, "B", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST(RegistryStorage, RootsLiveInTheirFolders) {
  HKEY key = nullptr;
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    ASSERT_EQ(RegCreateKeyExA(root, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  const auto& root = testing_env::Root();
  // The current user's file lies in the config part of the test root, the other two in its data
  // part.
  EXPECT_TRUE(std::filesystem::exists(root / "config/varnex/registry/HKEY_CURRENT_USER.reg"));
  EXPECT_TRUE(std::filesystem::exists(root / "data/varnex/registry/HKEY_CLASSES_ROOT.reg"));
  EXPECT_TRUE(std::filesystem::exists(root / "data/varnex/registry/HKEY_LOCAL_MACHINE.reg"));
}

TEST(RegistryStorage, DamagedFileIsReportedAndKept) {
  const auto file = RegistryStore::FileOf(Root::kCurrentUser);
  std::filesystem::create_directories(file.parent_path());
  // The third line's string never closes, so the whole file fails to parse.
  const std::string damaged = "[Software]\n\"Good\"=sz:\"x\"\n\"Bad\"=sz:\"unterminated\n";
  std::ofstream(file, std::ios::binary) << damaged;

  HKEY key = nullptr;
  ::testing::internal::CaptureStderr();
  // Both reading and creating refuse the damaged root with ERROR_BADDB rather than working from
  // the part before the fault, and the message names the file and its line.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_BADDB);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(file.string() + ":3:"), std::string::npos) << err;
  EXPECT_EQ(ReadFileText(file), damaged) << "a damaged file is never replaced";
}

TEST(RegistryStorage, UnwritableStorageGivesAnError) {
  // The registry folder's place is taken by a plain file: nothing can be
  // created there, whoever runs the test.
  const auto folder = RegistryStore::FileOf(Root::kLocalMachine).parent_path();
  // Makes the folder's parent, then puts a plain file where the registry folder belongs.
  std::filesystem::create_directories(folder.parent_path());
  std::ofstream(folder) << "not a folder";
  HKEY key = nullptr;
  ::testing::internal::CaptureStderr();
  // HKEY_LOCAL_MACHINE is used as the key itself: saving a value fails with ERROR_CANTOPEN and
  // loading with ERROR_CANTREAD; the captured messages are discarded.
  EXPECT_EQ(
      RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
      ERROR_CANTOPEN);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_CANTREAD);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
