/*
 * Tests the typed attribute arrays, which are used mostly through their untyped base interface,
 * and the two factories that choose an element type from a numeric id. The array tests mostly fill
 * a block with a known byte pattern, run one operation, and compare the block with an expected
 * image built separately, so a stray write shows as well as a missing one. The id tests compare
 * both factories with the size query and confirm the concrete type behind each returned pointer.
 * Parameters are checked as values stored apart from the elements.
 */
#include "ConstrainedPoint.h"
#include "twAttribute.h"
#include "twAttributeFactory.h"
#include "twAttributeImpl.h"
#include "twAttributeTypes.h"
#include "twVec2.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pattern bytes lie in 1..200, so a fill with 0, 0xE7 or 0xFF always shows.
uint8_t PatternByte(size_t k) { return uint8_t(k % 200 + 1); }

// The pattern repeats only after 200 bytes, so data shifted by one element of any tested size, at
// most 88 bytes, does not match.
Bytes Pattern(size_t n)
{
  Bytes b(n);
  for (size_t k = 0; k < n; ++k)
    b[k] = PatternByte(k);
  return b;
}

// The first `count` elements of an array as bytes.
Bytes BlockBytes(twAttribute& a, uint32_t count)
{
  // Relies on the elements lying back to back from element 0. The count is widened to size_t
  // before multiplying, and a count of 0 gives an empty result.
  const auto* p = static_cast<const uint8_t*>(a.GetElementBytes(0, 0));
  return Bytes(p, p + size_t(count) * a.GetElementSize());
}

// Fills `count` whole elements from the start of the block, which must already be that large. A
// failed ASSERT_EQ returns from this helper only, not from the calling test.
void WritePattern(twAttribute& a, uint32_t count)
{
  const Bytes b = Pattern(size_t(count) * a.GetElementSize());
  ASSERT_EQ(a.SetRawData(uint32_t(b.size()), b.data()), b.size());
}

// Each instantiation is an ordinary function with the same signature, so tables can hold arrays of
// different element types as plain function pointers.
template <class T>
std::unique_ptr<twAttribute> Make(uint32_t count)
{
  return std::make_unique<twAttributeImpl<T>>(count);
}

struct TypeCase {
  const char* name;
  std::unique_ptr<twAttribute> (*make)(uint32_t);
};

// Strides that a word-wise or element-count mistake would show on.
const TypeCase kStrides[] = {
    {"unsigned char (1)", Make<unsigned char>},
    {"unsigned short (2)", Make<unsigned short>},
    {"twVec3f (12)", Make<twVec3f>},
    {"ConstrainedPoint (20)", Make<ConstrainedPoint>},
    {"twQuadric3d (88)", Make<twQuadric3d>},
};

// ---------------------------------------------------------------- resize

