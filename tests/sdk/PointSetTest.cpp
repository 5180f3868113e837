/*
 * Exercises twPointSetImpl through its own calls, with a fake kernel behind it and a small
 * registry standing in for the manager that resolves partner ids. The fixture owns the sets it
 * makes and hands out references, so a test fills a set, changes it and reads the result back in
 * one place. Many tests put a query or a stored box before a change and check again after it,
 * because the risk lies in cached state (box, search tree, position hash) that falls behind the
 * arrays. Attributes are addressed by number: 27 holds positions, 58 vector normals and 35 packed
 * normals. Tests about destruction use a local set instead, so that its destructor runs at a known
 * point.
 */
#include "FakeKernel.h"
#include "GeomTestSupport.h"
#include "twPackedNormal.h"
#include "twPointSetImpl.h"
#include "twTypeCodes.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using twTypeCode::kPointSets;

// 90 degrees about z: x -> y, y -> -x.
twXformf QuarterTurnZ()
{
  // Writes just the x/y block and relies on a new twXformf being the identity elsewhere. Entries
  // are (row, column), so column 0 is the image of x: (1, 0, 0) goes to (0, 1, 0).
  twXformf m;
  m(0, 0) = 0.0f;
  m(1, 0) = 1.0f;
  m(0, 1) = -1.0f;
  m(1, 1) = 0.0f;
  return m;
}

// Maps object indices to sets for the code under test. It does not own the pointers, so a test
// that lets a registered set die must not look that index up again.
class PointSetRegistry : public FakeObjectMgr {
public:
  PointSetRegistry() : FakeObjectMgr(static_cast<int>(kPointSets), L"Point") {}
  std::map<int, twBasicObject*> objects;
  twBasicObject* GetObject(int index) override
  {
    // Uses find rather than operator[], which would add a null entry for an unknown index. An id
    // with no object therefore yields null and leaves the map as it was.
    const auto it = objects.find(index);
    return it == objects.end() ? nullptr : it->second;
  }
};

// Shared ground for the tests below. Its destructor body runs before the members are destroyed, so
// the registry is already empty when the sets go, and their clean-up finds no partner that has
// been freed.
class PointSetTest : public ::testing::Test {
protected:
  // The partners' registry must not hand out sets that are gone while the
  // remaining sets clear themselves on destruction.
  ~PointSetTest() override { registry.objects.clear(); }

  // The set must have attribute 27 before positions are written. The returned reference stays
  // valid when further sets are made, since the vector moves the unique_ptr and not the set
  // itself.
  twPointSetImpl& MakeSet(std::vector<twVec3f> points = {})
  {
    sets_.push_back(std::make_unique<twPointSetImpl>(&kernel.app, kPointSets, kPointSets));
    twPointSetImpl& set = *sets_.back();
    set.CreateAttribute(27);
    // Elements are added in list order to a fresh set, so the point at place k gets index k. The
    // tests use these indices directly.
    for (const twVec3f& p : points)
      set.SetPointV(set.AddElement(), &p);
    return set;
  }
  // Points at x = 0, 1, ..., n-1 on the x axis.
  twPointSetImpl& MakeLine(int n)
  {
    std::vector<twVec3f> points;
    for (int i = 0; i < n; ++i)
      points.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    return MakeSet(points);
  }
  // Reads box kind 0, the one that position setters grow and ResetBoundingBox recomputes. After a
  // deletion or an inward move it can be larger than the live points need.
  static twBox3f StoredBox(twPointSetImpl& set)
  {
    twBox3f box;
    set.GetBoundingBox(box, 0);
    return box;
  }
  // Reads the transform through the overload without a key: the accumulated result of the
  // transforms applied so far, not one still waiting to be applied.
  static twXformf Placement(twPointSetImpl& set)
  {
    twXformf m;
    set.GetTransform(m.m);
    return m;
  }
  // Reads the transform waiting under key 0, which ApplyTransform uses up and sets back to the
  // identity.
  static twXformf KeyZero(twPointSetImpl& set)
  {
    twXformf m;
    set.GetTransform(m.m, 0);
    return m;
  }

  FakeKernel kernel;
  PointSetRegistry registry;

private:
  // Declared after the kernel and the registry and therefore destroyed before them. The sets need
  // both while they clear themselves, so keep this order.
  std::vector<std::unique_ptr<twPointSetImpl>> sets_;
};

// --- Channels and flags ------------------------------------------------------------

TEST_F(PointSetTest, ActiveChannelOutsideZeroToNineSelectsChannelZero)
{
  struct Case {
    const char* name;
    int requested;
    int active;
  };
  const Case cases[] = {{"first", 0, 0}, {"last", 9, 9}, {"one past", 10, 0}, {"negative", -1, 0}};
  twPointSetImpl& set = MakeSet();
  for (const Case& c : cases) {
    // Starts from channel 5 so that a request that is merely ignored would show up as 5. An
    // out-of-range request has to select channel 0 instead.
    set.SetActiveChannel(5);
    set.SetActiveChannel(c.requested);
    EXPECT_EQ(set.GetActiveChannel(), c.active) << c.name;
  }
}

TEST_F(PointSetTest, ChannelWritesGoToChannelZeroAndReadsFollowTheActiveChannel)
{
  twPointSetImpl& set = MakeLine(2);
  // Ten arrays, one for each channel: channel c lives in attribute 97 + c, so channel 3 is
  // attribute 100.
  for (int id = 97; id <= 106; ++id)
    ASSERT_TRUE(set.CreateAttribute(id));
  set.SetValueULong(100, 1, 333);
  set.SetActiveChannel(3);
  // Channel 3 is active, yet the 777 lands in attribute 97. The read that follows still gives 333
  // from attribute 100, so a write followed by a read need not return the written value.
  set.SetChannelValue(1, 777);
  EXPECT_EQ(set.GetValueULong(97, 1), 777u);
  EXPECT_EQ(set.GetValueULong(100, 1), 333u);
  EXPECT_EQ(set.GetChannelValue(1), 333u);
  set.SetActiveChannel(0);
  EXPECT_EQ(set.GetChannelValue(1), 777u);
}

