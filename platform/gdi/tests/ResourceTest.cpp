// Resources compiled into a module, found by module and id.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "testing/TestEnv.h"

namespace {

using namespace gdi;

// The address of a static local lies inside this program's own image, so it identifies the module
// holding the test's resources.
HMODULE ThisProgram() {
  static const int marker = 0;
  return shell::ModuleFromAddress(&marker);
}

TEST(Resources, EachModuleHasItsOwnBitmaps) {
  HBITMAP own = LoadBitmapA(ThisProgram(), MAKEINTRESOURCEA(130));
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(BitmapOf(own)->IsMono());
  EXPECT_EQ(BitmapOf(own)->Width(), 13);

  // RTLD_LOCAL keeps the library's symbols out of the global namespace, so its marker is looked up
  // through the library handle.
  const std::string path =
      (testing_env::BinDir().parent_path() / "lib" / "libgdi_resource_module.so").string();
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  const HMODULE module = shell::ModuleFromAddress(::dlsym(library, "GdiResourceModuleMarker"));
  ASSERT_NE(module, nullptr);
  HBITMAP other = LoadBitmapA(module, MAKEINTRESOURCEA(130));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(BitmapOf(other)->BitsPerPixel(), 24);
  EXPECT_EQ(BitmapOf(other)->Width(), 7);

  // An unloaded module's resources are gone, not left dangling; the loaded
  // bitmap is the caller's own copy.
  ASSERT_EQ(::dlclose(library), 0);
  // After dlclose, the module handle finds no resource at all. The bitmap loaded earlier still
  // reads width 7, because its pixels were copied.
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(130)), nullptr);
  EXPECT_TRUE(FindResourceBytes(module, RT_BITMAP(), 130).empty());
  EXPECT_EQ(BitmapOf(other)->Width(), 7);
  EXPECT_TRUE(DeleteObject(other));
  EXPECT_TRUE(DeleteObject(own));
}

// A null module, a string name, the unknown id 999 and resource 132, which is not a BMP, all give
// nullptr. Resource 131 is RLE8-compressed and decodes to width 7.
TEST(Resources, MissingDamagedCompressedAndRawResources) {
  EXPECT_EQ(LoadBitmapA(ThisProgram(), MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(130)), nullptr);
  EXPECT_EQ(LoadBitmapA(ThisProgram(), "130"), nullptr);                  // no named bitmaps
  EXPECT_EQ(LoadBitmapA(ThisProgram(), MAKEINTRESOURCEA(132)), nullptr);  // not a BMP
  HBITMAP rle = LoadBitmapA(ThisProgram(), MAKEINTRESOURCEA(131));        // RLE8
  ASSERT_NE(rle, nullptr);
  EXPECT_EQ(BitmapOf(rle)->Width(), 7);
  EXPECT_TRUE(DeleteObject(rle));
  // Type "raw" with id 7 exists, but a bitmap with id 7 does not, so type and id must both match.
  const auto raw = FindResourceBytes(ThisProgram(), "raw", 7);
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data()), 8), "Pictures");
  EXPECT_TRUE(FindResourceBytes(ThisProgram(), RT_BITMAP(), 7).empty());
}

}  // namespace