TEST(AttributeResize, KeepsOrReplacesTheBlockByTheRules)
{
  // `from` is the starting count, `n` and `force` are the arguments of Resize, and `sameBlock`
  // says whether the data address must stay the same. Without force the count can only grow:
  // asking for 3 of 8 leaves 8.
  struct Row {
    const char* name;
    uint32_t from;
    uint32_t n;
    bool force;
    uint32_t wantCount;
    bool sameBlock;
  };
  const Row rows[] = {
      {"equal, not forced: nothing", 8, 8, false, 8, true},
      {"equal, forced: reallocated, all kept", 8, 8, true, 8, false},
      {"smaller, not forced: block and count kept", 8, 3, false, 8, true},
      {"smaller, forced: shrinks", 8, 3, true, 3, false},
      {"larger: grows, old elements kept", 8, 21, false, 21, false},
      {"larger, forced: grows the same way", 8, 21, true, 21, false},
      {"forced to zero", 8, 0, true, 0, false},
      {"zero to zero, not forced: nothing", 0, 0, false, 0, true},
      {"empty array grows", 0, 5, false, 5, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twAttributeImpl<twVec3f> a(row.from);
    WritePattern(a, row.from);
    const twVec3f* before = a.Data();

    a.Resize(row.n, row.force);

    EXPECT_EQ(a.Count(), row.wantCount);
    // The old pointer is only compared, not read, because the block it addressed may have been
    // released.
    EXPECT_EQ(a.Data() == before, row.sameBlock);
    // Only elements that existed before and still exist are checked. Growing from 8 to 21 checks 8
    // elements, or 96 bytes; a forced shrink to 3 checks 36. The contents of newly added elements
    // are left open.
    const uint32_t kept = std::min(row.from, row.wantCount);
    EXPECT_EQ(BlockBytes(a, kept), Pattern(kept * sizeof(twVec3f)));
  }
}

TEST(AttributeResize, RepeatedGrowthKeepsEveryWrittenElement)
{
  twAttributeImpl<twQuadric3d> a(1);
  for (uint32_t i = 0; i < 40; ++i) {
    // The first pass asks for the size the array already has; each later one adds a single
    // element. An element written early is therefore carried through dozens of reallocations, and
    // one bad copy would lose it.
    a.Resize(i + 1, false);
    twQuadric3d q;
    q.value = int32_t(i);
    q.q[9] = i * 0.5;
    a.SetElement(i, &q);
  }
  ASSERT_EQ(a.Count(), 40u);
  for (uint32_t i = 0; i < 40; ++i) {
    EXPECT_EQ(a.Data()[i].value, int32_t(i));
    EXPECT_EQ(a.Data()[i].q[9], i * 0.5);
  }
}

// ---------------------------------------------------------------- fills and raw bytes

TEST(AttributeFill, SetsExactlyTheNamedElementsToTheLowByte)
{
  constexpr uint32_t kCount = 9;
  constexpr uint8_t kByte = 0xE7;  // low byte of 0x3E7 and of -25
  // `first` and `n` name the elements that the call must change; the rest have to keep the
  // pattern. FillRange takes a start and a count, not an end, so (2, 5) covers elements 2 to 6.
  struct Op {
    const char* name;
    std::function<void(twAttribute&)> run;
    uint32_t first;
    uint32_t n;
  };
  const Op ops[] = {
      {"Fill of none", [](twAttribute& a) { a.Fill(0, 0x3E7); }, 0, 0},
      {"Fill of the first five", [](twAttribute& a) { a.Fill(5, 0x3E7); }, 0, 5},
      {"Fill of all", [](twAttribute& a) { a.Fill(kCount, -25); }, 0, kCount},
      {"FillElement in the middle", [](twAttribute& a) { a.FillElement(3, 0x3E7); }, 3, 1},
      {"FillElement of the last", [](twAttribute& a) { a.FillElement(kCount - 1, -25); }, kCount - 1, 1},
      {"FillRange of five", [](twAttribute& a) { a.FillRange(2, 5, -25); }, 2, 5},
      {"FillRange of none", [](twAttribute& a) { a.FillRange(4, 0, 0x3E7); }, 4, 0},
      {"FillRange to the end", [](twAttribute& a) { a.FillRange(6, 3, 0x3E7); }, 6, 3},
  };
  for (const TypeCase& type : kStrides) {
    for (const Op& op : ops) {
      SCOPED_TRACE(std::string(type.name) + ": " + op.name);
      auto a = type.make(kCount);
      WritePattern(*a, kCount);
      op.run(*a);

      const size_t size = a->GetElementSize();
      Bytes want = Pattern(kCount * size);
      // Both bounds are scaled by the element size. For the 12-byte type, five elements from 2
      // replace bytes 24 to 83; a fill that counted bytes instead of elements would change only
      // five.
      std::fill(want.begin() + op.first * size, want.begin() + (op.first + op.n) * size, kByte);
      EXPECT_EQ(BlockBytes(*a, kCount), want);
    }
  }
}

TEST(AttributeFill, Byte255OnFloatsSetsAllThirtyTwoBits)
{
  twAttributeImpl<float> a(5);
  for (uint32_t i = 0; i < 5; ++i)
    a.Data()[i] = 1.5f;
  // The count is in elements, so 16 bytes are set and the fifth float keeps 1.5.
  a.Fill(4, 255);
  for (uint32_t i = 0; i < 4; ++i) {
    // A NaN is unequal even to itself, so the bits are compared instead of the float value.
    EXPECT_EQ(std::bit_cast<uint32_t>(a.Data()[i]), 0xFFFFFFFFu) << i;
    EXPECT_TRUE(std::isnan(a.Data()[i]));
  }
  EXPECT_EQ(a.Data()[4], 1.5f);
}

TEST(AttributeRawData, CopiesToTheStartOfTheBlock)
{
  twAttributeImpl<uint32_t> a(4);
  WritePattern(a, 4);
  const uint8_t src[6] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6};

  EXPECT_EQ(a.SetRawData(6, src), 6u);  // one element and half of the next
  // The length and the returned number are in bytes, not elements. Bytes 0 to 5 change, and the
  // second half of element 1 keeps its pattern.
  Bytes want = Pattern(16);
  std::copy(src, src + 6, want.begin());
  EXPECT_EQ(BlockBytes(a, 4), want);

  // With a length of 0 a null source is accepted and the block stays as it was.
  EXPECT_EQ(a.SetRawData(0, nullptr), 0u);
  EXPECT_EQ(BlockBytes(a, 4), want);
}

