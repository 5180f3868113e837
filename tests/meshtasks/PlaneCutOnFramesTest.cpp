// The plane cut task (0x2017) on what a scan gives: open frames with a
// rim and a dropout, their rows at exact heights, several frames as meshes
// of their own, each placed by its own transform.  Whatever the plane
// meets (a whole row lying in it, the top of the frames touched, the plane
// turned over), a cut must leave the faces wholly on the kept side as they
// were, make no face without area, add no face lying in the plane and keep
// exactly the area on the kept side (PlaneCutOracle).

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "PlaneCutOracle.h"
#include "twPlane3f.h"
#include "twScannedShape.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

// Named: the tests of this program share unity batches.
namespace plane_cut_frames_test {

constexpr int kPlaneCut = 0x2017;
constexpr float kPitch = PlaneCutOracle::kPitch;
constexpr float kTop = PlaneCutOracle::kTop;
using Corners = PlaneCutOracle::Corners;

MeshShape Frame()
{
  const PlaneCutOracle::Shape frame = PlaneCutOracle::Frame(-40, 50, 3.0f);
  MeshShape shape;
  shape.points = frame.points;
  shape.faces = frame.faces;
  return shape;
}

bool Runs(MeshTaskHost& host, const twPlane3f& plane, int deleteSide)
{
  auto* record = static_cast<twTaskDataPlaneCutMesh*>(host.NewRecord(kPlaneCut));
  if (!record)
    return false;
  record->plane = plane;
  record->fineCut = true;
  record->deleteSide = deleteSide;
  const bool ok = host.Run(kPlaneCut, record);
  record->Release();
  return ok;
}

struct Case {
  const char* name;
  float height;
  bool turned;
  int deleteSide;
};

// A level plane through a row, at the top or bottom row and between rows,
// either way up, each side deleted or both kept.
const Case kLevelCases[] = {
    {"through a row, above deleted", 4 * kPitch, false, 1},
    {"through a row, below deleted", 4 * kPitch, false, 2},
    {"through a row, both kept", 4 * kPitch, false, 0},
    {"through a row, turned, above deleted", 4 * kPitch, true, 1},
    {"touching the top, above deleted", kTop, false, 1},
    {"touching the top, both kept", kTop, false, 0},
    {"touching the top, turned, below deleted", kTop, true, 1},
    {"touching the top, turned, above deleted", kTop, true, 2},
    {"touching the bottom, turned, below deleted", 0.0f, true, 1},
    {"between rows", 3.4f * kPitch, false, 1},
};

TEST(PlaneCutOnFrames, ALevelPlaneThroughRowsCutsCleanly)
{
  for (const Case& c : kLevelCases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, Frame());
    const std::vector<Corners> before = PlaneCutOracle::PlacedFaces(mesh);
    const twPlane3f plane = PlaneCutOracle::Level(c.height, c.turned);
    ASSERT_TRUE(Runs(host, plane, c.deleteSide));
    PlaneCutOracle::ExpectCleanCut(mesh, before, plane, c.deleteSide);
  }
}

// A plane touching the top of a frame with its positive side up finds
// nothing above: the cut changes no face.  Turned over it takes all.
TEST(PlaneCutOnFrames, APlaneTouchingTheTopTakesNothingOrEverything)
{
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "up");
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, Frame());
    const std::vector<Corners> before = PlaneCutOracle::PlacedFaces(mesh);
    ASSERT_TRUE(Runs(host, PlaneCutOracle::Level(kTop, turned), 1));
    const std::vector<Corners> after = PlaneCutOracle::PlacedFaces(mesh);
    if (turned)
      EXPECT_TRUE(after.empty()) << after.size() << " faces left";
    else
      EXPECT_TRUE(after == before);
  }
}

