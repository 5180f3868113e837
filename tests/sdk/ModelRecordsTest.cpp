/*
 * Writes point sets to memory as chunked records and reads them back, checking both the exact
 * bytes and the restored objects. A chunk starts with a 12-byte head holding its tag and then its
 * size, and that size counts the head. A point-set record opens with such a chunk, whose body
 * holds the set's index at offset 12 and its element count at 16, and the chunks with its data
 * follow. The fixture builds sets and turns them into bytes; tests inspect, cut or patch those
 * bytes and hand them to a reader that fills a fresh set. The later tests require damaged input to
 * be refused and foreign tags to be left for another reader.
 */
#include "FakeKernel.h"
#include "twIndexedSetRecords.h"
#include "twObjectRecords.h"
#include "twPointSetImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using twTypeCode::kPointSets;
constexpr uint32_t kTagPositions = 0x10010;

// Copies the word out because offsets need not be multiples of four; one test reads at 46. The
// caller must make sure that four bytes exist at the offset.
uint32_t WordAt(const Bytes& b, size_t at)
{
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void PutWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Offsets of the chunks of a record, walked by their sizes from offset 0.
std::vector<size_t> ChunkOffsets(const Bytes& b)
{
  std::vector<size_t> offsets;
  // Each size leads to the next chunk, so this is for bytes the writer has just produced: a size
  // of 0 would keep the walk in place forever.
  for (size_t at = 0; at + 12 <= b.size(); at += WordAt(b, at + 4))
    offsets.push_back(at);
  return offsets;
}
// Returns the first chunk with the tag, or SIZE_MAX when there is none. Look offsets up before
// patching a record, since the walk relies on intact sizes.
size_t FindChunk(const Bytes& b, uint32_t tag)
{
  for (size_t at : ChunkOffsets(b))
    if (WordAt(b, at) == tag)
      return at;
  return SIZE_MAX;
}

// A user-chunk body of 10 bytes: the value, then six marker bytes.
std::vector<std::pair<int, int>> g_userReads;
// Four bytes of value plus six of text make a body that is not a multiple of four, so any padding
// would show up in the sizes.
void WriteTenBytes(twApp*, twChunkWriter& out, int, int, int value)
{
  out.I32(value);
  out.Bytes("abcdef", 6);
}
// Reads just the value and leaves the six marker bytes, so ReadUserChunks itself has to move on to
// the end of the chunk. Nothing is recorded when the value cannot be read.
void ReadTenBytes(twApp*, twChunkReader& in, int objectId, int key)
{
  int32_t value = 0;
  if (in.I32(value))
    g_userReads.emplace_back(objectId ^ key, value);
}

// Owns the kernel, the read context and the sets that a test creates. Sets are built with a
// pointer to the kernel's app, so the kernel has to outlive them.
class ModelRecordsTest : public ::testing::Test {
protected:
  // A new attribute's bytes are not initialised, so every pick is set: the
  // reader refuses picks of unknown kinds.
  static void SetPicks(twPointSetImpl& set, const ConstrainedPoint& first)
  {
    // Call this after the elements exist, because the loop fills only those present. Element 0
    // gets the given pick and the others a default one.
    set.CreateAttribute(32);
    const ConstrainedPoint none;
    for (int i = 0; i < set.GetNumElements(); ++i)
      set.SetAttr32Value(i, i == 0 ? &first : &none);
  }

  twPointSetImpl& NewSet()
  {
    // Each set has its own allocation, so references returned earlier stay valid when the vector
    // grows. Tests rely on this when they hold a source set and a read-back set together.
    sets_.push_back(std::make_unique<twPointSetImpl>(&kernel.app, kPointSets, kPointSets));
    sets_.back()->SetIndex(3);
    return *sets_.back();
  }
  // n points at (i, 2i, -i) with colours, 64-bit flags and normals.
  twPointSetImpl& FilledSet(int n)
  {
    twPointSetImpl& set = NewSet();
    set.CreateAttribute(27);
    set.CreateAttribute(58);
    set.CreateAttribute(33);
    set.CreateAttribute(6);
    for (int i = 0; i < n; ++i) {
      const int e = set.AddElement();
      const twVec3f p(float(i), 2.0f * i, -float(i));
      set.SetPointV(e, &p);
      // Even elements point along +z and odd ones along +y, so a shift by one element is noticed.
      const twVec3f normal(0.0f, i % 2 ? 1.0f : 0.0f, i % 2 ? 0.0f : 1.0f);
      set.SetNormal(e, &normal);
      TData32 colour;
      // The red channel carries the element's index, which lets a test see which element a colour
      // came from after renumbering.
      colour.rgba = {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), 255};
      set.SetColour(e, &colour);
      // Sets one bit from 32 to 62, so a value cut to 32 bits would read as zero and the sign bit
      // stays clear. Element 4, for example, gets bit 36.
      set.SetValueInt64(6, e, int64_t(1) << (32 + i % 31));
    }
    return set;
  }
  Bytes Record(twPointSetImpl& set)
  {
    twChunkWriter out;
    EXPECT_TRUE(twIndexedSetRecords::WritePointSetRecord(out, set, set.GetIndex()));
    return out.Buffer();
  }
  // Reads a record into a fresh set; false when the record is refused.
  bool ReadRecord(const Bytes& bytes, twPointSetImpl*& set)
  {
    twChunkReader in(bytes.data(), bytes.size());
    twIndexedSetRecords::PointSetRecordHead head;
    // The set is assigned before anything is read, so the caller can look at it even when the
    // record is refused. The body is read only if the head was accepted.
    set = &NewSet();
    return twIndexedSetRecords::ReadPointSetRecordHead(in, head) == twObjectRecords::Result::Handled &&
           twIndexedSetRecords::ReadPointSetBody(in, *set, head, context);
  }

  FakeKernel kernel;
  twModelReadContext context;

private:
  // Declared after the kernel and therefore destroyed before it.
  std::vector<std::unique_ptr<twPointSetImpl>> sets_;
};

