#pragma once
// Byte streams and objects that save themselves into one: a picture object
// saves its persisted form into a memory stream, which its reader then
// reads past the header.

#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/Object.h"
#include "platform/com/Unknown.h"

namespace com {

using ::LARGE_INTEGER;
using ::ULARGE_INTEGER;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_NONAME = 1;

struct STATSTG {
  LPOLESTR pwcsName;  // always null: memory streams have no name
  DWORD type;
  ULARGE_INTEGER cbSize;
};

struct ISequentialStream : IUnknown {
  static constexpr IID kIid = MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  using Base = IUnknown;

  // Reads up to `size` bytes; fewer (S_OK, *read telling how many) at the end.
  virtual HRESULT Read(void* data, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
  static constexpr IID kIid = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
  using Base = ISequentialStream;

  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                         ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;
};

struct IPersist : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistStream : IPersist {
  static constexpr IID kIid = MakeGuid("{00000109-0000-0000-C000-000000000046}");
  using Base = IPersist;

  // S_OK when changed since the last save, S_FALSE when not.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};

inline constexpr IID IID_IStream = IStream::kIid;
inline constexpr IID IID_IPersistStream = IPersistStream::kIid;

// A growable stream in memory. Seeking past the end is allowed; a write
// there fills the gap with zeros. Locking regions is not offered
// (STG_E_INVALIDFUNCTION), nor cloning (E_NOTIMPL).
class MemoryStream final : public Object<MemoryStream, IStream> {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

  HRESULT Read(void* data, ULONG size, ULONG* read) override;
  HRESULT Write(const void* data, ULONG size, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                 ULARGE_INTEGER* written) override;
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
  HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** copy) override;

  // Everything written so far, whatever the position.
  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
  ULONGLONG m_position = 0;
};

// A new empty memory stream.
HRESULT CreateMemoryStream(IStream** stream);

}  // namespace com