// Frames of a scan kept as meshes of their own, each stored as the scanner
// saw it and placed in the scene by its own transform: turned about the
// table's axis, raised or lowered a little, one tipped.  The plane is met
// where the frames are drawn, not where their stored coordinates lie.
TEST(PlaneCutOnFrames, FramesAsMeshesOfTheirOwnAreCutWherePlaced)
{
  struct Placing {
    float degrees, rise, tip;
  };
  const Placing placings[] = {{10, 0.05f, 0}, {130, 0.1f, 0}, {250, -0.3f, 4}};
  const Case cuts[] = {{"through the middle, above deleted", 4 * kPitch, false, 1},
                       {"through the middle, below deleted", 4 * kPitch, false, 2},
                       {"through the middle, both kept", 4 * kPitch, false, 0},
                       {"touching the top, turned, below deleted", kTop, true, 1}};
  for (const Case& c : cuts) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    std::vector<twTriMesh*> frames;
    std::vector<std::vector<Corners>> before;
    for (size_t i = 0; i < std::size(placings); ++i) {
      twTriMesh* mesh = host.AddMesh(int(i) + 1, Frame());
      const twXformf placement = PlaneCutOracle::Placement(placings[i].degrees, placings[i].rise, placings[i].tip);
      mesh->SetTransform(0, placement.m);
      frames.push_back(mesh);
      before.push_back(PlaneCutOracle::PlacedFaces(mesh));
    }
    const twPlane3f plane = PlaneCutOracle::Level(c.height, c.turned);
    ASSERT_TRUE(Runs(host, plane, c.deleteSide));
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      twXformf placement;
      frames[i]->GetTransform(placement.m, 0);
      EXPECT_FALSE(placement.IsIdentity()) << "the placement stays";
      PlaneCutOracle::ExpectCleanCut(frames[i], before[i], plane, c.deleteSide, 1e-5);
    }
  }
}

// Faces ordered by their corners, for multisets of faces.
struct FaceOrder {
  bool operator()(const Corners& a, const Corners& b) const
  {
    for (int k = 0; k < 3; ++k) {
      const std::array<float, 3> p{a[k].x, a[k].y, a[k].z}, q{b[k].x, b[k].y, b[k].z};
      if (p != q)
        return p < q;
    }
    return false;
  }
};
using Faces = std::multiset<Corners, FaceOrder>;

// Whether a face has three corners apart; a face without (as a scan may
// hold) is the mesh rebuild's to drop, not the split's.
bool HasThreeCorners(const Corners& c) { return !(c[0] == c[1] || c[1] == c[2] || c[2] == c[0]); }

// Splits the placed frames (all selected) in two with the plane and checks
// that each frame was judged where it is drawn and that the two new meshes,
// which keep no placement of their own, hold their faces where the frames
// showed them: a face wholly on one side reappears unmoved in that side's
// mesh, a face across the plane in neither.  The frames are gone.
void SplitAndCheck(MeshTaskHost& host, const std::vector<twTriMesh*>& frames, const twPlane3f& plane)
{
  Faces before;
  std::set<int> framesIndices;
  for (twTriMesh* mesh : frames) {
    framesIndices.insert(mesh->GetIndex());
    for (const Corners& c : PlaneCutOracle::PlacedFaces(mesh))
      before.insert(c);
  }
  auto* record = static_cast<twTaskDataPlaneCutMesh*>(host.NewRecord(kPlaneCut));
  ASSERT_NE(record, nullptr);
  record->plane = plane;
  record->fineCut = false;
  record->splitInTwo = true;
  ASSERT_TRUE(host.Run(kPlaneCut, record));
  record->Release();

  std::vector<twTriMesh*> made;
  for (int index = 0; index < 100; ++index)
    if (twTriMesh* m = host.Meshes()->FindMesh(index)) {
      EXPECT_EQ(framesIndices.count(index), 0u) << "the split frames are deleted";
      made.push_back(m);
    }
  ASSERT_EQ(made.size(), 2u);

  // Which side a face lies on where it is drawn: +1, -1, 0 across, 2
  // too near the plane to tell (left to rounding).
  constexpr double kNear = 1e-4;
  const auto sideOf = [&](const Corners& c) {
    bool above = false, below = false, near = false;
    for (const twVec3f& p : c) {
      const double d = PlaneCutOracle::SignedDistance(plane, p);
      above |= d > kNear, below |= d < -kNear, near |= std::fabs(d) <= kNear;
    }
    return above && below ? 0 : near ? 2 : above ? 1 : -1;
  };
  Faces expected[2];  // [0] positive, [1] negative
  for (const Corners& c : before)
    if (const int side = sideOf(c); HasThreeCorners(c) && (side == 1 || side == -1))
      expected[side == 1 ? 0 : 1].insert(c);
  ASSERT_FALSE(expected[0].empty());
  ASSERT_FALSE(expected[1].empty());

  for (twTriMesh* m : made) {
    twXformf placement;
    m->GetTransform(placement.m, 0);
    EXPECT_TRUE(placement.IsIdentity());
    const std::vector<Corners> faces = PlaneCutOracle::PlacedFaces(m);
    ASSERT_FALSE(faces.empty());
    int above = 0, below = 0;
    for (const Corners& c : faces)
      above += sideOf(c) == 1, below += sideOf(c) == -1;
    const int side = above >= below ? 0 : 1;
    Faces clear;
    int moved = 0, wrongSide = 0;
    for (const Corners& c : faces) {
      moved += before.count(c) == 0;
      const int s = sideOf(c);
      wrongSide += s != (side == 0 ? 1 : -1) && s != 2;
      if (s != 2 && HasThreeCorners(c))
        clear.insert(c);
    }
    EXPECT_EQ(moved, 0) << "faces not where the frames drew them";
    EXPECT_EQ(wrongSide, 0) << "faces off the mesh's side";
    EXPECT_TRUE(clear == expected[side]) << clear.size() << " faces wholly on the side instead of "
                                         << expected[side].size();
  }
}