TEST_F(ModelRecordsTest, EmptySceneIsHeaderBeginMarkerAndUnitChunk)
{
  twChunkWriter out;
  ASSERT_TRUE(twObjectRecords::WriteFileStart(out, 4));
  // All words are little-endian. The 8-byte file header holds the magic 0x1234ABCD and the version
  // 0x20000. Next come a bare chunk with tag 0x10 and size 12, and a chunk with tag 2 and size 16
  // whose one-word body is the 4 passed in, 36 bytes in all.
  const Bytes expected = {0xCD, 0xAB, 0x34, 0x12, 0x00, 0x00, 0x02, 0x00, 0x10, 0, 0, 0, 12, 0, 0, 0, 0, 0,
                          0,    0,    2,    0,    0,    0,    16,   0,    0,    0, 0, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(out.Buffer(), expected);
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  twObjectRecords::FileHeader header;
  ASSERT_TRUE(twObjectRecords::ReadFileHeader(in, header));
  EXPECT_TRUE(header.MagicOk());
  EXPECT_EQ(header.version, 0x20000u);
}

TEST_F(ModelRecordsTest, PointSetRoundTripsThroughMemory)
{
  twPointSetImpl& set = FilledSet(5);
  set.SetName(L"Scan \u00e9t\u00e9");
  set.SetDescription(L"left side");
  set.SetAnnotation(L"line one\nline two");
  set.SetLocked(true, false);
  set.SetVector(0, twVec3f(1.0f, 2.0f, 3.0f));
  float matrix[16];
  // Sixteen different values, so a transposed or shifted matrix cannot compare equal.
  for (int k = 0; k < 16; ++k)
    matrix[k] = float(k) * 0.5f;
  set.SetMatrix(0, matrix);
  float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  set.twAlignmentFieldAdaptor::SetTransform(placement);
  set.AddId(0x11000009);
  set.AddId(0x11000002);
  set.SetTolerance(0.25f);
  // Starts from an empty list, so that exactly one landmark is expected back.
  set.ClearLandmarks();
  set.AddLandmark(1.0, 2.0, 3.0, false);
  set.SetGridKind(2);
  set.SetGridColumns(4);
  set.SetGridRows(5);
  set.CreateAttribute(108 + 4);
  set.SetValueVec3f(108 + 4, 2, twVec3f(4.0f, 5.0f, 6.0f));
  set.SetProperty(41, 1000);

  twChunkWriter out;
  ASSERT_TRUE(twIndexedSetRecords::WritePointSetRecord(out, set, 3));
  // The user chunks follow the record in the same buffer and carry the id of set 3. They are read
  // below under the id of set 6, to show which of the two the callback receives.
  ASSERT_TRUE(twObjectRecords::WriteUserChunks(out, set, int(kPointSets | 3), &kernel.app, WriteTenBytes));

  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  twIndexedSetRecords::PointSetRecordHead head;
  ASSERT_EQ(twIndexedSetRecords::ReadPointSetRecordHead(in, head), twObjectRecords::Result::Handled);
  EXPECT_EQ(head.index, 3u);
  EXPECT_EQ(head.count, 5u);
  twPointSetImpl& back = NewSet();
  ASSERT_TRUE(twIndexedSetRecords::ReadPointSetBody(in, back, head, context));
  // The list is global and may still hold entries from another test.
  g_userReads.clear();
  ASSERT_TRUE(twObjectRecords::ReadUserChunks(in, int(kPointSets | 6), &kernel.app, ReadTenBytes));
  EXPECT_EQ(in.Remaining(), 0u);

  ASSERT_EQ(back.GetNumLiveElements(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(*back.GetPoint(i), *set.GetPoint(i)) << i;
    const twVec3f n = back.GetNormal(i, 0);
    const twVec3f expected = set.GetNormal(i, 0);
    // Normals are compared within 1e-3, while points, colours and flags must come back exactly.
    EXPECT_NEAR(n.x, expected.x, 1e-3f) << i;
    EXPECT_NEAR(n.y, expected.y, 1e-3f) << i;
    EXPECT_NEAR(n.z, expected.z, 1e-3f) << i;
    EXPECT_EQ(back.GetColour(i)->word, set.GetColour(i)->word) << i;
    EXPECT_EQ(back.GetValueInt64(6, i), set.GetValueInt64(6, i)) << i;
  }
  EXPECT_EQ(*back.GetValueVec3f(112, 2), twVec3f(4.0f, 5.0f, 6.0f));
  EXPECT_STREQ(back.GetName(), L"Scan \u00e9t\u00e9");
  EXPECT_STREQ(back.GetDescription(), L"left side");
  EXPECT_STREQ(back.GetAnnotation(), L"line one\nline two");
  EXPECT_TRUE(back.IsLocked());
  twVec3f v;
  back.GetVector(v, 0);
  EXPECT_EQ(v, twVec3f(1.0f, 2.0f, 3.0f));
  float m[16];
  back.GetMatrix(m, 0);
  EXPECT_EQ(0, std::memcmp(m, matrix, sizeof m));
  float p[16];
  back.twAlignmentFieldAdaptor::GetTransform(p);
  EXPECT_EQ(0, std::memcmp(p, placement, sizeof p));
  EXPECT_EQ(*back.GetIds(), (std::set<int>{0x11000002, 0x11000009}));
  EXPECT_EQ(back.GetTolerance(), 0.25f);
  ASSERT_EQ(back.GetNumLandmarks(), 1);
  double landmark[3];
  back.GetLandmark(landmark, 0);
  EXPECT_EQ(landmark[2], 3.0);
  EXPECT_EQ(back.GetGridKind(), 2);
  EXPECT_EQ(back.GetGridColumns(), 4);
  EXPECT_EQ(back.GetGridRows(), 5);
  // The callback is told the object being read, not the id stored.
  EXPECT_EQ(g_userReads, (std::vector<std::pair<int, int>>{{int(kPointSets | 6) ^ 41, 1000}}));
}

TEST_F(ModelRecordsTest, MaterialRoundTripsOnAPointSet)
{
  twPointSetImpl& set = FilledSet(1);
  twAppearance& look = *set.GetAppearance();
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f}, grey[4] = {0.25f, 0.25f, 0.25f, 1};
  look.SetAmbient(0, red);
  look.SetDiffuse(1, blue);
  look.SetEmission(0, grey);
  look.SetShininess(0, 12.0f);
  look.SetShininess(1, 3.0f);
  twChunkWriter out;
  ASSERT_TRUE(twObjectRecords::WriteMaterial(out, look));
  // 148 is the 12-byte head plus two sides of four RGBA float colours and a shininess: 12 + 2 * (4
  // * 16 + 4).
  ASSERT_EQ(out.Buffer().size(), 148u);
  EXPECT_EQ(WordAt(out.Buffer(), 4), 148u);

  twPointSetImpl& back = NewSet();
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  twChunkHead head;
  ASSERT_EQ(in.ReadHead(head), twChunkReader::Head::Ok);
  ASSERT_EQ(twObjectRecords::ReadObjectChunk(in, head, back, nullptr, context), twObjectRecords::Result::Handled);
  twAppearance& got = *back.GetAppearance();
  EXPECT_EQ(0, std::memcmp(got.GetAmbient(0), red, 16));
  EXPECT_EQ(0, std::memcmp(got.GetDiffuse(1), blue, 16));
  EXPECT_EQ(0, std::memcmp(got.GetEmission(0), grey, 16));
  // Specular was never set here, so this checks that the source's initial value also makes the
  // trip.
  EXPECT_EQ(0, std::memcmp(got.GetSpecular(1), look.GetSpecular(1), 16));
  EXPECT_EQ(got.GetShininess(0), 12.0f);
  EXPECT_EQ(got.GetShininess(1), 3.0f);
}

TEST_F(ModelRecordsTest, DeletedPointsLeaveNoGapsAndReadBackRenumbered)
{
  twPointSetImpl& set = FilledSet(10);
  for (int i : {1, 4, 8})
    ASSERT_TRUE(set.DeleteElement(i));
  const Bytes bytes = Record(set);
  // Ten elements less three deleted leave 7 in the count word. The positions chunk then holds 7 *
  // 12 = 84 bytes after its head.
  EXPECT_EQ(WordAt(bytes, 16), 7u);
  const size_t positions = FindChunk(bytes, kTagPositions);
  ASSERT_NE(positions, SIZE_MAX);
  EXPECT_EQ(WordAt(bytes, positions + 4), 12u + 84u);

  twPointSetImpl* back = nullptr;
  ASSERT_TRUE(ReadRecord(bytes, back));
  ASSERT_EQ(back->GetNumElements(), 7);
  // The old indices of the survivors. Position x and the red channel both carry the old index, so
  // the two attributes must have skipped the same elements.
  const int kept[] = {0, 2, 3, 5, 6, 7, 9};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(back->GetPoint(k)->x, float(kept[k])) << k;
    EXPECT_EQ(back->GetColour(k)->rgba.r, kept[k]) << k;
  }
}