TEST_F(PointSetTest, PagingKeepsTheSetResident)
{
  twPointSetImpl& set = MakeLine(3);
  // Asks for a swap-out and then for state 0. After SwapIn the state must read 4 and the positions
  // must be intact.
  set.SwapOut(0, true);
  set.SetMemoryState(0);
  set.SwapIn();
  EXPECT_EQ(set.GetMemoryState(), 4);
  EXPECT_TRUE(set.HasAttribute(27));
  EXPECT_EQ(*set.GetPoint(2), twVec3f(2, 0, 0));
}

TEST_F(PointSetTest, MakingAndDestroyingASetLeavesTheTemporaryFolderAlone)
{
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder, which would otherwise spoil the emptiness check.
  const fs::path folder = fs::temp_directory_path() / ("twPointSetTest" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const char* saved = std::getenv("TMPDIR");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  const std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", folder.c_str(), 1);
  {
    // A local set rather than one from MakeSet, so that construction and destruction both happen
    // while TMPDIR points at the empty folder.
    twPointSetImpl set(&kernel.app, kPointSets, kPointSets);
    set.CreateAttribute(27);
    set.AddElement();
    set.SetMemoryState(0);
  }
  // A null pointer means the variable was not set at all. It is then removed again, as an empty
  // value would not be the same state.
  if (saved)
    ::setenv("TMPDIR", savedValue.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

TEST_F(PointSetTest, TempMarkIsElementFlagBitSeven)
{
  twPointSetImpl& set = MakeLine(2);
  set.SetTempMark(1, true);
  EXPECT_TRUE(set.HasTempMark(1));
  EXPECT_TRUE(set.TestElementFlagMask(1, 0x80));
  EXPECT_FALSE(set.HasTempMark(0));
  // Clearing the mark must touch bit 0x80 alone. The used state is checked afterwards because
  // clearing the whole flag byte could make the element look deleted.
  set.SetTempMark(1, false);
  EXPECT_FALSE(set.HasTempMark(1));
  EXPECT_TRUE(set.IsElementUsed(1));
}

// --- Attributes ------------------------------------------------------------------------

TEST_F(PointSetTest, CreatingAUvLayerResetsItsLayerValue)
{
  twPointSetImpl& set = MakeSet();
  // Layer values can be stored before the layer's array exists. The 7 and 8 must not survive the
  // creation of the arrays.
  set.SetLayerValue(353, 7);
  set.SetLayerValue(475, 8);
  ASSERT_TRUE(set.CreateAttribute(353));
  ASSERT_TRUE(set.CreateAttribute(475));
  EXPECT_EQ(set.GetLayerValue(353), 0);
  EXPECT_EQ(set.GetLayerValue(475), 0);
  // An existing layer is not made again, so its value stays.
  set.SetLayerValue(353, 9);
  EXPECT_TRUE(set.CreateAttribute(353));
  EXPECT_EQ(set.GetLayerValue(353), 9);
  // Ids without an array are refused.
  EXPECT_FALSE(set.CreateAttribute(42));
  EXPECT_FALSE(set.CreateAttribute(596));
}

// Attributes 27 and 72 report success even when there is nothing to delete, while an absent
// attribute 31 reports failure. Callers cannot use the result for 27 or 72 to learn whether data
// was there.
TEST_F(PointSetTest, DeletingPositionsOrListsAlwaysSucceeds)
{
  twPointSetImpl& set = MakeSet();
  EXPECT_TRUE(set.DeleteAttribute(27));
  EXPECT_FALSE(set.HasAttribute(27));
  EXPECT_TRUE(set.DeleteAttribute(27));
  EXPECT_TRUE(set.DeleteAttribute(72));
  EXPECT_FALSE(set.DeleteAttribute(31));
}

// --- Positions and bounding box ------------------------------------------------------

TEST_F(PointSetTest, PositionSettersGrowTheStoredBox)
{
  twPointSetImpl& set = MakeSet();
  // Adding elements must not pull the box to the origin. The smallest z expected below is 0.25,
  // and it would be 0 if an element without a position had counted.
  for (int k = 0; k < 4; ++k)
    set.AddElement();
  const twVec3d d(-1.5, 2.0, 0.25);
  const twVec3f v(4, -3, 1);
  set.SetPointD(0, &d);
  set.SetPointV(1, &v);
  set.SetPointR(2, &v);
  set.SetPointXYZ(3, 0, 0, 9);
  EXPECT_EQ(*set.GetPoint(0), twVec3f(-1.5f, 2.0f, 0.25f));
  EXPECT_EQ(*set.GetPoint(3), twVec3f(0, 0, 9));
  EXPECT_EQ(StoredBox(set), twBox3f(twVec3f(-1.5f, -3, 0.25f), twVec3f(4, 2, 9)));
  // Moving a point inward leaves the box as it was.
  set.SetPointXYZ(3, 0, 0, 1);
  EXPECT_EQ(StoredBox(set).max.z, 9.0f);
  // Only the recomputation shrinks the box: point 3 now lies at z = 1, so the upper z falls from 9
  // to 1.
  set.ResetBoundingBox();
  EXPECT_EQ(StoredBox(set), twBox3f(twVec3f(-1.5f, -3, 0.25f), twVec3f(4, 2, 1)));
}

TEST_F(PointSetTest, BoundingBoxKinds)
{
  twPointSetImpl& set = MakeSet({{1, 2, 3}});
  set.SetGridRows(3);
  set.SetGridColumns(5);
  twBox3f box;
  set.GetBoundingBox(box, 1);
  EXPECT_EQ(box, twBox3f(twVec3f(1, 2, 3), twVec3f(1, 2, 3)));
  // Kind 2 describes the raster instead of the points: x runs over the 3 rows, y over the 5
  // columns, and z from -1 to 1.
  set.GetBoundingBox(box, 2);
  EXPECT_EQ(box, twBox3f(twVec3f(0, 0, -1), twVec3f(3, 5, 1)));
  // An unknown kind gives an inverted box with min above max. Growing such a box by a first point
  // replaces both corners, so it serves as the empty value.
  set.GetBoundingBox(box, 7);
  EXPECT_EQ(box.min, twVec3f(1e20f, 1e20f, 1e20f));
  EXPECT_EQ(box.max, twVec3f(-1e20f, -1e20f, -1e20f));
}

TEST_F(PointSetTest, DeleteElementZeroesThePositionAndTheBoxWaitsForAReset)
{
  twPointSetImpl& set = MakeSet({{1, 1, 1}, {5, 6, 7}, {2, 2, 2}});
  EXPECT_TRUE(set.DeleteElement(1));
  EXPECT_EQ(*set.GetPoint(1), twVec3f(0, 0, 0));
  EXPECT_EQ(StoredBox(set), twBox3f(twVec3f(1, 1, 1), twVec3f(5, 6, 7)));
  // The deleted point sits at the origin, but the new minimum is (1, 1, 1). The recomputation
  // therefore has to skip deleted elements and not just read the array.
  set.ResetBoundingBox();
  EXPECT_EQ(StoredBox(set), twBox3f(twVec3f(1, 1, 1), twVec3f(2, 2, 2)));
}

TEST_F(PointSetTest, DeleteElementBeyondTheArraysWritesNothing)
{
  twPointSetImpl& set = MakeSet({{1, 1, 1}});
  set.SetNumElements(1);  // capacity 1: the arrays end after point 0
  EXPECT_FALSE(set.DeleteElement(1));
  // For this index, index + 1 overflows, so the bound must be tested on the index itself.
  EXPECT_FALSE(set.DeleteElement(INT32_MAX));
  EXPECT_FALSE(set.DeleteElement(-1));
  EXPECT_EQ(*set.GetPoint(0), twVec3f(1, 1, 1));
}

// --- Normals -----------------------------------------------------------------------------

TEST_F(PointSetTest, GetNormalFallsBackToPlusX)
{
  struct Case {
    const char* name;
    std::vector<int> attributes;
    int kind;
    twVec3f want;
  };
  // Each source has its own direction, all different from the +x fallback, so the result tells
  // which array was read.
  const twVec3f n58(0, 0, 1), n36(0, 1, 0), n35(0, -1, 0);
  // The packed case expects the pack and unpack round trip rather than n35 itself, because the
  // comparison below is exact and packing rounds.
  const Case cases[] = {
      {"no normals, kind 0", {}, 0, {1, 0, 0}},
      {"no second kind, kind 1", {58}, 1, {1, 0, 0}},
      {"unknown kind", {58, 36}, 2, {1, 0, 0}},
      {"vectors", {58}, 0, n58},
      {"vectors before packed", {35, 58}, 0, n58},
      {"packed", {35}, 0, UnpackUnitNormal(PackUnitNormal(n35))},
      {"second kind", {36}, 1, n36},
  };
  for (const Case& c : cases) {
    twPointSetImpl& set = MakeLine(1);
    for (int id : c.attributes)
      set.CreateAttribute(id);
    if (set.HasAttribute(58))
      set.SetValueVec3f(58, 0, n58);
    if (set.HasAttribute(36))
      set.SetValueVec3f(36, 0, n36);
    if (set.HasAttribute(35))
      set.SetValueLong(35, 0, static_cast<int32_t>(PackUnitNormal(n35)));
    EXPECT_EQ(set.GetNormal(0, c.kind), c.want) << c.name;
  }
}

// Packed normals alone are enough for kind 0. Kind 1 depends on attribute 36, so creating 35 does
// not make it available.
TEST_F(PointSetTest, HasNormalsByKind)
{
  twPointSetImpl& set = MakeLine(1);
  EXPECT_FALSE(set.HasNormals(0));
  set.CreateAttribute(35);
  EXPECT_TRUE(set.HasNormals(0));
  EXPECT_FALSE(set.HasNormals(1));
  set.CreateAttribute(36);
  EXPECT_TRUE(set.HasNormals(1));
  EXPECT_FALSE(set.HasNormals(2));
}

TEST_F(PointSetTest, SetNormalStoresPackedCodesWithoutVectorNormals)
{
  twPointSetImpl& set = MakeLine(2);
  set.CreateAttribute(35);
  // Already of unit length (0.36 + 0.64 = 1), as a packed unit normal needs. The comparison after
  // unpacking allows 2e-3 for the rounding.
  const twVec3f n(0.6f, 0.0f, 0.8f);
  set.SetNormal(1, &n);
  EXPECT_EQ(static_cast<uint32_t>(set.GetValueLong(35, 1)), PackUnitNormal(n));
  EXPECT_TRUE(VecNear(set.GetNormal(1, 0), n, 2e-3));
}

TEST_F(PointSetTest, SetNormalOnADeletedElementChangesNothing)
{
  twPointSetImpl& set = MakeLine(2);
  set.CreateAttribute(58);
  const twVec3f before(0, 0, 1), after(1, 0, 0);
  set.SetNormal(1, &before);
  set.DeleteElement(1);
  set.SetNormalR(1, &after);
  // Reads the array directly. Deleting an element zeroes its position but leaves its stored
  // normal, and the later SetNormalR must not overwrite it.
  EXPECT_EQ(*set.GetValueVec3f(58, 1), before);
  // Not normalised on the way in.
  const twVec3f longer(0, 0, 5);
  set.SetNormal(0, &longer);
  EXPECT_EQ(set.GetNormal(0, 0), longer);
}

// --- ApplyTransform --------------------------------------------------------------------

TEST_F(PointSetTest, ApplyTransformIgnoresOtherKeysAndTheIdentity)
{
  twPointSetImpl& set = MakeSet({{1, 2, 3}});
  // Through the interface, where both transforms meet under one name.
  twPointSet& asInterface = set;
  const twXformf shift = Translation(10, 0, 0);
  // A transform stored under key 1 is not used: applying key 1 moves no point and leaves the
  // placement alone.
  asInterface.SetTransform(1, shift.m);
  asInterface.ApplyTransform(1, true);
  EXPECT_EQ(*set.GetPoint(0), twVec3f(1, 2, 3));
  EXPECT_TRUE(Placement(set).IsIdentity());

  set.ApplyTransform(0, true);  // key 0 is still the identity
  EXPECT_EQ(*set.GetPoint(0), twVec3f(1, 2, 3));
  EXPECT_TRUE(Placement(set).IsIdentity());
}

TEST_F(PointSetTest, ApplyTransformMovesLivePointsAndConsumesTheTransform)
{
  twPointSetImpl& set = MakeSet({{1, 0, 0}, {0, 1, 0}, {50, 50, 50}});
  set.DeleteElement(2);
  const twVec3f ref(1, 1, 0);
  // Only reference point B is set. Point A is still at the origin, which is why it is expected at
  // (0, 0, 5) after the shift.
  set.SetReferencePointB(&ref);
  const twXformf shift = Translation(0, 0, 5);
  set.SetTransform(0, shift.m);
  set.ApplyTransform(0, true);

  EXPECT_EQ(*set.GetPoint(0), twVec3f(1, 0, 5));
  EXPECT_EQ(*set.GetPoint(1), twVec3f(0, 1, 5));
  EXPECT_EQ(*set.GetPoint(2), twVec3f(0, 0, 0));  // deleted: not moved
  EXPECT_EQ(*set.GetReferencePointA(), twVec3f(0, 0, 5));
  EXPECT_EQ(*set.GetReferencePointB(), twVec3f(1, 1, 5));
  EXPECT_TRUE(KeyZero(set).IsIdentity());
  // Entry 14 is the z translation in this column-by-column layout. Key 0 is the identity again, so
  // the shift now survives only in the placement.
  EXPECT_EQ(Placement(set).m[14], 5.0f);
  // The box is recomputed from the live points, not grown.
  EXPECT_EQ(StoredBox(set), twBox3f(twVec3f(0, 0, 5), twVec3f(1, 1, 5)));

  // Nothing is left to apply.
  set.ApplyTransform(0, true);
  EXPECT_EQ(*set.GetPoint(0), twVec3f(1, 0, 5));
  EXPECT_EQ(Placement(set).m[14], 5.0f);
}

TEST_F(PointSetTest, ApplyTransformAccumulatesThePlacementLatestFirst)
{
  twPointSetImpl& set = MakeSet({{1, 0, 0}});
  // The order shows in the numbers. Turning (1, 0, 0) gives (0, 1, 0) and shifting gives (1, 1,
  // 0); the other way round it would end at (0, 2, 0).
  set.SetTransform(0, QuarterTurnZ().m);
  set.ApplyTransform(0, false);
  set.SetTransform(0, Translation(1, 0, 0).m);
  set.ApplyTransform(0, false);
  EXPECT_TRUE(VecNear(*set.GetPoint(0), twVec3f(1, 1, 0), 1e-6));
  // Turn first, then shift: the placement maps the original point to where
  // the point is now.
  EXPECT_TRUE(VecNear(Placement(set).TransformPoint({1, 0, 0}), twVec3f(1, 1, 0), 1e-6));
}

TEST_F(PointSetTest, ApplyTransformTurnsNormalsOnlyWhenAsked)
{
  // Covers both ways of storing normals, with and without the request to turn them. The quarter
  // turn takes +x to +y, so a normal that was left alone is easy to tell from a turned one.
  struct Case {
    const char* name;
    int normalId;
    bool withNormals;
    twVec3f want;
  };
  const Case cases[] = {
      {"vectors", 58, true, {0, 1, 0}},
      {"packed", 35, true, {0, 1, 0}},
      {"vectors kept", 58, false, {1, 0, 0}},
      {"packed kept", 35, false, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    twPointSetImpl& set = MakeSet({{0, 0, 0}});
    set.CreateAttribute(c.normalId);
    const twVec3f n(1, 0, 0);
    set.SetNormal(0, &n);
    set.SetTransform(0, QuarterTurnZ().m);
    set.ApplyTransform(0, c.withNormals);
    // Packed normals are quantised to about 1e-3.
    EXPECT_TRUE(VecNear(set.GetNormal(0, 0), c.want, 3e-3)) << c.name;
  }
}

// --- BlendAttributes -----------------------------------------------------------------

TEST_F(PointSetTest, BlendOfNoSourcesZeroesBlendedAttributesAndPointsTheNormalUp)
{
  twPointSetImpl& set = MakeLine(2);
  // Mixes attributes that are blended with two that are not, 39 and 97. Each gets a nonzero value
  // first, so that a zero afterwards must come from the blend.
  for (int id : {15, 18, 33, 39, 58, 86, 97, 413})
    ASSERT_TRUE(set.CreateAttribute(id));
  set.SetAttr15Value(1, 4.0f);
  set.SetAttr18Value(1, twVec2f(1, 2));
  TData32 red;
  red.rgba = {255, 0, 0, 255};
  set.SetColour(1, &red);
  set.SetValueLong(39, 1, 0x00030004);
  set.SetValueVec3f(58, 1, twVec3f(1, 0, 0));
  set.SetValueUShort(86, 1, 12);
  set.SetValueULong(97, 1, 99);
  set.SetValueUChar(413, 1, 5);

  // With a count of 0 the source and weight pointers may be null. The sum of no normals has no
  // direction to normalise, so the normal becomes +z instead of zero.
  set.BlendAttributes(1, 0, nullptr, nullptr);

  EXPECT_EQ(*set.GetPoint(1), twVec3f(0, 0, 0));
  EXPECT_EQ(set.GetAttr15Value(1), 0.0f);
  EXPECT_EQ(*set.GetAttr18Value(1), twVec2f(0, 0));
  EXPECT_EQ(set.GetColour(1)->word, 0u);
  EXPECT_EQ(set.GetValueUShort(86, 1), 0);
  EXPECT_EQ(set.GetValueUChar(413, 1), 0);
  EXPECT_EQ(set.GetNormal(1, 0), twVec3f(0, 0, 1));
  // Grid positions and channels are not blended.
  EXPECT_EQ(set.GetValueLong(39, 1), 0x00030004);
  EXPECT_EQ(set.GetValueULong(97, 1), 99u);
}

TEST_F(PointSetTest, BlendTruncatesIntegersTowardZeroIntoTheirWidth)
{
  struct Case {
    const char* name;
    int id;
    int a, b;  // stored element values (raw bits of the element's width)
    float wa, wb;
    int want;  // raw bits stored
  };
  // Worked through: 200 + 200 = 400, which leaves 400 - 256 = 144 in a byte. 0xFFFF reads as -1,
  // so -1 + 3 = 2. 0xFFFD and 253 both read as -3, and half of that, -1.5, truncates to -1, stored
  // as 0xFFFF or 255.
  const Case cases[] = {
      {"colour byte, 10.5 -> 10", 33, 10, 11, 0.5f, 0.5f, 10},
      {"colour byte keeps the low bits", 33, 200, 200, 1.0f, 1.0f, 144},
      {"16-bit read as signed", 86, 0xFFFF, 3, 1.0f, 1.0f, 2},
      {"16-bit negative truncates up", 86, 0xFFFD, 0, 0.5f, 0.5f, 0xFFFF},
      {"8-bit read as signed", 413, 253, 0, 0.5f, 0.5f, 255},
      {"8-bit keeps the low bits", 535, 100, 100, 1.0f, 1.0f, 200},
  };
  for (const Case& c : cases) {
    twPointSetImpl& set = MakeLine(3);
    ASSERT_TRUE(set.CreateAttribute(c.id));
    // Fetched after the elements and the array exist, because growing the arrays can move them and
    // leave this pointer dangling.
    auto* bytes = static_cast<unsigned char*>(set.GetAttributeData(c.id));
    const int width = c.id == 33 ? 4 : (c.id == 86 ? 2 : 1);
    // Colours get the same value in their four bytes; the other widths are written low byte first,
    // which matches the stored integers on a little-endian machine.
    auto put = [&](int i, int v) {
      for (int k = 0; k < width; ++k)
        bytes[i * width + k] = static_cast<unsigned char>(c.id == 33 ? v : (v >> (8 * k)));
    };
    put(0, c.a);
    put(1, c.b);
    const int sources[] = {0, 1};
    const float weights[] = {c.wa, c.wb};
    set.BlendAttributes(2, 2, sources, weights);
    // Element 2 starts at byte 2 * width: byte 8 for colours, bytes 4 and 5 for 16-bit values,
    // byte 2 for single bytes. For colours the first byte stands for the other three.
    const int got = width == 2 ? bytes[4] | (bytes[5] << 8) : bytes[2 * width];
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(PointSetTest, BlendColoursPerByte)
{
  twPointSetImpl& set = MakeLine(3);
  set.CreateAttribute(33);
  TData32 a, b;
  a.rgba = {10, 20, 30, 40};
  b.rgba = {11, 21, 31, 41};
  set.SetColour(0, &a);
  set.SetColour(1, &b);
  const int sources[] = {0, 1};
  const float weights[] = {0.5f, 0.5f};
  set.BlendAttributes(2, 2, sources, weights);
  // Each byte pair differs by one, so its mean ends in .5 and truncates down to the byte of a.
  // Rounding up or a carry between bytes would change the word.
  EXPECT_EQ(set.GetColour(2)->word, a.word);
}

TEST_F(PointSetTest, BlendIntoASourceReadsEverySourceBeforeWritingIt)
{
  twPointSetImpl& set = MakeLine(2);
  for (int id : {15, 58, 75})
    set.CreateAttribute(id);
  set.SetAttr15Value(0, 2.0f);
  set.SetAttr15Value(1, 4.0f);
  set.SetValueFloat(75, 0, 2.0f);
  set.SetValueFloat(75, 1, 4.0f);
  set.SetValueVec3f(58, 0, twVec3f(1, 0, 0));
  set.SetValueVec3f(58, 1, twVec3f(0, 1, 0));
  const int sources[] = {0, 1};
  const float weights[] = {0.5f, 0.5f};
  // Element 0 is both target and source: 0.5 * 2 + 0.5 * 4 = 3. Storing a partial sum before the
  // last source is read would corrupt the result.
  set.BlendAttributes(0, 2, sources, weights);

  EXPECT_EQ(set.GetAttr15Value(0), 3.0f);
  // Blended once, from the values before the blend (not 3.5 from a second
  // pass over its own result).
  EXPECT_EQ(set.GetValueFloat(75, 0), 3.0f);
  // The normal is the normalised mean of the sources' own normals.
  EXPECT_TRUE(VecNear(set.GetNormal(0, 0), twVec3f(0.5f, 0.5f, 0).Normalized(), 1e-6));
  EXPECT_EQ(*set.GetPoint(0), twVec3f(0.5f, 0, 0));
}

// --- Clear ------------------------------------------------------------------------------


TEST_F(PointSetTest, ClearRemovesThisSetFromItsPartners)
{
  // Partner ids are object indices that are looked up through the manager registered for
  // kPointSets, so the sets also need matching SetIndex values.
  kernel.database.UseObjectMgr(static_cast<int>(kPointSets), &registry);
  twPointSetImpl& a = MakeLine(2);
  twPointSetImpl& b = MakeLine(2);
  a.SetIndex(1);
  b.SetIndex(2);
  registry.objects = {{1, &a}, {2, &b}};
  a.AddId(1);  // listed in its own set: cleared without tripping over itself
  a.AddId(2);
  a.AddId(9);  // no such object
  b.AddId(1);
  b.AddId(3);

  // Walks the ids 1, 2 and 9: the first is the set itself, the second is b, which loses its entry
  // 1, and the third resolves to null and is passed over. Entry 3 of b belongs to another partner
  // and stays.
  a.Clear();

  EXPECT_EQ(*b.GetIds(), (std::set<int>{3}));
  EXPECT_TRUE(a.GetIds()->empty());
  EXPECT_EQ(a.GetNumElements(), 0);
}

TEST_F(PointSetTest, DestroyingASetRemovesItFromItsPartners)
{
  kernel.database.UseObjectMgr(static_cast<int>(kPointSets), &registry);
  twPointSetImpl& b = MakeLine(1);
  b.SetIndex(2);
  b.AddId(1);
  {
    // A local set, so leaving the block runs its destructor while b is still registered. The map
    // keeps the old address of a afterwards; the fixture's destructor empties it before b is
    // destroyed.
    twPointSetImpl a(&kernel.app, kPointSets, kPointSets);
    a.SetIndex(1);
    a.AddId(2);
    registry.objects = {{1, &a}, {2, &b}};
  }
  EXPECT_TRUE(b.GetIds()->empty());
}

TEST_F(PointSetTest, ClearWithoutAPointManagerStillClears)
{
  twPointSetImpl& a = MakeLine(2);
  a.SetIndex(1);
  a.AddId(2);
  a.Clear();
  EXPECT_TRUE(a.GetIds()->empty());
  // The first half runs with a database but no manager for point sets, this half with no database
  // at all. In both cases the set's own ids must still be emptied.
  kernel.app.dataBaseMgr = nullptr;
  a.AddId(2);
  a.Clear();
  EXPECT_TRUE(a.GetIds()->empty());
}

TEST_F(PointSetTest, ClearKeepsGridLayersPlanesAndReferencePoints)
{
  twPointSetImpl& set = MakeLine(3);
  set.SetAuxFlag(true);
  set.SetScanFlag(true);
  set.SetGridKind(2);
  set.SetGridColumns(640);
  set.SetGridRows(480);
  set.SetLayerTextureId(352, 5);
  const twPlane3d plane;
  set.AddClipPlane(7, &plane);
  const std::vector<int> group = {0, 1};
  set.SetGroup(4, &group);
  set.SetNumSlices(2);
  const twVec3f ref(1, 2, 3);
  set.SetReferencePointC(&ref);
  set.SetTag(5);
  set.SetTolerance(0.5f);
  set.CreateAttribute(72);

  // Clear is not a full reset. Contents go, and the tag and tolerance return to -1, while the
  // raster description, the layer settings, the clip planes and the reference point survive for
  // the next fill.
  set.Clear();

  EXPECT_FALSE(set.GetAuxFlag());
  EXPECT_EQ(set.GetNumGroups(), 0);
  EXPECT_EQ(set.GetNumSlices(), 0);
  EXPECT_EQ(set.GetListRecord(0), nullptr);
  EXPECT_EQ(set.GetTag(), -1);
  EXPECT_EQ(set.GetTolerance(), -1.0f);
  EXPECT_FALSE(set.HasAttribute(27));
  EXPECT_TRUE(set.GetScanFlag());
  EXPECT_EQ(set.GetGridKind(), 2);
  EXPECT_EQ(set.GetGridColumns(), 640);
  EXPECT_EQ(set.GetGridRows(), 480);
  EXPECT_EQ(set.GetLayerTextureId(352), 5);
  EXPECT_EQ(set.GetNumClipPlanes(), 1);
  EXPECT_EQ(*set.GetReferencePointC(), ref);
}

// --- Closest-point queries -------------------------------------------------------------

TEST_F(PointSetTest, ClosestPointFollowsDeletionsAndMovedPoints)
{
  // 40 points: point 0 lies in a leaf far from the query.
  twPointSetImpl& set = MakeLine(40);
  const float p[3] = {25.2f, 0, 0};
  // Point 25 is 0.2 away, so it is found within a radius of 10, while a radius of 0.1 finds
  // nothing and gives -1.
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0), 25);
  EXPECT_EQ(set.FindClosestPoint(p, 0.1f, false, 255, 0), -1);

  set.DeleteElement(25);
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0), 26);

  // Only about 0.05 from the query, closer than point 26 at 0.8. A search still working from the
  // old position of point 0 at x = 0 would miss it.
  const twVec3f moved(25.25f, 0.01f, 0);
  set.SetPointV(0, &moved);
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0), 0);

  const int added = set.AddElement();
  const twVec3f exact(25.2f, 0, 0);
  set.SetPointXYZ(added, exact.x, exact.y, exact.z);
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0), added);
}

