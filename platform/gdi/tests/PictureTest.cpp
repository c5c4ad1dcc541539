// Picture objects around bitmaps: ownership, type and size, the persisted
// form and its reader; font objects.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureStream.h"
#include "platform/gdi/StdFont.h"

namespace {

using namespace gdi;
using com::Variant;

// cbSizeofstruct must be the full size, or OleCreatePictureIndirect refuses the description. The
// other fields stay zeroed, so hpal is null.
PICTDESC BitmapDesc(HBITMAP bitmap) {
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bitmap;
  return desc;
}

// own decides whether the picture deletes the bitmap when its last reference goes. A failed
// creation is recorded as a test failure and an empty pointer is returned.
com::Ptr<IPictureDisp> NewPicture(HBITMAP bitmap, BOOL own) {
  PICTDESC desc = BitmapDesc(bitmap);
  com::Ptr<IPictureDisp> picture;
  EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, own, picture.PutVoid()), com::S_OK);
  return picture;
}

// Saves any object offering IPersistStream into a fresh memory stream and returns its bytes.
// Without that interface the test fails and the result is empty.
std::vector<std::uint8_t> Persist(com::IUnknown* picture) {
  com::Ptr<com::IPersistStream> persist =
      com::Ptr<com::IUnknown>(picture).As<com::IPersistStream>();
  EXPECT_TRUE(persist);
  com::Ptr<com::MemoryStream> stream = com::MemoryStream::Create();
  if (persist) {
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), com::S_OK);
  }
  return stream->Bytes();
}

// A 10 × 3 one-bit bitmap, white but for black (0, 0) and (9, 2).
HBITMAP SmallMono() {
  std::optional<Bitmap> bitmap = Bitmap::Create(10, 3, 1);
  bitmap->Fill(RGB(255, 255, 255));
  bitmap->SetPixel(0, 0, RGB(0, 0, 0));
  bitmap->SetPixel(9, 2, RGB(0, 0, 0));
  // The pixels are moved into a new handle, which the caller must delete or hand to an owning
  // picture.
  return CreateBitmapHandle(std::move(*bitmap));
}

// The picture and the IPicture taken from it share one reference count. Releasing the first leaves
// the bitmap alive; releasing the second deletes it, so a later DeleteObject on the stale handle
// fails.
TEST(PictureObject, OwnedBitmapIsFreedOnceWithTheLastReference) {
  const HBITMAP bitmap = SmallMono();
  com::Ptr<IPictureDisp> picture = NewPicture(bitmap, TRUE);
  ASSERT_TRUE(picture);
  com::Ptr<IPicture> second = picture.As<IPicture>();
  picture.Reset();
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP) << "a reference is still held";
  second.Reset();
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_FALSE(DeleteObject(bitmap));
}

// With own FALSE, releasing the picture leaves the bitmap to the caller, who must still delete it.
TEST(PictureObject, BorrowedBitmapStaysWithItsCreator) {
  const HBITMAP bitmap = SmallMono();
  NewPicture(bitmap, FALSE).Reset();
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
  EXPECT_TRUE(DeleteObject(bitmap));
}