TEST_F(ModelRecordsTest, SetWithoutLivePointsIsNotWritten)
{
  twPointSetImpl& set = FilledSet(2);
  set.DeleteElement(0);
  set.DeleteElement(1);
  twChunkWriter out;
  // Deleted elements alone do not make a record: the writer reports false and leaves the buffer
  // untouched, with no partial head to undo.
  EXPECT_FALSE(twIndexedSetRecords::WritePointSetRecord(out, set, 1));
  EXPECT_TRUE(out.Buffer().empty());
}

TEST_F(ModelRecordsTest, NormalsSurviveWhenTheyAreTheOnlyNormalsInTheFile)
{
  twPointSetImpl& set = FilledSet(3);
  ASSERT_TRUE(set.HasAttribute(58));
  // Makes sure that attribute 58 is the sole source of normals here, so the reader cannot have
  // taken them from attribute 35.
  ASSERT_FALSE(set.HasAttribute(35));
  twPointSetImpl* back = nullptr;
  ASSERT_TRUE(ReadRecord(Record(set), back));
  ASSERT_TRUE(back->HasNormals(0));
  EXPECT_NEAR(back->GetNormal(1, 0).y, 1.0f, 1e-3f);
  EXPECT_NEAR(back->GetNormal(2, 0).z, 1.0f, 1e-3f);
}

