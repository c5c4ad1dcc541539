/*
 * Tests the memory stream: reading back from a sought position, short reads at the end, seeking
 * before the start or beyond the limits, zero fill after a gap, size limits and copying into
 * another stream.
 */
#include <gtest/gtest.h>

#include "platform/com/Stream.h"

namespace com {
namespace {

LARGE_INTEGER Offset(LONGLONG value) {
  return LARGE_INTEGER{value};
}

// The way the display server reads a saved picture: write, go back, skip
// the 8-byte header, read the rest.
TEST(MemoryStream, ReadsBackWhatWasWrittenFromAnyPosition) {
  Ptr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.Put()), S_OK);
  const BYTE saved[] = {0x6C, 0x74, 0, 0, 2, 0, 0, 0, 'B', 'M'};
  ULONG written = 0;
  ASSERT_EQ(stream->Write(saved, sizeof saved, &written), S_OK);
  EXPECT_EQ(written, sizeof saved);

  ULARGE_INTEGER position{};
  // Seeks past the first 8 of the 10 written bytes.
  ASSERT_EQ(stream->Seek(Offset(8), STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 8u);
  BYTE rest[16] = {};
  ULONG read = 0;
  ASSERT_EQ(stream->Read(rest, sizeof rest, &read), S_OK);
  // A 16-byte read from position 8 returns only the 2 bytes that remain.
  EXPECT_EQ(read, 2u) << "a read at the end gives what is there";
  EXPECT_EQ(rest[0], 'B');
  EXPECT_EQ(rest[1], 'M');

  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, sizeof saved);
}

TEST(MemoryStream, SeekingPastTheEndThenWritingFillsWithZeros) {
  auto stream = MemoryStream::Create();
  // On an empty stream, 1 before the end is before the start.
  ASSERT_EQ(stream->Seek(Offset(-1), STREAM_SEEK_END, nullptr), STG_E_INVALIDFUNCTION)
      << "before the start";
  // Seeking 3 past the end of an empty stream and then writing one byte fills positions 0 to 2
  // with zeros.
  ASSERT_EQ(stream->Seek(Offset(3), STREAM_SEEK_CUR, nullptr), S_OK);
  const BYTE one = 7;
  ASSERT_EQ(stream->Write(&one, 1, nullptr), S_OK);
  EXPECT_EQ(stream->Bytes(), (std::vector<BYTE>{0, 0, 0, 7}));
  // An offset of 2^62 from position 4 is refused instead of being taken.
  EXPECT_EQ(stream->Seek(Offset(LONGLONG{1} << 62), STREAM_SEEK_CUR, nullptr),
            STG_E_INVALIDFUNCTION);
  // A size of 2^40 bytes is refused as too large.
  EXPECT_EQ(stream->SetSize(ULARGE_INTEGER{1ull << 40}), STG_E_MEDIUMFULL);
}

TEST(MemoryStream, CopiesToAnotherStream) {
  auto source = MemoryStream::Create(std::vector<BYTE>{1, 2, 3, 4});
  auto target = MemoryStream::Create();
  ASSERT_EQ(source->Seek(Offset(1), STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER read{};
  ULARGE_INTEGER written{};
  // Copying starts at position 1, and the limit of 10 is capped at the 3 bytes left.
  ASSERT_EQ(source->CopyTo(target.Get(), ULARGE_INTEGER{10}, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 3u);
  EXPECT_EQ(written.QuadPart, 3u);
  EXPECT_EQ(target->Bytes(), (std::vector<BYTE>{2, 3, 4}));
}

}  // namespace
}  // namespace com
