/*
 * An IStream held entirely in memory: a growable byte buffer plus a current position, both limited
 * to 2^31 bytes. Read copies from the position and stops at the end of the data. Write grows the
 * buffer when it passes the end. Seek can move the position past the end of the data, where Read
 * returns nothing and the next Write grows the buffer up to that point. Commit and Revert do
 * nothing, and region locks and Clone are refused.
 */
#include "platform/com/Stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace com {
namespace {

// A memory stream holds at most this much; larger sizes are refused rather
// than attempted.
constexpr ULONGLONG kMaxSize = 1ull << 31;

}  // namespace

HRESULT MemoryStream::Read(void* data, ULONG size, ULONG* read) {
  if (read != nullptr) *read = 0;
  if (data == nullptr && size > 0) return STG_E_INVALIDPOINTER;
  // Reading at or past the end gives count 0 with S_OK. For example, with 10 bytes, position 8 and
  // size 5, the call reads 2 bytes.
  const ULONGLONG available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
  const auto count = static_cast<ULONG>(std::min<ULONGLONG>(size, available));
  if (count > 0) std::memcpy(data, m_bytes.data() + m_position, count);
  m_position += count;
  if (read != nullptr) *read = count;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* data, ULONG size, ULONG* written) {
  if (written != nullptr) *written = 0;
  if (data == nullptr && size > 0) return STG_E_INVALIDPOINTER;
  // Seek, Write and every read keep m_position at no more than 2^31, and size fits in 32 bits, so
  // this sum cannot wrap.
  const ULONGLONG end = m_position + size;
  if (end > kMaxSize) return STG_E_MEDIUMFULL;
  try {
    // The buffer only grows when the write passes the end. A write inside the data overwrites in
    // place and never shrinks the buffer.
    if (end > m_bytes.size()) m_bytes.resize(end);
  } catch (const std::bad_alloc&) {
    return STG_E_MEDIUMFULL;
  }
  if (size > 0) std::memcpy(m_bytes.data() + m_position, data, size);
  m_position = end;
  if (written != nullptr) *written = size;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  LONGLONG base = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      break;
    case STREAM_SEEK_CUR:
      base = static_cast<LONGLONG>(m_position);
      break;
    case STREAM_SEEK_END:
      base = static_cast<LONGLONG>(m_bytes.size());
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  // Both terms are at most 2^31 away from zero when the target is valid;
  // check before adding so that no sum overflows.
  if (move.QuadPart < -base || move.QuadPart > static_cast<LONGLONG>(kMaxSize) - base) {
    return STG_E_INVALIDFUNCTION;
  }
  m_position = static_cast<ULONGLONG>(base + move.QuadPart);
  if (position != nullptr) position->QuadPart = m_position;
  return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
  if (size.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
  try {
    // The size may drop below the position. The position stays where it is, so later reads return
    // 0 bytes until a Seek.
    m_bytes.resize(size.QuadPart);
  } catch (const std::bad_alloc&) {
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                             ULARGE_INTEGER* written) {
  if (target == nullptr) return STG_E_INVALIDPOINTER;
  const ULONGLONG available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
  const auto count = static_cast<ULONG>(std::min<ULONGLONG>(size.QuadPart, available));
  ULONG done = 0;
  // Everything available up to `size` goes out in a single Write. `read` reports count, `written`
  // reports what the target accepted, and the target's result is returned.
  const HRESULT hr = target->Write(m_bytes.data() + m_position, count, &done);
  m_position += count;
  if (read != nullptr) read->QuadPart = count;
  if (written != nullptr) written->QuadPart = done;
  return hr;
}

HRESULT MemoryStream::Commit(DWORD) {
  return S_OK;
}
HRESULT MemoryStream::Revert() {
  return S_OK;
}

HRESULT MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}
HRESULT MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
  if (stat == nullptr) return STG_E_INVALIDPOINTER;
  *stat = STATSTG{};
  // Only the type and size are filled in; every other field stays zeroed.
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = m_bytes.size();
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream** copy) {
  if (copy != nullptr) *copy = nullptr;
  return E_NOTIMPL;
}

HRESULT CreateMemoryStream(IStream** stream) {
  if (stream == nullptr) return E_POINTER;
  *stream = MemoryStream::Create().Detach();
  return S_OK;
}

}  // namespace com
