/*
 * Checks how a poly surface resolves, replaces and releases the point sets its slots refer to by
 * index. The fixture registers a PointMgr with the FakeKernel as the manager for kPointSets and
 * fills it with indices 1 to 8, so slot calls on a Surface built with the same app end up there.
 * PointMgr logs the deletions it is asked for, and the tests compare that log to tell which slots
 * own what they name.
 */
#include "FakeKernel.h"
#include "twObjectMgrAdaptor.h"
#include "twPointSetImpl.h"
#include "twPolySurfaceAdaptor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using twTypeCode::kPointSets;

// A point-set manager that owns real point sets and records deletions.
class PointMgr : public twObjectMgrAdaptor {
public:
  ~PointMgr() override
  {
    for (auto& [index, set] : objects_)
      delete set;
  }
  const wchar_t* GetTypeName() override { return L"Point"; }
  void Clear() override {}
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return false; }
  bool DeleteObject(int index, bool keep) override
  {
    // Logged before the lookup, so the list holds requests, failed ones included, and an exact
    // comparison also shows that nothing else was asked for.
    deleted.push_back(index);
    twBasicObject* set = Find(index);
    if (!set)
      return false;
    // Erased before the delete, so the destructor can't free the set a second time; with keep set
    // the object lives on outside the map.
    objects_.erase(index);
    if (!keep)
      delete set;
    return true;
  }
  void Add(int index)
  {
    auto* set = new twPointSetImpl(app_, kPointSets, kPointSets);
    set->SetIndex(index);
    objects_[index] = set;
  }
  std::vector<int> deleted;
};

// The surface-point questions belong to the concrete surface (the mesh).
class Surface : public twPolySurfaceAdaptor {
public:
  using twPolySurfaceAdaptor::twPolySurfaceAdaptor;
  bool IsSurfacePointValid(const ConstrainedPoint&) override { return false; }
  bool GetSurfacePointPosition(const ConstrainedPoint&, twVec3f&, int) override { return false; }
  bool GetSurfacePointNormal(const ConstrainedPoint&, twVec3f&) override { return false; }
  bool GetSurfacePointAverageNormal(const ConstrainedPoint&, twVec3f&, int) override { return false; }
};

class PolySurfaceTest : public ::testing::Test {
protected:
  PolySurfaceTest()
  {
    // Must come before the Add calls, which pass app_ on to each new point set.
    points.SetApp(&kernel.app);
    kernel.database.UseObjectMgr(kPointSets, &points);
    for (int i = 1; i <= 8; ++i)
      points.Add(i);
  }
  // Declared before points, hence destroyed after it: the manager goes while the kernel still
  // exists.
  FakeKernel kernel;
  PointMgr points;
};

TEST_F(PolySurfaceTest, NewSurfaceNamesNoPointSet)
{
  Surface surface(&kernel.app, 0x12000000, 0x12000000);
  for (int slot = 0; slot < twPolySurfaceAdaptor::kMainSlots; ++slot)
    EXPECT_EQ(surface.GetPointSetSlot(slot), nullptr);
  EXPECT_EQ(surface.GetAuxPointSetSlot(59), nullptr);
  EXPECT_EQ(surface.GetExtraPointSetA(), nullptr);
  EXPECT_EQ(surface.GetExtraPointSetB(), nullptr);
}

TEST_F(PolySurfaceTest, MainSlotsOwnTheirPointSets)
{
  Surface surface(&kernel.app, 0x12000000, 0x12000000);
  surface.SetPointSetSlot(0, 5);
  ASSERT_NE(surface.GetPointSetSlot(0), nullptr);
  EXPECT_EQ(surface.GetPointSetSlot(0)->GetIndex(), 5);
  surface.SetPointSetSlot(0, 7);
  EXPECT_EQ(points.deleted, (std::vector<int>{5})) << "the replaced point set is deleted";
  surface.SetPointSetSlot(0, 7);
  EXPECT_EQ(points.deleted.size(), 1u) << "the same index again deletes nothing";

  surface.SetExtraPointSetA(3);
  surface.SetExtraPointSetA(4);
  EXPECT_TRUE(points.HasObject(3)) << "extras are replaced without deleting";
  surface.SetAuxPointSetSlot(2, 9);
  EXPECT_EQ(surface.GetAuxPointSetSlot(2), nullptr) << "an index the manager does not know";
}

TEST_F(PolySurfaceTest, DestructionDeletesEveryOwnedPointSet)
{
  {
    Surface surface(&kernel.app, 0x12000000, 0x12000000);
    surface.SetPointSetSlot(0, 1);
    surface.SetPointSetSlot(2, 2);
    surface.SetExtraPointSetA(6);
  }
  // Main slots come first in slot order, then extra A; the empty slot 1 leaves no request in the
  // log. An extra is thus deleted with its surface, although replacing one deletes nothing.
  EXPECT_EQ(points.deleted, (std::vector<int>{1, 2, 6}));
}

TEST_F(PolySurfaceTest, TransformsBelongToTheParts)
{
  Surface surface(&kernel.app, 0x12000000, 0x12000000);
  // A shift by 5 along x, held in element 3; afterwards the surface still reports 0 there and 1 in
  // element 0.
  const float moved[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  surface.SetTransform(0, moved);
  float out[16];
  surface.GetTransform(out, 0);
  EXPECT_EQ(out[3], 0.0f);
  EXPECT_EQ(out[0], 1.0f);
  surface.SetElementHidden(3, true);
  EXPECT_FALSE(surface.IsElementHidden(3));
  EXPECT_EQ(surface.LoadTransformFile(0, L"/nonexistent/x.twf"), 0);
}

}  // namespace
