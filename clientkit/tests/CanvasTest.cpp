// The frame's canvas: its background from the client's resources, and who
// frees the bitmap (exactly once, whether or not it was handed over).

#include <gtest/gtest.h>

#include "clientkit/CanvasSurface.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"

namespace {

using clientkit::CanvasSurface;

bool Black(HDC dc, int x, int y) {
  return gdi::GetPixel(dc, x, y) == RGB(0, 0, 0);
}

TEST(Canvas, BackgroundComesFromTheClientsOwnResourcesAndIsSelected) {
  CanvasSurface canvas(131);
  ASSERT_NE(canvas.Background(), nullptr);
  EXPECT_EQ(gdi::GetCurrentObject(canvas.Dc(), OBJ_BITMAP), canvas.Background());
  gdi::BITMAP info{};
  ASSERT_NE(gdi::GetObjectA(canvas.Background(), sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 128);
  EXPECT_EQ(info.bmHeight, 64);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_TRUE(Black(canvas.Dc(), 0, 0)) << "the title tab";
  EXPECT_FALSE(Black(canvas.Dc(), 127, 63));
  EXPECT_EQ(gdi::GetDeviceCaps(canvas.Dc(), gdi::LOGPIXELSY), 96);

  // The same picture whether the module is named or left to the default.
  const HINSTANCE own = shell::ModuleFromAddress(reinterpret_cast<const void*>(&Black));
  CanvasSurface named(131, own);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      ASSERT_EQ(Black(named.Dc(), x, y), Black(canvas.Dc(), x, y)) << x << "," << y;
    }
  }
}

TEST(Canvas, MissingBackgroundLeavesTheEmptySurface) {
  CanvasSurface canvas(4242);
  EXPECT_EQ(canvas.Background(), nullptr);
  ASSERT_NE(canvas.Dc(), nullptr);
  EXPECT_EQ(gdi::SetPixel(canvas.Dc(), 3, 3, RGB(0, 0, 0)), gdi::CLR_INVALID);
}

TEST(Canvas, BitmapIsFreedOnceByWhoeverHoldsIt) {
  // Never handed over: the canvas frees its background.
  HBITMAP kept = nullptr;
  {
    CanvasSurface canvas(131);
    kept = canvas.Background();
  }
  EXPECT_EQ(gdi::GetObjectType(kept), 0u);

  // Handed over: the picture owns it and frees it with its last reference,
  // after the surface has let it go.
  com::IDispatch* picture = nullptr;
  HBITMAP wrapped = nullptr;
  {
    CanvasSurface canvas(131);
    wrapped = canvas.Background();
    picture = canvas.Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(canvas.Picture(), picture) << "one picture per canvas";
    picture->AddRef();  // somebody else still holds it
  }
  EXPECT_EQ(gdi::GetObjectType(wrapped), OBJ_BITMAP);
  com::Ptr<gdi::IPicture> typed;
  ASSERT_EQ(picture->QueryInterface(gdi::IPicture::kIid, typed.PutVoid()), com::S_OK);
  SHORT type = 0;
  ASSERT_EQ(typed->get_Type(&type), com::S_OK);
  EXPECT_EQ(type, gdi::PICTYPE_BITMAP);
  typed.Reset();
  picture->Release();
  EXPECT_EQ(gdi::GetObjectType(wrapped), 0u);
}

}  // namespace