TEST_F(ModelRecordsTest, PropertyRecordsSkipEmptyTextsButAlwaysCarryTheLock)
{
  twPointSetImpl& set = NewSet();
  twChunkWriter out;
  ASSERT_TRUE(twObjectRecords::WriteTransformAndProperties(out, set));
  const Bytes& b = out.Buffer();
  // A set with no texts gives two chunks, 88 bytes and 16 bytes. The second is a head and one
  // word, at offset 88 + 12 = 100, which is 0 because the set is not locked.
  ASSERT_EQ(b.size(), 88u + 16u);
  EXPECT_EQ(WordAt(b, 0), 0x11u);
  EXPECT_EQ(WordAt(b, 4), 88u);
  EXPECT_EQ(WordAt(b, 88), 0x15u);
  EXPECT_EQ(WordAt(b, 92), 16u);
  EXPECT_EQ(WordAt(b, 100), 0u);
}

TEST_F(ModelRecordsTest, NameRecordsOfOlderFilesAreUtf8)
{
  twChunkWriter out;
  // The bytes C3 BC are the UTF-8 form of U+00FC, so the six letters take 7 bytes. That byte count
  // is the length written below, without a terminator.
  const char name[] = "M\xC3\xBCller";
  const uint64_t start = out.BeginChunk(0x12);
  out.U32(7);
  out.Bytes(name, 7);
  out.EndChunk(start);
  twPointSetImpl& set = NewSet();
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  twChunkHead head;
  ASSERT_EQ(in.ReadHead(head), twChunkReader::Head::Ok);
  ASSERT_EQ(twObjectRecords::ReadObjectChunk(in, head, set, nullptr, context), twObjectRecords::Result::Handled);
  EXPECT_STREQ(set.GetName(), L"M\u00fcller");
}