// Each refused description returns E_INVALIDARG and nulls the out pointer. Although own is TRUE,
// the bitmap stays undeleted, as the final DeleteObject shows.
TEST(PictureObject, RefusedDescriptionsTakeNothingOver) {
  const HBITMAP bitmap = SmallMono();
  const HBITMAP stale = SmallMono();
  ASSERT_TRUE(DeleteObject(stale));
  struct Case {
    const char* name;
    PICTDESC desc;
  } cases[] = {
      {"wrong size",
       [&] {
         PICTDESC d = BitmapDesc(bitmap);
         d.cbSizeofstruct = 4;
         return d;
       }()},
      {"icon type",
       [&] {
         PICTDESC d = BitmapDesc(bitmap);
         d.picType = 3;
         return d;
       }()},
      {"palette",
       [&] {
         PICTDESC d = BitmapDesc(bitmap);
         // Any non-null palette handle makes the description invalid.
         d.bmp.hpal = reinterpret_cast<HPALETTE>(0x40);
         return d;
       }()},
      {"stale bitmap", BitmapDesc(stale)},
      {"pen for a bitmap", BitmapDesc(reinterpret_cast<HBITMAP>(GetStockObject(BLACK_PEN)))},
  };
  for (Case& c : cases) {
    // object starts non-null, so the check below proves that a failed call clears it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(OleCreatePictureIndirect(&c.desc, IID_IPictureDisp, TRUE, &object), com::E_INVALIDARG)
        << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
  }
  // An interface the picture lacks: the caller keeps the bitmap.
  PICTDESC desc = BitmapDesc(bitmap);
  void* object = nullptr;
  // object starts null here, so only the error code and the bitmap's survival are checked.
  EXPECT_EQ(OleCreatePictureIndirect(&desc, com::IID_IStream, TRUE, &object), com::E_NOINTERFACE);
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(PictureObject, TypeHandleAndSizeThroughBothInterfaces) {
  const HBITMAP bitmap = CreateBitmap(128, 64, 1, 1, nullptr);
  com::Ptr<IPictureDisp> picture = NewPicture(bitmap, TRUE);
  com::Ptr<IPicture> direct = picture.As<IPicture>();
  ASSERT_TRUE(direct);
  SHORT type = -5;
  OLE_HANDLE handle = 0;
  LONG width = 0;
  LONG height = 0;
  EXPECT_EQ(direct->get_Type(&type), com::S_OK);
  EXPECT_EQ(type, PICTYPE_BITMAP);
  EXPECT_EQ(direct->get_Handle(&handle), com::S_OK);
  EXPECT_EQ(handle, static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(bitmap)));
  EXPECT_EQ(direct->get_Width(&width), com::S_OK);
  EXPECT_EQ(direct->get_Height(&height), com::S_OK);
  EXPECT_EQ(width, 3387);  // 128 px at 96 per inch in 1/100 mm
  // The conversion is px × 2540 / 96 rounded to nearest: 128 px gives 3386.7, which becomes 3387,
  // and 64 px gives 1693.3, which becomes 1693.
  EXPECT_EQ(height, 1693);

  // Each dispatch property must have the fixed DISPID listed and must match the IPicture getters.
  // Coercing to VT_I4 lets one comparison cover properties of any integer type.
  struct Case {
    const char* name;
    com::DISPID id;
    LONG expected;
  } cases[] = {{"Handle", 0, static_cast<LONG>(handle)},
               {"hPal", 2, 0},
               {"Type", 3, PICTYPE_BITMAP},
               {"Width", 4, 3387},
               {"Height", 5, 1693}};
  for (const Case& c : cases) {
    // id starts at a value no property uses, so a call that leaves it untouched is caught.
    com::DISPID id = -7;
    EXPECT_EQ(com::GetDispId(picture.Get(), c.name, &id), com::S_OK) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    Variant value;
    ASSERT_EQ(com::InvokeById(picture.Get(), c.id, com::DISPATCH_PROPERTYGET, {}, value.Put()),
              com::S_OK)
        << c.name;
    Variant wide;
    ASSERT_EQ(com::VariantChangeType(wide.Raw(), value.Raw(), 0, com::VT_I4), com::S_OK);
    EXPECT_EQ(wide.Get().lVal, c.expected) << c.name;
  }
}

