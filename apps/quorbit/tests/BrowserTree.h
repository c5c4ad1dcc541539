#pragma once
// Test support: a real folder tree for the browsing model.
//   Music/            Jazz/  Rock/ (a.mp3 b.mp3)  readme.txt  song.mp3  .hidden
//   Music/empty/
//   Music/link -> Rock

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/TestEnv.h"

namespace quorbit_test {

inline void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

class BrowserTree {
 public:
  BrowserTree() : m_root(testing_env::MakeDir("tree")) {
    std::filesystem::create_directories(Music() / "Jazz");
    std::filesystem::create_directories(Music() / "empty");
    Touch(Music() / "Rock" / "a.mp3");
    Touch(Music() / "Rock" / "b.mp3");
    Touch(Music() / "readme.txt");
    Touch(Music() / "song.mp3");
    Touch(Music() / ".hidden");
    std::filesystem::create_directory_symlink("Rock", Music() / "link");
  }
  std::filesystem::path Root() const { return m_root; }
  std::filesystem::path Music() const { return m_root / "Music"; }

 private:
  std::filesystem::path m_root;
};

}  // namespace quorbit_test