TEST_F(ModelRecordsTest, UserChunkOfTenBytesHasSizeThirty)
{
  twPointSetImpl& set = NewSet();
  set.SetProperty(5, 77);
  set.SetProperty(2, 66);
  twChunkWriter out;
  ASSERT_TRUE(twObjectRecords::WriteUserChunks(out, set, int(kPointSets | 3), &kernel.app, WriteTenBytes));
  const Bytes& b = out.Buffer();
  // Each chunk is a 12-byte head, the object id, the key and the ten-byte body: 12 + 4 + 4 + 10 =
  // 30. The second chunk starts at 30, which puts its key at 30 + 16 = 46.
  ASSERT_EQ(b.size(), 60u);
  EXPECT_EQ(WordAt(b, 0), 0xff000000u);
  EXPECT_EQ(WordAt(b, 4), 30u);
  EXPECT_EQ(WordAt(b, 8), 1u);
  EXPECT_EQ(WordAt(b, 12), kPointSets | 3);
  EXPECT_EQ(WordAt(b, 16), 2u);  // keys in ascending order
  EXPECT_EQ(WordAt(b, 46), 5u);
}

TEST_F(ModelRecordsTest, UserChunkReaderCannotOverrunItsChunk)
{
  twPointSetImpl& set = NewSet();
  set.SetProperty(1, 1);
  twChunkWriter out;
  // This writer leaves a body of two bytes, so the chunk ends at 12 + 8 + 2 = 22.
  twObjectRecords::WriteUserChunks(out, set, 7, &kernel.app, [](twApp*, twChunkWriter& w, int, int, int) {
    w.U16(0xBEEF);
  });
  // These bytes would complete the four-byte read if the reader were not held to its own chunk.
  // The position must end up at 22, right before them.
  out.U32(0x10002);  // the next record
  g_userReads.clear();
  twChunkReader in(out.Buffer().data(), out.Buffer().size());
  // The reader asks for a word but the body holds two bytes only.
  ASSERT_TRUE(twObjectRecords::ReadUserChunks(in, 7, &kernel.app, ReadTenBytes));
  EXPECT_TRUE(g_userReads.empty());
  EXPECT_EQ(in.Position(), 22u);
}

// --- Untrusted input ---------------------------------------------------------

TEST_F(ModelRecordsTest, EveryTruncationFailsOrStopsCleanly)
{
  twPointSetImpl& set = FilledSet(4);
  set.SetName(L"cut");
  set.AddId(5);
  ConstrainedPoint pick;
  pick.kind = 2;
  pick.element = 1;
  pick.edge = {3, 0.5f};
  SetPicks(set, pick);
  const Bytes whole = Record(set);
  for (size_t length = 0; length < whole.size(); ++length) {
    // A separate vector of just this length, so that a read past the cut leaves its data instead
    // of finding the rest of the record.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    twPointSetImpl* back = nullptr;
    ReadRecord(cut, back);  // any outcome but a crash or a read past the end
    // The first 20 bytes contain the head, the index and the count. From that length on the true
    // count of 4 is known, and the set must not hold more.
    if (length >= 20) {
      EXPECT_LE(back->GetNumElements(), 4) << length;
    }
  }
  twPointSetImpl* back = nullptr;
  ASSERT_TRUE(ReadRecord(whole, back));
  EXPECT_EQ(back->GetAttr32Value(0)->edge.vertex, 3);
}