TEST(AttributeRawData, SetElementBytesMayRunIntoTheNextElements)
{
  twAttributeImpl<ConstrainedPoint> a(4);
  WritePattern(a, 4);
  const uint8_t src[8] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8};

  // The last four bytes of element 1 and the first four of element 2.
  EXPECT_EQ(a.SetElementBytes(1, 16, 8, src), 8u);
  Bytes want = Pattern(80);
  // Element 1 starts at byte 20, so offset 16 within it is byte 36. The eight bytes end at 43,
  // inside element 2, which starts at 40.
  std::copy(src, src + 8, want.begin() + 36);
  EXPECT_EQ(BlockBytes(a, 4), want);
}

TEST(AttributeRawData, SetElementBytesFromInsideTheBlockIsAnOverlapSafeMove)
{
  twAttributeImpl<unsigned char> a(10);
  // Each byte equals its index, so the result shows directly where every value came from.
  for (uint32_t i = 0; i < 10; ++i)
    a.Data()[i] = uint8_t(i);

  // Source 0..4 and destination 1..5 overlap: a forward byte copy would smear
  // element 0 over all five.
  EXPECT_EQ(a.SetElementBytes(1, 0, 5, a.GetElement(0)), 5u);
  // Bytes 1 to 5 receive the old values 0 to 4; byte 0 and bytes 6 to 9 keep theirs.
  EXPECT_EQ(BlockBytes(a, 10), (Bytes{0, 0, 1, 2, 3, 4, 6, 7, 8, 9}));
}

// ---------------------------------------------------------------- elements

TEST(AttributeElements, SetAndCopyMoveWholeElementsOnly)
{
  twAttributeImpl<ConstrainedPointEx> a(5);
  WritePattern(a, 5);
  ConstrainedPointEx v;
  v.point.kind = 3;
  v.point.meshId = 17;
  v.point.element = 4242;
  v.point.face = {0.25f, 0.5f};
  v.extra[0] = -1;
  v.extra[2] = 99;

  a.SetElement(2, &v);
  // The destination comes first: element 0 receives element 2. It has to follow the SetElement
  // call, otherwise it would copy the pattern instead of the new value.
  a.CopyElement(0, 2);
  a.CopyElement(4, 4);                 // onto itself
  a.SetElement(3, a.GetElement(3));    // from itself

  // Elements are 32 bytes, so the value is expected at bytes 64 and 0. Elements 1, 3 and 4 keep
  // the pattern, which also shows that copying an element onto itself changes nothing.
  Bytes want = Pattern(5 * 32);
  std::memcpy(want.data() + 2 * 32, &v, 32);
  std::memcpy(want.data() + 0 * 32, &v, 32);
  EXPECT_EQ(BlockBytes(a, 5), want);
  EXPECT_EQ(a.Data()[0].point.element, 4242);
  EXPECT_EQ(a.Data()[0].extra[2], 99);
}