TEST(PlaneCutOnFrames, SplittingPlacedFramesInTwoKeepsEachFaceWhereItWasDrawn)
{
  struct Placing {
    float degrees, rise, tip;
  };
  const Placing placings[] = {{10, 0.05f, 0}, {130, 0.1f, 0}, {250, -0.3f, 4}};
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "up");
    MeshTaskHost host;
    std::vector<twTriMesh*> frames;
    for (size_t i = 0; i < std::size(placings); ++i) {
      twTriMesh* mesh = host.AddMesh(int(i) + 1, Frame());
      const twXformf placement = PlaneCutOracle::Placement(placings[i].degrees, placings[i].rise, placings[i].tip);
      mesh->SetTransform(0, placement.m);
      frames.push_back(mesh);
    }
    SplitAndCheck(host, frames, PlaneCutOracle::Level(3.4f * kPitch, turned));
  }
}

// The shared scan's frames as the scanner stores them, each turned back by
// its table angle and placed by the turn: open frames in many pieces with
// rims, split in two through the middle of the shape.
TEST(PlaneCutOnFrames, SplittingTheScansPlacedFramesInTwoKeepsEachFaceWhereItWasDrawn)
{
  const twScannedShape& scan = twScannedShape::Get();
  ASSERT_TRUE(scan.Ok()) << scan.Error();
  float low = 1e30f, high = -1e30f;
  const std::vector<float>& all = scan.Joined().positions;
  for (size_t k = 1; k < all.size(); k += 3)
    low = std::min(low, all[k]), high = std::max(high, all[k]);
  MeshTaskHost host;
  std::vector<twTriMesh*> frames;
  for (const twScannedShape::Frame& frame : scan.Frames()) {
    const twXformf placement = PlaneCutOracle::Placement(float(frame.degrees), 0.0f, 0.0f);
    const twXformf back = PlaneCutOracle::Placement(-float(frame.degrees), 0.0f, 0.0f);
    MeshShape shape;
    const std::vector<float>& p = frame.mesh.positions;
    for (size_t k = 0; k + 2 < p.size(); k += 3)
      shape.points.push_back(back.TransformAffinePoint({p[k], p[k + 1], p[k + 2]}));
    const std::vector<int32_t>& f = frame.mesh.faces;
    for (size_t k = 0; k + 2 < f.size(); k += 3)
      shape.faces.push_back({f[k], f[k + 1], f[k + 2]});
    twTriMesh* mesh = host.AddMesh(int(frames.size()) + 1, shape);
    mesh->SetTransform(0, placement.m);
    frames.push_back(mesh);
  }
  SplitAndCheck(host, frames, PlaneCutOracle::Level(0.5f * (low + high), false));
}

}  // namespace plane_cut_frames_test
