// Program starts through ShellExecuteA, checked with a small program that
// records its working folder, its parent and its arguments.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/Shell.h"
#include "testing/TestEnv.h"

namespace {

using namespace shell;
namespace fs = std::filesystem;

struct Record {
  std::string cwd;
  pid_t parent = 0;
  std::vector<std::string> argv;
};

// Waits (up to a generous deadline for a loaded machine) for the record.
std::optional<Record> WaitForRecord(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
    fields.push_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  if (fields.size() < 3) return std::nullopt;
  Record r{fields[0], static_cast<pid_t>(std::stoi(fields[1])), {}};
  r.argv.assign(fields.begin() + 2, fields.end());
  return r;
}

// A copy of the recorder under `name` in `dir`.
fs::path InstallRecorder(const fs::path& dir, const std::string& name) {
  fs::path target = dir / name;
  fs::copy_file(testing_env::BinDir() / "shell_argv_recorder", target);
  fs::permissions(target, fs::perms::owner_all);
  return target;
}

std::intptr_t Code(HINSTANCE result) {
  return reinterpret_cast<std::intptr_t>(result);
}

class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_record = testing_env::MakeDir("record") / "record";
    setenv("VARNEX_RECORD", m_record.c_str(), 1);
  }
  fs::path m_record;
};

TEST_F(ShellExecuteTest, HostileNamesReachTheProgramUnchanged) {
  const fs::path dir = testing_env::MakeDir("hostile") / "dir with space; $HOME 'q' \"dq\"\nline";
  fs::create_directories(dir);
  const fs::path program = InstallRecorder(dir, "prog; $(touch pwned) `x` 'a' \"b\" & |");
  const fs::path marker = fs::current_path() / "pwned";

  const char* parameters =
      "plain \"with space\" a\"\"b \"quoted \"\"inner\"\" q\" ; $HOME $(touch pwned) `id` 'single' "
      "back\\slash \\\"lit\\\" \"\" >out |x";
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", program.c_str(), parameters, dir.c_str(), 1);
  ASSERT_GT(Code(result), 32);

  const auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cwd, dir.string());
  const std::vector<std::string> expected = {
      program.string(), "plain",   "with space", "ab",   "quoted \"inner\" q", ";",
      "$HOME",          "$(touch", "pwned)",     "`id`", "'single'",           "back\\slash",
      "\"lit\"",        "",        ">out",       "|x"};
  EXPECT_EQ(record->argv, expected);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "out"));

  // Detached: the program's parent is not us, and no child of ours is left
  // to reap.
  EXPECT_NE(record->parent, ::getpid());
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellExecuteTest, WithoutDirectoryTheCallersFolderIsKept) {
  const fs::path dir = testing_env::MakeDir("bin");
  const fs::path program = InstallRecorder(dir, "rec");
  ASSERT_GT(Code(ShellExecuteA(nullptr, nullptr, program.c_str(), "", "", 1)), 32);
  const auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cwd, fs::current_path().string());
  EXPECT_EQ(record->argv, std::vector<std::string>{program.string()});
}

TEST_F(ShellExecuteTest, BareNamesAreFoundAlongPath) {
  const fs::path dir = testing_env::MakeDir("path");
  InstallRecorder(dir, "varnex-test-tool");
  setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
  ASSERT_GT(Code(ShellExecuteA(nullptr, "OPEN", "varnex-test-tool", "x", nullptr, 1)), 32);
  const auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->argv, (std::vector<std::string>{(dir / "varnex-test-tool").string(), "x"}));
}

TEST_F(ShellExecuteTest, DocumentsAndFoldersGoToXdgOpen) {
  const fs::path opener = testing_env::MakeDir("opener");
  InstallRecorder(opener, "xdg-open");
  setenv("PATH", opener.c_str(), 1);
  const fs::path docs = testing_env::MakeDir("docs");
  const fs::path document = docs / "-song; $x.mp3";
  std::ofstream(document) << "not a program";

  struct Case {
    const char* label;
    fs::path file;
  } cases[] = {{"document", document}, {"folder", docs}};
  for (const auto& c : cases) {
    fs::remove(m_record);
    ASSERT_GT(Code(ShellExecuteA(nullptr, "open", c.file.c_str(), "ignored", nullptr, 1)), 32)
        << c.label;
    const auto record = WaitForRecord(m_record);
    ASSERT_TRUE(record) << c.label;
    EXPECT_EQ(record->argv, (std::vector<std::string>{"xdg-open", c.file.string()})) << c.label;
  }

  // Without an opener, documents have no association.
  setenv("PATH", testing_env::MakeDir("empty").c_str(), 1);
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, 1)),
            SE_ERR_NOASSOC);
}

TEST_F(ShellExecuteTest, Failures) {
  const fs::path dir = testing_env::MakeDir("fail");
  const fs::path program = InstallRecorder(dir, "rec");
  const fs::path noFormat = dir / "garbage";
  std::ofstream(noFormat) << "\x01\x02 neither a program nor a script";
  fs::permissions(noFormat, fs::perms::owner_all);
  setenv("PATH", dir.c_str(), 1);

  struct Case {
    const char* label;
    const char* verb;
    std::string file;
    const char* directory;
    std::intptr_t code;
  } cases[] = {
      {"missing file", "open", (dir / "missing").string(), nullptr, SE_ERR_FNF},
      {"missing bare name", "open", "no-such-program-anywhere", nullptr, SE_ERR_FNF},
      {"empty file name", "open", "", nullptr, SE_ERR_FNF},
      {"missing directory", "open", program.string(), "/no/such/folder", SE_ERR_PNF},
      {"unknown verb", "print", program.string(), nullptr, SE_ERR_NOASSOC},
      {"not a program", "open", noFormat.string(), nullptr, ERROR_BAD_FORMAT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file.c_str(), nullptr, c.directory, 1)), c.code)
        << c.label;
  }
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
  EXPECT_FALSE(fs::exists(m_record));
}

}  // namespace