TEST_F(PointSetTest, ClosestPointOnAnEmptySetIsMinusOne)
{
  // One element slot remains after the deletion, so the queries have to judge emptiness by live
  // points and not by the number of elements.
  twPointSetImpl& set = MakeLine(1);
  set.DeleteElement(0);
  const float p[3] = {0, 0, 0};
  const float n[3] = {0, 0, 1};
  const unsigned char red[4] = {255, 0, 0, 255};
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0), -1);
  EXPECT_EQ(set.FindClosestPointByColour(p, red, 10.0f, false, 255, 0), -1);
  EXPECT_EQ(set.FindClosestPointByNormal(p, n, 10.0f, false, 255, 0), -1);
  EXPECT_EQ(set.FindClosestPointByNormalAndColour(p, n, red, 10.0f, false, 255, 0), -1);
}

TEST_F(PointSetTest, ClosestPointFiltersOnElementFlags)
{
  twPointSetImpl& set = MakeLine(20);
  set.SetElementHidden(6, true);
  // Bit 5 is the mask 0x20 used below. The fourth argument admits elements that share a bit with
  // it, the fifth rejects those that do. With 0x20 only point 12 qualifies; rejecting 0x04 drops
  // the hidden point 6 and leaves 7.
  set.SetElementFlagBit(12, 5);
  const float p[3] = {6.1f, 0, 0};
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0), 6);
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, true, 255, 0), 7);
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 0x20, 0), 12);
  EXPECT_EQ(set.FindClosestPoint(p, 10.0f, false, 255, 0x04), 7);
}