TEST(AttributeElements, SizesAndAddressesOfAllSeventeenTypes)
{
  struct Row {
    const char* name;
    std::unique_ptr<twAttribute> (*make)(uint32_t);
    uint32_t size;
  };
  // Sizes are spelled out instead of taken from sizeof, so a change in a type's layout fails here
  // even if the array follows it consistently.
  const Row rows[] = {
      {"Flag8", Make<Flag8>, 1},
      {"char", Make<char>, 1},
      {"unsigned char", Make<unsigned char>, 1},
      {"short", Make<short>, 2},
      {"unsigned short", Make<unsigned short>, 2},
      {"long", Make<int32_t>, 4},
      {"unsigned long", Make<uint32_t>, 4},
      {"float", Make<float>, 4},
      {"TData32", Make<TData32>, 4},
      {"64-bit integer", Make<int64_t>, 8},
      {"twVec2f", Make<twVec2f>, 8},
      {"twVec3f", Make<twVec3f>, 12},
      {"long[3]", Make<twLong3>, 12},
      {"unsigned long[3]", Make<twULong3>, 12},
      {"ConstrainedPoint", Make<ConstrainedPoint>, 20},
      {"ConstrainedPointEx", Make<ConstrainedPointEx>, 32},
      {"twQuadric3d", Make<twQuadric3d>, 88},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto a = row.make(6);
    // The second set of accessors must agree with the first, for sizes here and for addresses
    // below.
    EXPECT_EQ(a->GetElementSize(), row.size);
    EXPECT_EQ(a->GetElementSize2(), row.size);

    auto* base = static_cast<uint8_t*>(a->GetElement(0));
    // Elements 1 and 5 are the first one past the base and the last of the six. For the 88-byte
    // type, byte 3 of element 5 lies at offset 443.
    for (uint32_t i : {1u, 5u}) {
      EXPECT_EQ(a->GetElement(i), base + i * row.size);
      EXPECT_EQ(a->GetElement2(i), base + i * row.size);
      EXPECT_EQ(a->GetElementBytes(i, 3), base + i * row.size + 3);
      EXPECT_EQ(a->GetElementBytes2(i, 3), base + i * row.size + 3);
    }
  }
}

TEST(AttributeElements, DefaultsAndLayoutOfTheNewTypes)
{
  EXPECT_EQ(Flag8{}.bits, 0);

  TData32 colour;
  EXPECT_EQ(colour.word, 0u);
  colour.word = 0x44332211u;  // red is the low byte
  EXPECT_EQ(colour.rgba.r, 0x11);
  EXPECT_EQ(colour.rgba.g, 0x22);
  EXPECT_EQ(colour.rgba.b, 0x33);
  EXPECT_EQ(colour.rgba.a, 0x44);

  const ConstrainedPointEx ex;
  EXPECT_EQ(ex.point.kind, 255);
  EXPECT_EQ(ex.extra[0], 0);
  EXPECT_EQ(ex.extra[1], 0);
  EXPECT_EQ(ex.extra[2], 0);

  // Written to files as 88 bytes: nothing in a default quadric, padding
  // included, may be left over from the stack.
  const twQuadric3d q;
  const uint8_t zero[88] = {};
  // A byte comparison covers padding as well, which comparing the members one by one would miss.
  EXPECT_EQ(std::memcmp(&q, zero, 88), 0);

  EXPECT_EQ(twLong3{}[2], 0);
  EXPECT_EQ(twULong3{}[0], 0u);
}

// ---------------------------------------------------------------- parameters

TEST(AttributeParams, StartAllZeroAndAreSixSeparateValues)
{
  using Set = void (twAttribute::*)(const void*);
  using Get = void* (twAttribute::*)();
  // Entry k of this table and of the getter table must refer to the same parameter, since the
  // loops below use one index for both.
  const Set setters[6] = {&twAttribute::SetParam0, &twAttribute::SetParam1, &twAttribute::SetParam2,
                          &twAttribute::SetParam3, &twAttribute::SetParam4, &twAttribute::SetParam5};
  const Get getters[6] = {&twAttribute::GetParam0, &twAttribute::GetParam1, &twAttribute::GetParam2,
                          &twAttribute::GetParam3, &twAttribute::GetParam4, &twAttribute::GetParam5};

  // A default ConstrainedPoint has kind 255; a parameter starts at kind 0.
  twAttributeImpl<ConstrainedPoint> a(3);
  // The member pointers belong to the base class, so the array is used through a base reference.
  twAttribute& attr = a;
  const uint8_t zero[20] = {};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(std::memcmp((attr.*getters[k])(), zero, 20), 0) << "parameter " << k;

  // All six are written before any is read back. If two shared storage, the later write would
  // replace the earlier one and its kind and mesh id would not match.
  for (int k = 0; k < 6; ++k) {
    ConstrainedPoint p;
    p.kind = uint8_t(k + 1);
    p.meshId = 100 + k;
    (attr.*setters[k])(&p);
  }
  // Whole-array operations leave the parameters alone.
  attr.Fill(3, 0xFF);
  // The array first grows to 50 and is then forced down to 2, so its block is replaced in both
  // directions while the parameters must stay put.
  attr.Resize(50, false);
  attr.Resize(2, true);

  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const auto* p = static_cast<const ConstrainedPoint*>((attr.*getters[k])());
    EXPECT_EQ(p->kind, k + 1);
    EXPECT_EQ(p->meshId, 100 + k);
    EXPECT_EQ(p->element, 0);
  }
}

