/*
 * Implements the picture component object around one bitmap handle, reached through IPicture, its
 * IPictureDisp dispatch table and IPersistStream. Each accessor reads the type, handle and
 * ownership flag under one mutex, and Load replaces all three together once a stream has been
 * decoded. Save and GetSizeMax encode through WritePictureStream, and Load decodes through
 * ReadPictureStream. OleCreatePictureIndirect validates a PICTDESC, builds the object and passes
 * ownership of the bitmap once the requested interface was obtained.
 */
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PictureStream.h"

namespace gdi {
namespace {

constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;

// Converts pixels at 96 per inch into hundredths of a millimetre, rounding to nearest, with the
// product in 64 bits: 100 pixels gives (254000 + 48) / 96 = 2646.
LONG Himetric(LONG pixels) {
  return static_cast<LONG>(
      (static_cast<std::int64_t>(pixels) * kHimetricPerInch + kPixelsPerInch / 2) / kPixelsPerInch);
}

// Dispatch ids of IPictureDisp.
enum PictureDispid : com::DISPID {
  kDispidHandle = 0,
  kDispidHPal = 2,
  kDispidType = 3,
  kDispidWidth = 4,
  kDispidHeight = 5,
};

class Picture final
    : public com::Object<Picture, com::DispatchImpl<Picture>, IPicture, com::IPersistStream> {
 public:
  Picture(SHORT type, HBITMAP bitmap) : m_type(type), m_bitmap(bitmap) {}

  ~Picture() override { Free(); }

  static const com::InterfaceDesc& Interface() {
    // Built once on first use. Each entry maps a dispatch id to a getter that returns automation
    // types, and only getters are listed.
    static const com::InterfaceDesc desc{
        IID_IPictureDisp,
        "IPictureDisp",
        "Picture object",
        com::InterfaceKind::kDispinterface,
        com::kInterfaceDispatchable,
        {
            com::PropGet<&Picture::DispHandle>(kDispidHandle, "Handle"),
            com::PropGet<&Picture::DispHPal>(kDispidHPal, "hPal"),
            com::PropGet<&Picture::DispType>(kDispidType, "Type"),
            com::PropGet<&Picture::DispWidth>(kDispidWidth, "Width"),
            com::PropGet<&Picture::DispHeight>(kDispidHeight, "Height"),
        }};
    return desc;
  }

  void TakeOwnership() { m_owned = true; }

  // --- IPicture ---
  HRESULT get_Handle(OLE_HANDLE* handle) override {
    if (handle == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *handle = static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(m_bitmap));
    return com::S_OK;
  }
  HRESULT get_hPal(OLE_HANDLE* palette) override {
    if (palette == nullptr) return com::E_POINTER;
    *palette = 0;
    return com::S_OK;
  }
  HRESULT get_Type(SHORT* type) override {
    if (type == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *type = m_type;
    return com::S_OK;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override { return Size(width, true); }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override { return Size(height, false); }

  // --- IPictureDisp: the same values as automation types ---
  HRESULT DispHandle(LONG* handle) {
    // The value is narrowed from OLE_HANDLE to the LONG that the automation table declares.
    OLE_HANDLE value = 0;
    const HRESULT hr = get_Handle(&value);
    if (handle != nullptr) *handle = static_cast<LONG>(value);
    return hr;
  }
  HRESULT DispHPal(LONG* palette) {
    if (palette == nullptr) return com::E_POINTER;
    *palette = 0;
    return com::S_OK;
  }
  HRESULT DispType(SHORT* type) { return get_Type(type); }
  HRESULT DispWidth(LONG* width) { return get_Width(width); }
  HRESULT DispHeight(LONG* height) { return get_Height(height); }

  // --- IPersistStream ---
  HRESULT GetClassID(com::CLSID* clsid) override {
    if (clsid == nullptr) return com::E_POINTER;
    *clsid = CLSID_StdPicture;
    return com::S_OK;
  }
  HRESULT IsDirty() override { return com::S_FALSE; }

  // Reads a persisted form; the picture then owns a new bitmap of its own.
  HRESULT Load(com::IStream* stream) override {
    if (stream == nullptr) return com::E_POINTER;
    std::vector<std::uint8_t> bytes;
    BYTE header[kPictureStreamHeaderSize];
    if (!ReadAll(stream, header, sizeof header)) {
      return com::Fail(com::E_FAIL, "picture stream ends inside its header");
    }
    bytes.assign(header, header + sizeof header);
    // The little-endian byte count stored after the 4-byte magic. The header stays in bytes so
    // that ReadPictureStream sees the whole persisted form.
    const std::uint32_t count = static_cast<std::uint32_t>(header[4]) |
                                (static_cast<std::uint32_t>(header[5]) << 8) |
                                (static_cast<std::uint32_t>(header[6]) << 16) |
                                (static_cast<std::uint32_t>(header[7]) << 24);
    // Read in slices so that a count no stream backs never allocates at once.
    constexpr ULONG kSlice = 64 * 1024;
    // A count of 150000 is read as 65536, 65536 and 18928 bytes. A count of 0 reads nothing, and
    // ReadPictureStream then refuses the empty picture.
    for (std::uint32_t left = count; left > 0;) {
      const ULONG want = left < kSlice ? left : kSlice;
      const std::size_t at = bytes.size();
      bytes.resize(at + want);
      if (!ReadAll(stream, bytes.data() + at, want)) {
        return com::Fail(com::E_FAIL, "picture stream ends before its " + std::to_string(count) +
                                          " announced bytes");
      }
      left -= want;
    }
    // Decoding finishes before the lock is taken, so a failed Load leaves the old bitmap, type and
    // ownership untouched.
    BitmapResult read = ReadPictureStream(bytes);
    if (!read) return com::Fail(com::E_FAIL, read.error);
    const HBITMAP loaded = CreateBitmapHandle(std::move(*read.bitmap));
    if (loaded == nullptr) return com::E_OUTOFMEMORY;
    std::lock_guard lock(m_mutex);
    // The new handle was created here, so the picture owns it whatever the old handle's ownership
    // was.
    FreeLocked();
    m_bitmap = loaded;
    m_owned = true;
    m_type = PICTYPE_BITMAP;
    return com::S_OK;
  }

  HRESULT Save(com::IStream* stream, BOOL /*clearDirty*/) override {
    if (stream == nullptr) return com::E_POINTER;
    std::vector<std::uint8_t> bytes;
    {
      std::lock_guard lock(m_mutex);
      if (m_type == PICTYPE_UNINITIALIZED) {
        return com::Fail(com::E_FAIL, "the picture was never given any content");
      }
      const Bitmap* pixels = nullptr;
      // A PICTYPE_NONE picture leaves pixels null and is saved as the 8-byte header with count 0.
      if (m_type == PICTYPE_BITMAP) {
        pixels = BitmapOf(m_bitmap);
        if (pixels == nullptr) {
          return com::Fail(com::E_FAIL, "the picture's bitmap has been deleted");
        }
      }
      bytes = WritePictureStream(pixels);
    }
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (com::FAILED(hr)) return hr;
    // A write that succeeds but takes fewer bytes than offered is reported as a full medium.
    return written == bytes.size() ? com::S_OK : com::STG_E_MEDIUMFULL;
  }

  HRESULT GetSizeMax(com::ULARGE_INTEGER* size) override {
    if (size == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    const Bitmap* pixels = m_type == PICTYPE_BITMAP ? BitmapOf(m_bitmap) : nullptr;
    // The size is measured by encoding the stream the same way Save does.
    size->QuadPart = WritePictureStream(pixels).size();
    return com::S_OK;
  }

 private:
  static bool ReadAll(com::IStream* stream, BYTE* data, ULONG size) {
    ULONG read = 0;
    // A short read counts as failure, just like a failed one.
    return com::SUCCEEDED(stream->Read(data, size, &read)) && read == size;
  }

  HRESULT Size(LONG* out, bool width) {
    if (out == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    // Width and height are 0 for an empty or uninitialised picture, and when the handle no longer
    // names a bitmap.
    const Bitmap* pixels = m_type == PICTYPE_BITMAP ? BitmapOf(m_bitmap) : nullptr;
    *out = pixels == nullptr ? 0 : Himetric(width ? pixels->Width() : pixels->Height());
    return com::S_OK;
  }

  void Free() {
    std::lock_guard lock(m_mutex);
    FreeLocked();
  }
  // The one place an owned bitmap is deleted.
  void FreeLocked() {
    // Clearing the handle and the flag makes repeated calls harmless, so one handle is never
    // deleted twice.
    if (m_owned && m_bitmap != nullptr) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_owned = false;
  }

  std::mutex m_mutex;
  SHORT m_type;
  HBITMAP m_bitmap;
  bool m_owned = false;
};

}  // namespace

HRESULT OleCreatePictureIndirect(PICTDESC* desc, com::REFIID iid, BOOL own, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  SHORT type = PICTYPE_UNINITIALIZED;
  HBITMAP bitmap = nullptr;
  if (desc != nullptr) {
    if (desc->cbSizeofstruct != sizeof(PICTDESC)) return com::E_INVALIDARG;
    if (desc->picType == static_cast<UINT>(PICTYPE_BITMAP)) {
      if (GetObjectType(desc->bmp.hbitmap) != OBJ_BITMAP || desc->bmp.hpal != nullptr) {
        return com::E_INVALIDARG;
      }
      type = PICTYPE_BITMAP;
      bitmap = desc->bmp.hbitmap;
    } else if (desc->picType == static_cast<UINT>(PICTYPE_NONE)) {
      type = PICTYPE_NONE;
    } else {
      return com::E_INVALIDARG;
    }
  }
  com::Ptr<Picture> picture = Picture::Create(type, bitmap);
  const HRESULT hr = picture->QueryInterface(iid, object);
  // Ownership passes only with a picture the caller actually got.
  if (com::SUCCEEDED(hr) && own && bitmap != nullptr) picture->TakeOwnership();
  return hr;
}

}  // namespace gdi
