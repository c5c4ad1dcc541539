// A file watch tells changes of its file apart from those of its neighbours,
// and follows a file that is created, written and replaced.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file/FileWatch.h"
#include "testing/TestEnv.h"

namespace {

TEST(FileWatch, SeesItsFileOnly) {
  const auto& folder = testing_env::Root();
  const auto file = folder / "Varnex.lck";
  auto watch = file::FileWatch::Create(file);
  ASSERT_TRUE(watch) << watch.Error();
  EXPECT_FALSE(watch->Drain()) << "nothing happened yet";

  std::ofstream(folder / "Varnex.ini") << "[General]\n";
  EXPECT_FALSE(watch->Drain()) << "a neighbour changed";

  std::ofstream(file) << "class\tcaption\texe";
  EXPECT_TRUE(watch->Drain()) << "created and written";
  EXPECT_FALSE(watch->Drain()) << "drained";

  std::ofstream(folder / "next") << "x";
  std::filesystem::rename(folder / "next", file);
  EXPECT_TRUE(watch->Drain()) << "replaced";

  EXPECT_FALSE(file::FileWatch::Create(folder / "missing" / "file")) << "no folder";
}

}  // namespace