TEST(PictureObject, PersistedFormIsHeaderThenBmpFile) {
  com::Ptr<IPictureDisp> picture = NewPicture(SmallMono(), TRUE);
  const std::vector<std::uint8_t> bytes = Persist(picture.Get());
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(bytes[0], 0x6C);
  EXPECT_EQ(bytes[1], 0x74);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x00);
  // Bytes 4 to 7 are a little-endian count of everything after the 8-byte header, that is the
  // length of the BMP file.
  const std::uint32_t count = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24);
  EXPECT_EQ(count, bytes.size() - 8);
  EXPECT_EQ(bytes[8], 'B');
  EXPECT_EQ(bytes[9], 'M');

  // Reading the bytes back gives the 10 × 3 mono bitmap with black exactly where SmallMono put it.
  const BitmapResult read = ReadPictureStream(bytes);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.bitmap->Width(), 10);
  EXPECT_EQ(read.bitmap->Height(), 3);
  EXPECT_TRUE(read.bitmap->IsMono());
  EXPECT_TRUE(read.bitmap->IsBlack(0, 0));
  EXPECT_TRUE(read.bitmap->IsBlack(9, 2));
  EXPECT_FALSE(read.bitmap->IsBlack(1, 0));

  // An uninitialised picture loads the form and owns what it made of it.
  com::Ptr<com::IPersistStream> loaded;
  // A null description gives a picture with nothing in it, which IPersistStream::Load can fill.
  ASSERT_EQ(OleCreatePictureIndirect(nullptr, com::IID_IPersistStream, FALSE, loaded.PutVoid()),
            com::S_OK);
  com::Ptr<com::MemoryStream> stream = com::MemoryStream::Create(bytes);
  ASSERT_EQ(loaded->Load(stream.Get()), com::S_OK);
  // Saving the loaded picture reproduces the original bytes exactly.
  EXPECT_EQ(Persist(loaded.Get()), bytes);
  SHORT type = 0;
  EXPECT_EQ(loaded.As<IPicture>()->get_Type(&type), com::S_OK);
  EXPECT_EQ(type, PICTYPE_BITMAP);
}

TEST(PictureObject, PicturesWithoutPixelsSaveNoBitmap) {
  // An empty picture saves the header alone, which reads as no bitmap.
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_NONE;
  com::Ptr<IPictureDisp> empty;
  ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, empty.PutVoid()), com::S_OK);
  const std::vector<std::uint8_t> bytes = Persist(empty.Get());
  // The count field is 0, since no BMP file follows the header.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x6C, 0x74, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ReadPictureStream(bytes));

  // A borrowed bitmap that its creator deleted: the save fails, nothing is
  // written.
  const HBITMAP bitmap = SmallMono();
  com::Ptr<IPictureDisp> orphan = NewPicture(bitmap, FALSE);
  ASSERT_TRUE(DeleteObject(bitmap));
  com::Ptr<com::MemoryStream> stream = com::MemoryStream::Create();
  // The save fails with E_FAIL before writing anything, so the stream stays empty.
  EXPECT_EQ(orphan.As<com::IPersistStream>()->Save(stream.Get(), TRUE), com::E_FAIL);
  EXPECT_TRUE(stream->Bytes().empty());
}

TEST(PictureStream, DamagedFormsAreRefusedWithAReason) {
  std::optional<Bitmap> bitmap = Bitmap::Create(3, 2, 24);
  const std::vector<std::uint8_t> good = WritePictureStream(&*bitmap);
  // withCount copies good and replaces only the count field at bytes 4 to 7.
  auto withCount = [&](std::uint32_t count) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + 4, &count, 4);
    return bytes;
  };
  std::vector<std::uint8_t> damagedBmp = good;
  damagedBmp[8 + 10] = 0xFF;  // the bits' offset points far past the end
  std::vector<std::uint8_t> trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3});

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool reads;
  } cases[] = {
      {"whole", good, true},
      {"trailing bytes after the counted ones", trailing, true},
      {"nothing", {}, false},
      {"half a header", {0x6C, 0x74, 0, 0}, false},
      {"count past the end", withCount(static_cast<std::uint32_t>(good.size())), false},
      {"count of 4 GiB", withCount(0xFFFFFFFF), false},
      {"count cuts the file", withCount(20), false},
      {"damaged file", damagedBmp, false},
  };
  // Bytes past the counted ones are ignored. A count larger than what follows, including
  // 0xFFFFFFFF, is refused, as is a count of 20 that cuts the BMP short. Every refusal gives an
  // error mentioning "picture stream".
  for (const Case& c : cases) {
    const BitmapResult read = ReadPictureStream(c.bytes);
    EXPECT_EQ(static_cast<bool>(read), c.reads) << c.name << ": " << read.error;
    if (!c.reads) {
      EXPECT_NE(read.error.find("picture stream"), std::string::npos) << c.name;
    }
  }
}

