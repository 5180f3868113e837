/*
 * Checks the chunk writer and reader against hand-written bytes and against each other, in memory
 * and through a file. A chunk starts with a 12-byte head of tag, size and one more word, and the
 * size counts the head itself. The writer takes the offset from BeginChunk, writes the body and
 * hands the offset back to EndChunk, which fills in the size. The reader goes through ReadHead,
 * Enter, the body and Leave, and between Enter and Leave nothing past the chunk's end can be read.
 */
#include "twChunkReader.h"
#include "twChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Closes the file also when a failed ASSERT leaves the test early. A file from tmpfile is deleted
// once it is closed.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

TEST(ChunkIo, WriterStoresEveryTypeLittleEndian)
{
  twChunkWriter out;
  out.U8(0xAB);
  out.U16(0x1234);
  out.U32(0x1234ABCD);
  out.I32(-2);
  const int32_t many[2] = {-2, 0x01020304};
  out.I32Array(many, 2);
  out.F32(1.0f);
  out.F64(-2.0);
  out.Utf16Text(L"A\U0001F600");  // one BMP unit, one surrogate pair
  // The array is stored without a count, while the text starts with one. That count is in UTF-16
  // units, so A plus a surrogate pair gives 3, and U+1F600 is stored as D83D DE00.
  const Bytes expected = {0xAB, 0x34, 0x12, 0xCD, 0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0x00, 0x00,
                          0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0, 3, 0, 0, 0, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_TRUE(out.Ok());
  EXPECT_EQ(out.Buffer(), expected);
}

TEST(ChunkIo, ChunkSizesArePatchedAfterTheBodyAlsoWhenNested)
{
  twChunkWriter out;
  const uint64_t outer = out.BeginChunk(0x77, 1);
  const uint64_t inner = out.BeginChunk(0x78);
  out.U32(5);
  // Chunks end in the reverse order of their start. The inner size is 12 + 4 = 16, and the outer
  // one is 12 + 16 + 2 = 30.
  EXPECT_TRUE(out.EndChunk(inner));
  out.U16(9);
  EXPECT_TRUE(out.EndChunk(outer));
  const Bytes expected = {0x77, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0, 0x78, 0, 0, 0, 16,
                          0,    0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 9,    0};
  EXPECT_EQ(out.Buffer(), expected);
}

TEST(ChunkIo, FileWriterPatchesAndReturnsToTheEnd)
{
  File file(std::tmpfile());
  ASSERT_TRUE(file);
  twChunkWriter out(file.get());
  // Puts the chunk at offset 4, so its size field lies at offset 8 and a patch that ignored the
  // chunk's start would miss it.
  out.U32(0xDEADBEEF);
  const uint64_t start = out.BeginChunk(0x10);
  out.U32(7);
  ASSERT_TRUE(out.EndChunk(start));
  out.U8(0x55);
  // 4 for the leading word, 12 for the head, 4 for the body and 1 for the tail. Had EndChunk left
  // the file at the patched size, the last byte would have landed inside the chunk.
  ASSERT_EQ(out.Position(), 21u);

  // C requires a repositioning or a flush between writing a stream and reading it.
  std::rewind(file.get());
  twChunkReader in(file.get());
  uint32_t magic = 0;
  twChunkHead head;
  uint32_t body = 0;
  uint8_t tail = 0;
  ASSERT_TRUE(in.U32(magic));
  ASSERT_EQ(in.ReadHead(head), twChunkReader::Head::Ok);
  EXPECT_EQ(head.size, 16u);
  ASSERT_TRUE(in.Enter(head));
  EXPECT_TRUE(in.U32(body));
  EXPECT_TRUE(in.Leave());
  EXPECT_TRUE(in.U8(tail));
  EXPECT_EQ(body, 7u);
  EXPECT_EQ(tail, 0x55);
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ChunkIo, ReaderRoundTripsWhatTheWriterWrote)
{
  twChunkWriter out;
  out.U8(200);
  out.U16(60000);
  out.I32(-123456);
  out.F32(-0.5f);
  out.F64(3.25);
  out.Utf16Text(L"na\u00efve \U0001F600");
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  uint8_t a = 0;
  uint16_t b = 0;
  int32_t c = 0;
  float d = 0;
  double e = 0;
  std::wstring text;
  // The && chain reads the values in the order they were written and stops at the first failure.
  ASSERT_TRUE(in.U8(a) && in.U16(b) && in.I32(c) && in.F32(d) && in.F64(e) && in.Utf16Text(text));
  EXPECT_EQ(a, 200);
  EXPECT_EQ(b, 60000);
  EXPECT_EQ(c, -123456);
  // -0.5 and 3.25 are exact in binary, so plain equality is enough.
  EXPECT_EQ(d, -0.5f);
  EXPECT_EQ(e, 3.25);
  EXPECT_EQ(text, L"na\u00efve \U0001F600");
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ChunkIo, ReadsStopAtTheChunkEndWithoutMoving)
{
  twChunkWriter out;
  const uint64_t start = out.BeginChunk(0x20);
  out.U16(1);
  out.EndChunk(start);
  out.U32(0xFFFFFFFF);  // the next chunk's bytes must stay out of reach
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  twChunkHead head;
  ASSERT_EQ(in.ReadHead(head), twChunkReader::Head::Ok);
  ASSERT_TRUE(in.Enter(head));
  uint32_t word = 0;
  EXPECT_FALSE(in.U32(word));
  // Still just behind the 12-byte head. The chunk ends at 14, so Skip(3) and Seek(15) would both
  // land one byte past it.
  EXPECT_EQ(in.Position(), 12u);
  EXPECT_FALSE(in.Skip(3));
  EXPECT_FALSE(in.Seek(15));
  uint16_t half = 0;
  EXPECT_TRUE(in.U16(half));
  EXPECT_EQ(half, 1);
  EXPECT_TRUE(in.Leave());
  EXPECT_TRUE(in.U32(word));
}

TEST(ChunkIo, HeadsAreClassified)
{
  // Too few bytes for a tag, or tag 1, mean End, and the size after tag 1 is not judged. Any other
  // tag needs a whole head and a size from 12 up to the bytes available.
  struct Case {
    const char* name;
    Bytes bytes;
    twChunkReader::Head expected;
  };
  const Case cases[] = {
      {"no bytes", {}, twChunkReader::Head::End},
      {"part of a tag", {5, 0}, twChunkReader::Head::End},
      {"end tag", {1, 0, 0, 0, 99, 0, 0, 0, 0, 0, 0, 0}, twChunkReader::Head::End},
      {"tag only", {5, 0, 0, 0}, twChunkReader::Head::Bad},
      {"size below a head", {5, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0}, twChunkReader::Head::Bad},
      {"size zero", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, twChunkReader::Head::Bad},
      {"size past the data", {5, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0}, twChunkReader::Head::Bad},
      {"huge size", {5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, twChunkReader::Head::Bad},
      {"bare head", {5, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}, twChunkReader::Head::Ok},
  };
  for (const Case& c : cases) {
    // An empty vector may hand over a null pointer here, together with size 0.
    twChunkReader in(c.bytes.data(), c.bytes.size());
    twChunkHead head;
    EXPECT_EQ(in.ReadHead(head), c.expected) << c.name;
  }
}

TEST(ChunkIo, InnerChunkMayNotReachPastItsParent)
{
  twChunkWriter out;
  const uint64_t outer = out.BeginChunk(0x30);
  const uint64_t inner = out.BeginChunk(0x31);
  out.EndChunk(inner);
  out.EndChunk(outer);
  out.U32(0);
  Bytes bytes = out.Buffer();
  // The inner head starts at 12 and its size field at 16. With size 16 the chunk would end at 28,
  // which is inside the data but past the parent's end at 24, so only the parent's limit can
  // refuse it.
  bytes[16] = 16;  // the inner chunk claims the word after its parent
  twChunkReader in(bytes.data(), bytes.size());
  twChunkHead parent, child;
  ASSERT_EQ(in.ReadHead(parent), twChunkReader::Head::Ok);
  ASSERT_TRUE(in.Enter(parent));
  EXPECT_EQ(in.ReadHead(child), twChunkReader::Head::Bad);
  EXPECT_FALSE(in.Enter(child));
}

TEST(ChunkIo, HugeCountsAreRefusedBeforeAnyAllocation)
{
  twChunkWriter out;
  out.U32(0x7FFFFFFF);  // text units
  out.U32(0x41);
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  std::wstring text;
  EXPECT_FALSE(in.Utf16Text(text));
  EXPECT_TRUE(text.empty());
  // The refused text used up its count word, so 4 bytes are left: one 4-byte item fits and two do
  // not.
  EXPECT_TRUE(in.Fits(1, 4));
  EXPECT_FALSE(in.Fits(2, 4));
  // 2^62 * 16 is 2^66, which is 0 in 64 bits and would appear to fit.
  EXPECT_FALSE(in.Fits(uint64_t(1) << 62, 16));  // count * size would wrap

  // A new reader starts at the count again, which here stands for bytes.
  twChunkReader utf8(out.Buffer().data(), out.Buffer().size());
  EXPECT_FALSE(utf8.Utf8Text(text));
}

TEST(ChunkIo, EightBitTextIsUtf8)
{
  twChunkWriter out;
  // The literal is split because a hex escape takes every hex digit that follows, and e is one.
  // Five characters make 7 bytes.
  const char name[] = "Gr\xC3\xBC\xC3\x9F" "e";
  out.U32(static_cast<uint32_t>(std::strlen(name)));
  out.Bytes(name, std::strlen(name));
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  std::wstring text;
  ASSERT_TRUE(in.Utf8Text(text));
  EXPECT_EQ(text, L"Gr\u00fc\u00dfe");
}

}  // namespace