TEST_F(ModelRecordsTest, DamagedRecordsAreRefused)
{
  twPointSetImpl& set = FilledSet(4);
  set.SetName(L"damaged");
  set.AddId(5);
  set.AddLandmark(1, 1, 1, false);
  ConstrainedPoint vertex;
  vertex.kind = 1;
  vertex.element = 2;
  SetPicks(set, vertex);
  set.CreateAttribute(230 + 7);
  const Bytes whole = Record(set);
  // Offsets are taken from the intact bytes once; the cases then patch copies at these places.
  const size_t positions = FindChunk(whole, kTagPositions);
  const size_t name = FindChunk(whole, 0x16);
  const size_t ids = FindChunk(whole, 0x20082);
  const size_t landmarks = FindChunk(whole, 0x20061);
  const size_t picks = FindChunk(whole, 0x10060);
  const size_t block = FindChunk(whole, 0x10031);
  ASSERT_NE(block, SIZE_MAX);

  struct Case {
    // One case overwrites a single word at a byte offset and states whether the record may still
    // be read.
    const char* name;
    size_t at;
    uint32_t word;
    bool readable;
  };
  // An index must lie between 1 and 0xFFFFFF. A positions chunk of 12 + 24 bytes has room for two
  // points where the count asks for four. For picks, the kind is the first word of the body and
  // the element the third; kind 0 is accepted as never set, while an element of 0xFFFFFFFF reads
  // as -1 and is refused.
  const Case cases[] = {
      {"intact", 0, 0x10002, true},
      {"huge element count", 16, 0x7FFFFFFF, false},
      {"count above the data", 16, 100000, false},
      {"index zero", 12, 0, false},
      {"index beyond 24 bits", 12, 0x01000000, false},
      {"record head below 12", 4, 8, false},
      {"chunk size below 12", positions + 4, 4, false},
      {"chunk size zero", positions + 4, 0, false},
      {"chunk size past the end", positions + 4, 0x7FFFFFF0, false},
      {"chunk shorter than its elements", positions + 4, 12 + 24, false},
      {"name longer than its chunk", name + 12, 0x40000000, false},
      {"id count beyond the chunk", ids + 12, 0x20000000, false},
      {"landmark count beyond the chunk", landmarks + 12, 0x15555555, false},
      {"block offset outside the block", block + 12, 61, false},
      {"surface point of unknown kind", picks + 12, 7, false},
      {"never-set surface point", picks + 12, 0, true},
      {"surface point with negative element", picks + 20, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    // Each case starts again from the intact record, so a refusal comes from that one word.
    Bytes bytes = whole;
    PutWord(bytes, c.at, c.word);
    twPointSetImpl* back = nullptr;
    EXPECT_EQ(ReadRecord(bytes, back), c.readable) << c.name;
  }
}

TEST_F(ModelRecordsTest, UnknownTagEndsTheRecordBeforeIt)
{
  twPointSetImpl& set = FilledSet(3);
  Bytes bytes = Record(set);
  const size_t positions = FindChunk(bytes, kTagPositions);
  const size_t colours = FindChunk(bytes, 0x10030);
  // Only the tag changes and the size stays valid, so the reader stops because of the unknown tag
  // and not because of a broken chunk.
  PutWord(bytes, colours, 0x5A5A5A);
  twChunkReader in(bytes.data(), bytes.size());
  twIndexedSetRecords::PointSetRecordHead head;
  ASSERT_EQ(twIndexedSetRecords::ReadPointSetRecordHead(in, head), twObjectRecords::Result::Handled);
  twPointSetImpl& back = NewSet();
  ASSERT_TRUE(twIndexedSetRecords::ReadPointSetBody(in, back, head, context));
  // The reader succeeds and stays at the start of the unknown chunk, so the caller can try it as
  // the next record. What came earlier is kept, and the colours, attribute 33, are absent.
  EXPECT_EQ(in.Position(), colours);
  // Positions must come before the colours, or the point check below would prove nothing.
  EXPECT_GT(colours, positions);
  EXPECT_EQ(back.GetPoint(2)->y, 4.0f);
  EXPECT_FALSE(back.HasAttribute(33));
}

TEST_F(ModelRecordsTest, ForeignRecordIsLeftUnread)
{
  // The tag is 0x20000, whereas a point-set record starts with 0x10002. The reader must give back
  // the head it looked at, leaving the position at 0 for another reader.
  const Bytes bytes = {0x00, 0x00, 0x02, 0x00, 20, 0, 0, 0, 0, 0, 0, 0};
  twChunkReader in(bytes.data(), bytes.size());
  twIndexedSetRecords::PointSetRecordHead head;
  EXPECT_EQ(twIndexedSetRecords::ReadPointSetRecordHead(in, head), twObjectRecords::Result::NotMine);
  EXPECT_EQ(in.Position(), 0u);
}

}  // namespace