TEST_F(PointSetTest, ClosestPointByColourAndNormal)
{
  twPointSetImpl& set = MakeLine(20);
  set.CreateAttribute(33);
  TData32 red, green;
  red.rgba = {255, 0, 0, 255};
  green.rgba = {0, 255, 0, 255};
  // Red falls on multiples of 3, and the normals set later point up on multiples of 4. From x =
  // 7.1 the nearest red point is 6, the nearest upward one 8, and the nearest with both 12, which
  // beats point 0.
  for (int i = 0; i < 20; ++i)
    set.SetColour(i, i % 3 == 0 ? &red : &green);
  const float p[3] = {7.1f, 0, 0};
  const float up[3] = {0, 0, 1};
  // Close to the stored red but not equal to it, so the colour match has to allow some difference.
  // The grey below is too far from both colours.
  const unsigned char queryRed[4] = {255, 30, 0, 255};
  const unsigned char grey[4] = {128, 128, 128, 255};
  EXPECT_EQ(set.FindClosestPointByColour(p, queryRed, 10.0f, false, 255, 0), 6);
  EXPECT_EQ(set.FindClosestPointByColour(p, grey, 10.0f, false, 255, 0), -1);
  // Without normals the normal query is the plain one, the combined one fails.
  EXPECT_EQ(set.FindClosestPointByNormal(p, up, 10.0f, false, 255, 0), 7);
  EXPECT_EQ(set.FindClosestPointByNormalAndColour(p, up, queryRed, 10.0f, false, 255, 0), -1);

  for (int normalId : {58, 35}) {
    // Both kinds are removed first because vector normals take precedence over packed ones. A
    // leftover attribute 58 would hide the packed values in the second round.
    set.DeleteAttribute(58);
    set.DeleteAttribute(35);
    set.CreateAttribute(normalId);
    for (int i = 0; i < 20; ++i) {
      const twVec3f n = i % 4 == 0 ? twVec3f(0, 0, 1) : twVec3f(1, 0, 0);
      set.SetNormal(i, &n);
    }
    EXPECT_EQ(set.FindClosestPointByNormal(p, up, 10.0f, false, 255, 0), 8) << normalId;
    EXPECT_EQ(set.FindClosestPointByNormalAndColour(p, up, queryRed, 10.0f, false, 255, 0), 12) << normalId;
  }

  // Turning the normals after a query must not leave the tree pruning by
  // the old ones.
  for (int i = 0; i < 20; ++i) {
    const twVec3f n = i == 7 ? twVec3f(0, 0, 1) : twVec3f(1, 0, 0);
    set.SetNormal(i, &n);
  }
  EXPECT_EQ(set.FindClosestPointByNormal(p, up, 10.0f, false, 255, 0), 7);
}