// ---------------------------------------------------------------- ids

// Ids of a point set that have no array.
const std::set<int> kPointSetRefused = {42, 44, 45, 46, 70, 72, 76, 77, 78, 79, 80, 81, 82,
                                        83, 84, 85, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96};

TEST(AttributeIds, WhichIdsEachTableRefuses)
{
  // Walks every id up to the highest one the point-set table accepts, so a gap that opens or
  // closes anywhere is noticed. The factories return owning raw pointers, which the unique_ptrs
  // release on each pass.
  for (int id = 0; id <= 595; ++id) {
    SCOPED_TRACE(id);
    const std::unique_ptr<twAttribute> point(twCreatePointSetAttribute(id, 4));
    const std::unique_ptr<twAttribute> base(twCreateBaseAttribute(id, 4));
    // The point-set table has holes with accepted ids between them: 43 is valid although 42 and 44
    // are refused, and so is 86. The base table simply ends after 26.
    EXPECT_EQ(point == nullptr, kPointSetRefused.count(id) == 1);
    EXPECT_EQ(base == nullptr, id > 26);
    // The size query answers from the same table as the factory.
    EXPECT_EQ(twAttributeElementSize(id, true), point ? int(point->GetElementSize()) : 0);
    EXPECT_EQ(twAttributeElementSize(id, false), base ? int(base->GetElementSize()) : 0);
  }
  // Covers the ids just outside the range on both sides and the extremes of int. A lookup without
  // a lower bound check would fail on the negative ones.
  for (int id : {-1, 596, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(twCreatePointSetAttribute(id, 4), nullptr);
    EXPECT_EQ(twCreateBaseAttribute(id, 4), nullptr);
    EXPECT_EQ(twAttributeElementSize(id, true), 0);
    EXPECT_EQ(twAttributeElementSize(id, false), 0);
  }
}

// One expected id-to-type mapping. `type` is used only in failure messages; the actual type check
// is the function pointer, because the size alone cannot tell equally large types apart.
struct IdRow {
  int id;
  const char* type;
  int size;
  // The array's element count when it has this element type, else -1.
  int (*countIfType)(twAttribute*);
};

template <class T>
IdRow Id(int id, const char* type)
{
  // The lambda captures nothing, so it converts to a plain function pointer while still knowing T.
  // The dynamic_cast succeeds only for the matching array type: Flag8 and unsigned char are both
  // one byte, yet an array of one is not accepted as the other.
  return {id, type, int(sizeof(T)), [](twAttribute* a) {
            auto* typed = dynamic_cast<twAttributeImpl<T>*>(a);
            return typed ? int(typed->Count()) : -1;
          }};
}

// The factory and `pointSet` have to name the same table, since the size query is asked with that
// flag. A null result ends only this call, so the remaining rows are still checked.
void ExpectCreates(twAttribute* (*factory)(int, uint32_t), bool pointSet, const IdRow& row)
{
  SCOPED_TRACE(std::to_string(row.id) + " as " + row.type);
  const std::unique_ptr<twAttribute> a(factory(row.id, 7));
  ASSERT_NE(a, nullptr);
  // One comparison checks two things: a wrong element type yields -1, and a wrong element count
  // yields a number other than 7.
  EXPECT_EQ(row.countIfType(a.get()), 7);
  EXPECT_EQ(int(a->GetElementSize()), row.size);
  EXPECT_EQ(twAttributeElementSize(row.id, pointSet), row.size);
}

TEST(AttributeIds, ElementTypeAtTheEdgesOfEveryIdBlock)
{
  // Ids 0-26 are the same in both tables.
  const IdRow shared[] = {
      Id<Flag8>(0, "Flag8"),           Id<Flag8>(1, "Flag8"),           Id<uint32_t>(2, "unsigned long"),
      Id<uint32_t>(3, "unsigned long"), Id<unsigned short>(4, "ushort"), Id<unsigned short>(5, "ushort"),
      Id<int64_t>(6, "int64"),         Id<int64_t>(8, "int64"),         Id<Flag8>(9, "Flag8"),
      Id<Flag8>(11, "Flag8"),          Id<uint32_t>(12, "unsigned long"), Id<uint32_t>(14, "unsigned long"),
      Id<float>(15, "float"),          Id<float>(17, "float"),          Id<twVec2f>(18, "twVec2f"),
      Id<twVec2f>(20, "twVec2f"),      Id<twVec3f>(21, "twVec3f"),      Id<twVec3f>(23, "twVec3f"),
      Id<twLong3>(24, "long[3]"),      Id<twLong3>(26, "long[3]"),
  };
  // Lists the ends of each block of ids, since an off-by-one boundary shows there. Neighbouring
  // blocks can share a type: 108 to 168 and 169 to 229 are both twVec3f, 61 ids each. For the ids
  // between the ends, the earlier test checks only that an array exists and that its size matches
  // the query.
  const IdRow pointOnly[] = {
      Id<twVec3f>(27, "twVec3f"),
      Id<twVec3f>(30, "twVec3f"),
      Id<float>(31, "float"),
      Id<ConstrainedPoint>(32, "ConstrainedPoint"),
      Id<TData32>(33, "TData32"),
      Id<TData32>(34, "TData32"),
      Id<int32_t>(35, "long"),
      Id<twVec3f>(36, "twVec3f"),
      Id<twVec3f>(38, "twVec3f"),
      Id<int32_t>(39, "long"),
      Id<int32_t>(41, "long"),
      Id<float>(43, "float"),
      Id<ConstrainedPointEx>(47, "ConstrainedPointEx"),
      Id<ConstrainedPoint>(48, "ConstrainedPoint"),
      Id<ConstrainedPoint>(49, "ConstrainedPoint"),
      Id<float>(50, "float"),
      Id<float>(55, "float"),
      Id<unsigned char>(56, "unsigned char"),
      Id<unsigned char>(57, "unsigned char"),
      Id<twVec3f>(58, "twVec3f"),
      Id<twVec3f>(62, "twVec3f"),
      Id<int32_t>(63, "long"),
      Id<int32_t>(64, "long"),
      Id<float>(65, "float"),
      Id<float>(66, "float"),
      Id<unsigned short>(67, "unsigned short"),
      Id<unsigned short>(68, "unsigned short"),
      Id<twQuadric3d>(69, "twQuadric3d"),
      Id<twVec3f>(71, "twVec3f"),
      Id<unsigned char>(73, "unsigned char"),
      Id<unsigned char>(74, "unsigned char"),
      Id<float>(75, "float"),
      Id<unsigned short>(86, "unsigned short"),
      Id<uint32_t>(97, "unsigned long"),
      Id<uint32_t>(107, "unsigned long"),
      Id<twVec3f>(108, "twVec3f"),
      Id<twVec3f>(168, "twVec3f"),
      Id<twVec3f>(169, "twVec3f"),
      Id<twVec3f>(229, "twVec3f"),
      Id<TData32>(230, "TData32"),
      Id<TData32>(290, "TData32"),
      Id<float>(291, "float"),
      Id<float>(351, "float"),
      Id<twVec2f>(352, "twVec2f"),
      Id<twVec2f>(412, "twVec2f"),
      Id<unsigned char>(413, "unsigned char"),
      Id<unsigned char>(473, "unsigned char"),
      Id<twVec2f>(474, "twVec2f"),
      Id<twVec2f>(534, "twVec2f"),
      Id<unsigned char>(535, "unsigned char"),
      Id<unsigned char>(595, "unsigned char"),
  };
  // Each shared row goes through both factories, so the two tables cannot drift apart at these ids
  // without a failure.
  for (const IdRow& row : shared) {
    ExpectCreates(twCreateBaseAttribute, false, row);
    ExpectCreates(twCreatePointSetAttribute, true, row);
  }
  // These ids are all above 26, where the base factory returns null, so only the point-set factory
  // is asked.
  for (const IdRow& row : pointOnly)
    ExpectCreates(twCreatePointSetAttribute, true, row);
}

}  // namespace