TEST(FontObject, PropertiesAreStoredAndReadBack) {
  std::u16string name = u"MS Sans Serif";
  // cySize holds 80000, which reads back as size 8, so the size is scaled by 10000. The charset
  // value 1 reads back unchanged.
  FONTDESC desc{sizeof(FONTDESC), name.data(), {80000}, FW_NORMAL, 1, FALSE, FALSE, FALSE};
  com::Ptr<IFontDisp> font;
  ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.PutVoid()), com::S_OK);

  auto get = [&](com::DISPID id) {
    Variant value;
    EXPECT_EQ(com::InvokeById(font.Get(), id, com::DISPATCH_PROPERTYGET, {}, value.Put()),
              com::S_OK);
    return value;
  };
  EXPECT_EQ(com::Utf8FromBstr(get(DISPID_FONT_NAME).Get().bstrVal), "MS Sans Serif");
  EXPECT_EQ(get(DISPID_FONT_SIZE).Get().lVal, 8);
  EXPECT_EQ(get(DISPID_FONT_BOLD).Get().boolVal, com::VARIANT_FALSE);
  EXPECT_EQ(get(DISPID_FONT_CHARSET).Get().iVal, 1);

  auto put = [&](com::DISPID id, const Variant& value) {
    return com::InvokeById(font.Get(), id, com::DISPATCH_PROPERTYPUT, {value});
  };
  EXPECT_EQ(put(DISPID_FONT_NAME, Variant("Arial")), com::S_OK);
  EXPECT_EQ(put(DISPID_FONT_SIZE, Variant(LONG{12})), com::S_OK);
  // Setting Bold reads back as weight FW_BOLD, so Bold and Weight are kept as one stored value.
  EXPECT_EQ(put(DISPID_FONT_BOLD, Variant(com::VARIANT_TRUE)), com::S_OK);
  EXPECT_EQ(put(DISPID_FONT_UNDER, Variant(com::VARIANT_TRUE)), com::S_OK);
  EXPECT_EQ(com::Utf8FromBstr(get(DISPID_FONT_NAME).Get().bstrVal), "Arial");
  EXPECT_EQ(get(DISPID_FONT_SIZE).Get().lVal, 12);
  EXPECT_EQ(get(DISPID_FONT_WEIGHT).Get().iVal, FW_BOLD);
  EXPECT_EQ(get(DISPID_FONT_UNDER).Get().boolVal, com::VARIANT_TRUE);
  EXPECT_EQ(get(DISPID_FONT_ITALIC).Get().boolVal, com::VARIANT_FALSE);

  // A weight of 1200 and a negative size are refused with E_INVALIDARG, and the stored weight is
  // left as it was.
  EXPECT_EQ(put(DISPID_FONT_WEIGHT, Variant(SHORT{1200})), com::E_INVALIDARG);
  EXPECT_EQ(put(DISPID_FONT_SIZE, Variant(LONG{-1})), com::E_INVALIDARG);
  EXPECT_EQ(get(DISPID_FONT_WEIGHT).Get().iVal, FW_BOLD);

  // A description without a name is refused.
  desc.lpstrName = nullptr;
  com::Ptr<IFontDisp> none;
  EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, none.PutVoid()), com::E_INVALIDARG);
}

}  // namespace