TEST_F(PointSetTest, ClosestPointSurvivesArraysMovedBehindTheTreesBack)
{
  twPointSetImpl& set = MakeSet({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  set.DeleteElement(0);
  const float origin[3] = {0, 0, 0};
  EXPECT_EQ(set.FindClosestPoint(origin, 10.0f, false, 255, 0), 1);

  // Compaction renumbers the points without any release.
  set.CompactElements();
  EXPECT_EQ(*set.GetPoint(0), twVec3f(1, 0, 0));
  EXPECT_EQ(set.FindClosestPoint(origin, 10.0f, false, 255, 0), 0);

  // Growing the arrays moves the positions without any release.
  set.Reserve(100000);
  const float far[3] = {2.2f, 0, 0};
  EXPECT_EQ(set.FindClosestPoint(far, 10.0f, false, 255, 0), 1);
}

// --- Position hash ----------------------------------------------------------------------

TEST_F(PointSetTest, HashedValuesAreFoundByTheirCurrentValue)
{
  twPointSetImpl& set = MakeSet();
  // The first and third values are equal on purpose: a lookup gives the first entered, and the
  // third becomes the answer once the first has changed.
  const twVec3f values[] = {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}};
  for (const twVec3f& v : values)
    set.SetHashedValue3(27, set.AddElement(), &v);
  EXPECT_EQ(*set.GetPoint(1), values[1]);
  EXPECT_EQ(set.FindHashedValue3(27, &values[1], 1e-6), 1);
  EXPECT_EQ(set.FindHashedValue3(27, &values[0], 1e-6), 0);
  const twVec3f absent(7, 8, 9);
  EXPECT_EQ(set.FindHashedValue3(27, &absent, 1e-6), -1);

  // A changed value leaves its entry behind, and the entry no longer matches.
  set.SetValueVec3f(27, 0, twVec3f(9, 9, 9));
  EXPECT_EQ(set.FindHashedValue3(27, &values[0], 1e-6), 2);

  // A deleted point is never found, though its entry and value stay.
  set.DeleteElement(2);
  set.SetValueVec3f(27, 2, values[0]);
  EXPECT_EQ(set.FindHashedValue3(27, &values[0], 1e-6), -1);

  set.ClearPositionHash();
  EXPECT_EQ(set.FindHashedValue3(27, &values[1], 1e-6), -1);
}

TEST_F(PointSetTest, HashingAnAttributeTwiceKeepsTheFirstMatch)
{
  twPointSetImpl& set = MakeSet({{0, 0, 0}, {3, 1, 2}, {5, 5, 5}, {3, 1, 2}});
  set.DeleteElement(2);
  // Restores the value that deletion zeroed, so that only the deleted state can keep this point
  // from being found.
  set.SetValueVec3f(27, 2, twVec3f(5, 5, 5));
  set.HashAttribute(27);
  set.HashAttribute(27);
  const twVec3f query(3, 1, 2);
  EXPECT_EQ(set.FindHashedValue3(27, &query, 1e-6), 1);
  const twVec3f deleted(5, 5, 5);
  EXPECT_EQ(set.FindHashedValue3(27, &deleted, 1e-6), -1);
}

TEST_F(PointSetTest, HashedLookupWithNormalSkipsDisagreeingNormals)
{
  twPointSetImpl& set = MakeSet({{1, 1, 1}, {1, 1, 1}});
  set.CreateAttribute(58);
  const twVec3f up(0, 0, 1), down(0, 0, -1);
  set.SetNormal(0, &up);
  set.SetNormal(1, &down);
  set.HashAttribute(27);
  const twVec3f p(1, 1, 1);
  EXPECT_EQ(set.FindHashedValue3WithNormal(27, &p, &down, 1e-6, 0.5), 1);
  EXPECT_EQ(set.FindHashedValue3WithNormal(27, &p, &up, 1e-6, 0.5), 0);
  // At a right angle to both stored normals, so neither agrees with it and the lookup fails
  // although both positions match.
  const twVec3f side(1, 0, 0);
  EXPECT_EQ(set.FindHashedValue3WithNormal(27, &p, &side, 1e-6, 0.5), -1);
}

TEST_F(PointSetTest, HashedUvValues)
{
  twPointSetImpl& set = MakeLine(3);
  set.CreateAttribute(352);
  // The two values share their second component, so telling them apart depends on the first.
  const twVec2f a(0.25f, 0.5f), b(0.75f, 0.5f);
  set.SetHashedValue2(352, 0, &a);
  set.SetHashedValue2(352, 2, &b);
  EXPECT_EQ(*set.GetValueVec2f(352, 2), b);
  EXPECT_EQ(set.FindHashedValue2(352, &b, 1e-6), 2);
  EXPECT_EQ(set.FindHashedValue2(352, &a, 1e-6), 0);
}

// --- Subsampling -----------------------------------------------------------------------------

TEST_F(PointSetTest, SubsampleOfEveryPointSkipsHiddenAndDeletedOnes)
{
  twPointSetImpl& set = MakeLine(10);
  set.SetElementHidden(3, true);
  set.DeleteElement(7);
  // The leftover 42 checks that the result replaces the vector's contents instead of being
  // appended.
  std::vector<int> out = {42};
  set.Subsample(1.0f, &out, 0);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9}));
  // A third argument of 7 selects no known way of sampling. The output is emptied rather than left
  // with the earlier result.
  set.Subsample(1.0f, &out, 7);
  EXPECT_TRUE(out.empty());
}

TEST_F(PointSetTest, SubsampleOfHalfTheCloud)
{
  twPointSetImpl& set = MakeLine(1000);
  std::vector<int> out;
  set.Subsample(0.5f, &out, 0);
  // Half of 1000 points is 500, and one extra is tolerated for rounding. This way of sampling also
  // returns the indices in ascending order.
  EXPECT_GE(out.size(), 500u);
  EXPECT_LE(out.size(), 501u);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));

  set.CreateAttribute(58);
  for (int i = 0; i < 1000; ++i) {
    const twVec3f n = i % 2 ? twVec3f(0, 0, 1) : twVec3f(1, 0, 0);
    set.SetNormal(i, &n);
  }
  // With normals present, the third argument 1 is tried. Just a lower bound on the count is
  // checked here, and no order.
  set.Subsample(0.5f, &out, 1);
  EXPECT_GE(out.size(), 500u);
  // A set drops repeated indices, so equal sizes prove that no point was picked twice.
  std::set<int> distinct(out.begin(), out.end());
  EXPECT_EQ(distinct.size(), out.size());
}

}  // namespace
