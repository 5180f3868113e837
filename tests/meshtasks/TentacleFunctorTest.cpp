// The tentacle functors of the morphing task on the real mesh module's
// meshes: the source is the manager's primary mesh, the target its
// secondary one, and every functor runs through the manager's walks as the
// morphing task runs it.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "MorphFixture.h"
#include "theAttachMeshToTargetFunc.h"
#include "theAttachMeshToTargetFunc2.h"
#include "theClearTentaclCPEXFunc.h"
#include "theCreateTentaclCPEXFunc.h"
#include "theRaytraceMeshOnTargetFunc.h"
#include "theRefineClosestPointOnTargetFunc.h"
#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "theRelaxhMeshOnTargetFunc.h"
#include "theRelaxhMeshOnTargetFunc2.h"
#include "theUpdateMeshFromTentacleFunc.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTentacleNeighbourMap.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

using MorphAttr::kAnchors;
using MorphAttr::kTentacles;
using twTypeCode::kMeshes;
using twVertexAttr::kColours;
// Walk mode the scene uses by default. A walk in it is expected to reach the source and leave the
// target alone, which the create test checks by looking for tentacles on the target.
constexpr int kSourceMode = 7;
// Walk mode for the selection test, which expects the functors to visit the selected vertices and
// pass over the others.
constexpr int kSelectedVertices = 16;
// Taken from the relaxing base class so that the tests look at the very bit the functors use.
// Creating tentacles clears it, refinement sets it.
constexpr int kSettledBit = theRelaxhMeshOnTargetBaseFunc::kSettledBit;

// Gives the tests a length scale, so that one tolerance such as 1e-5 means the same share of a
// small mesh as of a large one.
double BoxDiagonal(twTriMesh* mesh)
{
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  return (box.max - box.min).Length();
}

// Returns a copy, so an end read before a walk does not change with the record.
twVec3f EndOf(const ConstrainedPointEx& t) { return {t.position[0], t.position[1], t.position[2]}; }

// A sphere whose radius wobbles with direction, so that closest points,
// normal lines and radial projections differ.
MeshShape WobblySphere(float radius, int rings, int segments)
{
  MeshShape shape = MeshTaskShapes::Sphere(radius, rings, segments);
  for (twVec3f& p : shape.points) {
    // The factor stays between 0.94 and 1.06, because the sine and cosine product lies within -1
    // and 1. A point 1.4 from the origin therefore ends between 1.316 and 1.484 from it, still
    // well clear of a source of radius 1.
    const float s = 1.0f + 0.06f * std::sin(3.0f * p.x / radius) * std::cos(2.0f * p.y / radius);
    p = p * s;
  }
  return shape;
}

// Both figures are shares of the target's box diagonal, not lengths.
struct Spread {
  double max = 0.0;
  double rms = 0.0;
};

// Sets up one source and one target in a mesh module of its own, so no state passes between tests.
// The tentacle records live in a vertex attribute of the source, which the functors read and
// write. Create, or a hand-made attribute, must therefore come before any access through Tentacle.
class TentacleScene {
public:
  TentacleScene(const MeshShape& source, const MeshShape& target)
  {
    source_ = host.AddMesh(MorphScene::kSource, source, false);
    target_ = host.AddMesh(MorphScene::kTarget, target, false);
    // The two roles have to be assigned before the first walk: the default walk mode picks the
    // primary mesh, and the functors under test are given the index of the secondary one.
    host.Meshes()->SetPrimaryMeshIndex(MorphScene::kSource);
    host.Meshes()->SetSecondaryMeshIndex(MorphScene::kTarget);
    host.Meshes()->SetTraversalFilter(true, false, false);
  }

  twTriMesh* Source() { return source_; }
  twTriMesh* Target() { return target_; }
  // The array is looked up anew on each call and not cached, because a walk may create or remove
  // the attribute. Don't keep the pointer, or a reference from Tentacle, across such a walk.
  ConstrainedPointEx* Tentacles() { return static_cast<ConstrainedPointEx*>(Vertices(source_)->GetAttributeData(kTentacles)); }
  ConstrainedPointEx& Tentacle(int v) { return Tentacles()[v]; }
  // Kind 255 marks a tentacle without a surface point; its other fields then say nothing about the
  // target.
  bool Attached(int v) { return Tentacle(v).point.kind != 255; }
  // Returns a copy, so a position held from before a walk can be compared with the vertex
  // afterwards.
  twVec3f Position(int v) { return *Vertices(source_)->GetPoint(v); }

  // A failed ASSERT returns from this helper alone. The calling test is marked as failed but goes
  // on with its next line.
  void Walk(twMeshFunc& f) { ASSERT_TRUE(host.Meshes()->ApplyMeshFunc(&f, kSourceMode, kMeshes, nullptr, 1)); }
  // The same functor object serves all passes of one call, which the refinement tests use to run
  // two or three passes.
  void Walk(twPointFunc& f, int mode = kSourceMode, int passes = 1)
  {
    ASSERT_TRUE(host.Meshes()->ApplyPointFunc(&f, mode, 0, kMeshes, nullptr, passes));
  }
  void Create()
  {
    theCreateTentaclCPEXFunc create;
    Walk(create);
  }
  // The functor is local, so its pending list is gone on return. Tests that check Pending build
  // their own functor.
  void Attach(bool trustNormal)
  {
    theAttachMeshToTargetFunc attach(MorphScene::kTarget, trustNormal);
    Walk(attach);
  }

  // Ascending and free of duplicates, since it is copied from a set. The entries are vertex
  // indices, so they can index Positions and Tentacle directly.
  std::vector<int> LiveSource()
  {
    const std::set<int> live = MeshTaskHost::LiveVertices(source_);
    return {live.begin(), live.end()};
  }

  // How far the tentacle ends lie from the target's surface, as a share of
  // the target's diagonal; fails for an unattached vertex.
  Spread EndsOffTarget()
  {
    Spread s;
    const double diagonal = BoxDiagonal(target_);
    const std::vector<int> live = LiveSource();
    for (const int v : live) {
      // EXPECT and not ASSERT, so the sum goes on over the other vertices and every unattached one
      // is reported.
      EXPECT_TRUE(Attached(v)) << "vertex " << v;
      const double d = SurfaceDistance(target_, EndOf(Tentacle(v))) / diagonal;
      s.max = std::max(s.max, d);
      s.rms += d * d;
    }
    // The divisor is at least 1, so a source without live vertices gives 0 and not a division by
    // zero. Two ends off by 0.3 and 0.4 give sqrt(0.25 / 2), about 0.354.
    s.rms = std::sqrt(s.rms / std::max<size_t>(live.size(), 1));
    return s;
  }

  // Every end is where its surface point evaluates.
  void ExpectEndsEvaluate()
  {
    // Evaluates the stored surface point afresh and compares it with the stored end. A functor
    // that updated one of the two without the other would fail here, even if the end still lay on
    // the target.
    twDataBaseMgr* database = host.App().GetDataBaseMgr();
    for (const int v : LiveSource()) {
      if (!Attached(v))
        continue;
      float at[3];
      // ASSERT, because a failed evaluation may leave the array without values to compare.
      ASSERT_TRUE(database->GetPickPosition(&Tentacle(v).point, at, 0, true)) << "vertex " << v;
      // An absolute distance, unlike the limits taken as a share of the diagonal.
      EXPECT_NEAR((twVec3f(at[0], at[1], at[2]) - EndOf(Tentacle(v))).Length(), 0.0f, 1e-5f) << "vertex " << v;
      EXPECT_EQ(Tentacle(v).point.meshId, MorphScene::kTarget);
    }
  }

  MeshTaskHost host;

private:
  twTriMesh* source_ = nullptr;
  twTriMesh* target_ = nullptr;
};

// Copies the bytes out, so the snapshot outlives later writes to the records. Comparing bytes also
// catches a change in a field that no test names.
std::vector<unsigned char> RawBytes(const void* data, size_t n)
{
  const auto* b = static_cast<const unsigned char*>(data);
  return {b, b + n};
}

// --- the neighbour map ------------------------------------------------------------------------------

TEST(TentacleNeighbourMap, AscendingAndTheLaterOfTwoEqualKeysStays)
{
  twTentacleNeighbourMap map;
  ConstrainedPointEx a, b, c, d;
  a.point.element = 1, b.point.element = 2, c.point.element = 3, d.point.element = 4;
  map.Put(1.0f, a);
  map.Put(0.25f, b);
  map.Put(4.0f, d);
  // Same key as the first entry: element 3 takes the place of element 1, so four insertions leave
  // three seeds, in the order 2, 3, 4 of the keys 0.25, 1 and 4.
  map.Put(1.0f, c);
  // Starts with six entries so that the copy has to replace the old content. Appending, or writing
  // over the front, would leave more than three.
  std::vector<ConstrainedPointEx> seeds{a, a, a, a, a, a};
  map.CopySeeds(seeds);
  ASSERT_EQ(seeds.size(), 3u);
  EXPECT_EQ(seeds[0].point.element, 2);
  EXPECT_EQ(seeds[1].point.element, 3);
  EXPECT_EQ(seeds[2].point.element, 4);
  map.Clear();
  map.CopySeeds(seeds);
  EXPECT_TRUE(seeds.empty());
}

// --- create and clear --------------------------------------------------------------------------------

TEST(TentacleFunctors, CreateTiesNothingAndClearsTheSettledMarkClearRemovesTentacles)
{
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 6, 8), MeshTaskShapes::Sphere(1.5f, 6, 8));
  twPointSet* vertices = Vertices(scene.Source());
  // A stale record from an earlier run: its kind, mesh and end are renewed,
  // the rest stays.
  ASSERT_TRUE(vertices->CreateAttribute(kTentacles));
  scene.Tentacle(3).point.kind = 3;
  scene.Tentacle(3).point.meshId = MorphScene::kTarget;
  scene.Tentacle(3).point.element = 17;
  // The mark would make refinement skip vertex 3 in a new run, so creating has to take it away
  // along with the old tie.
  vertices->SetElementFlagBit(3, kSettledBit);

  scene.Create();
  for (const int v : scene.LiveSource()) {
    EXPECT_EQ(scene.Tentacle(v).point.kind, 255);
    EXPECT_EQ(scene.Tentacle(v).point.meshId, -1);
    // Until it is attached, a tentacle has no length: its end sits on its own vertex.
    EXPECT_EQ(EndOf(scene.Tentacle(v)), scene.Position(v));
    EXPECT_FALSE(vertices->TestElementFlagBit(v, kSettledBit));
  }
  EXPECT_EQ(scene.Tentacle(3).point.element, 17);
  // The mesh's own vertex marks (the closed fans) survive the clearing.
  EXPECT_TRUE(CheckTopology(*scene.Source()));
  // The mesh walk reaches the source alone.
  EXPECT_FALSE(Vertices(scene.Target())->HasAttribute(kTentacles));

  theClearTentaclCPEXFunc clear;
  scene.Walk(clear);
  EXPECT_FALSE(vertices->HasAttribute(kTentacles));
}

// --- attach and relax -------------------------------------------------------------------------------

class TentacleAttach : public ::testing::TestWithParam<bool> {};

TEST_P(TentacleAttach, EveryVertexOfASphereEndsOnALargerWobblySphere)
{
  const bool trustNormal = GetParam();
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 12, 24), WobblySphere(1.4f, 24, 48));
  scene.Create();
  // Built here and not through Attach, because the pending list is checked after the walk.
  theAttachMeshToTargetFunc attach(MorphScene::kTarget, trustNormal);
  scene.Walk(attach);
  EXPECT_TRUE(attach.Pending().empty());
  const Spread attached = scene.EndsOffTarget();
  EXPECT_LE(attached.max, 1e-5);
  scene.ExpectEndsEvaluate();

  if (trustNormal) {
    // Looked for along the normal first: the ends lie on the normal lines
    // (the line's crossing met first by the walk, which may be the far one).
    const double diagonal = BoxDiagonal(scene.Target());
    int onLine = 0;
    int farSide = 0;
    const std::vector<int> live = scene.LiveSource();
    for (const int v : live) {
      const twVec3f p = scene.Position(v);
      // Scaled to unit length in the next line, as the projection below needs it. With e = (0.3,
      // 0.4, 0) and n = (1, 0, 0) the dot product is 0.3, and what remains is (0, 0.4, 0), so the
      // end lies 0.4 off the line.
      twVec3f n = Vertices(scene.Source())->GetNormal(v, 0);
      n = n * (1.0f / n.Length());
      const twVec3f e = EndOf(scene.Tentacle(v)) - p;
      const twVec3f off = e - n * e.Dot(n);
      onLine += off.Length() <= 1e-4 * diagonal;
      // A negative dot product means the end lies behind the vertex, across the sphere. These are
      // counted for the printed figures and not asserted, since either crossing is accepted.
      farSide += e.Dot(n) < 0.0f;
    }
    EXPECT_EQ(onLine, static_cast<int>(live.size()));
    std::printf("[ figures  ] trust normal: %d of %zu ends on the far crossing of the normal line\n", farSide,
                live.size());
  }

  theRelaxhMeshOnTargetFunc relax(MorphScene::kTarget, 1.0f, 3);
  const std::vector<twVec3f> before = MeshTaskHost::Positions(scene.Source());
  scene.Walk(relax);
  EXPECT_TRUE(relax.Pending().empty());
  const Spread relaxed = scene.EndsOffTarget();
  EXPECT_LE(relaxed.max, 1e-5);
  scene.ExpectEndsEvaluate();
  // Relaxing moves tentacles, not vertices.
  EXPECT_EQ(MeshTaskHost::Positions(scene.Source()), before);
  std::printf("[ figures  ] trust normal %d: attach max %.3g rms %.3g, relaxed max %.3g rms %.3g (of the diagonal)\n",
              trustNormal, attached.max, attached.rms, relaxed.max, relaxed.rms);
}

// Runs the test body twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(TrustNormal, TentacleAttach, ::testing::Bool());

TEST(TentacleFunctors, AVertexBeyondTheToleranceStaysUnattachedAndRelaxDropsIt)
{
  // The whole source lies farther from the target than its own diagonal.
  TentacleScene scene(MeshTaskShapes::Sphere(0.1f, 4, 6), Moved(MeshTaskShapes::Sphere(1.0f, 6, 8), {10, 0, 0}));
  scene.Create();
  // Taken after Create, so it holds the unattached records. The comparisons below then show that a
  // vertex without a result keeps its record whole and not half written.
  const std::vector<unsigned char> created =
      RawBytes(scene.Tentacles(), sizeof(ConstrainedPointEx) * Vertices(scene.Source())->GetNumElements());
  theAttachMeshToTargetFunc attach(MorphScene::kTarget, true);
  scene.Walk(attach);
  // Each vertex that found nothing is left in the pending list, here the whole source: the two
  // spheres are about 8.9 apart, while the source's diagonal is below 0.35.
  EXPECT_EQ(attach.Pending().size(), scene.LiveSource().size());
  EXPECT_EQ(RawBytes(scene.Tentacles(), created.size()), created);

  theRelaxhMeshOnTargetFunc relax(MorphScene::kTarget, 1.0f, 3);
  scene.Walk(relax);
  // Queued once each in the walk, dropped in the first sweep.
  EXPECT_TRUE(relax.Pending().empty());
  EXPECT_EQ(RawBytes(scene.Tentacles(), created.size()), created);
}

TEST(TentacleFunctors, RelaxTiesAnUnattachedVertexFromItsNeighbours)
{
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 8, 12), WobblySphere(1.3f, 16, 24));
  scene.Create();
  scene.Attach(false);
  const int loose = 20;
  // The neighbours are attached by now and can serve as starting points. Resetting the kind leaves
  // the old end in the record, so the check of Attached is what shows that the vertex was tied
  // again.
  scene.Tentacle(loose).point.kind = 255;
  theRelaxhMeshOnTargetFunc relax(MorphScene::kTarget, 1.0f, 3);
  scene.Walk(relax);
  EXPECT_TRUE(scene.Attached(loose));
  EXPECT_LE(scene.EndsOffTarget().max, 1e-5);
}

// --- settled mark and refinement --------------------------------------------------------------------

// A 3 x 3 grid over the same grid as target, every tentacle tied to the
// target vertex under its vertex.
struct GridScene : TentacleScene {
  // Both grids have the same shape, so vertex v of the source lies exactly on vertex v of the
  // target. Create must come first, because TieTo writes into the attribute it makes.
  GridScene() : TentacleScene(MeshShapes::Grid(2), MeshShapes::Grid(2))
  {
    Create();
    for (const int v : LiveSource())
      TieTo(v, v);
  }
  void TieTo(int v, int targetVertex)
  {
    ConstrainedPointEx& t = Tentacle(v);
    // Emptied first, so that no edge or face data of an earlier tie stays behind a vertex tie.
    t.point = ConstrainedPoint{};
    t.point.kind = 1;
    t.point.meshId = MorphScene::kTarget;
    t.point.element = targetVertex;
    // The end is written together with the surface point, so a hand-made tie keeps the rule that
    // an end lies where its point evaluates.
    const twVec3f at = *Vertices(Target())->GetPoint(targetVertex);
    t.position[0] = at.x, t.position[1] = at.y, t.position[2] = at.z;
  }
};

TEST(TentacleFunctors, RefinementSettlesANearestTentacleAtADistanceOnly)
{
  GridScene scene;
  twPointSet* vertices = Vertices(scene.Source());
  const int centre = 4;
  const int corner = 0;
  // The centre lifted a little off its tentacle end, the corner on it.
  const twVec3f lifted = scene.Position(centre) + twVec3f(0, 0, 0.01f);
  // Lifted straight up by 0.01, the centre still has target vertex 4 as its closest point. Its
  // tentacle is already the best one and has a length, so it is settled. The corner has length
  // zero and must be neither marked nor changed.
  vertices->SetPointV(centre, &lifted);
  const ConstrainedPointEx cornerBefore = scene.Tentacle(corner);

  theRefineClosestPointOnTargetFunc refine(MorphScene::kTarget);
  scene.Walk(refine);
  EXPECT_TRUE(vertices->TestElementFlagBit(centre, kSettledBit));
  EXPECT_FALSE(vertices->TestElementFlagBit(corner, kSettledBit));
  EXPECT_EQ(RawBytes(&scene.Tentacle(corner), sizeof(ConstrainedPointEx)),
            RawBytes(&cornerBefore, sizeof(ConstrainedPointEx)));

  // Settled: the later passes leave it alone even when it is far off now.
  scene.TieTo(centre, 8);
  const ConstrainedPointEx far = scene.Tentacle(centre);
  scene.Walk(refine, kSourceMode, 2);
  EXPECT_EQ(RawBytes(&scene.Tentacle(centre), sizeof(ConstrainedPointEx)), RawBytes(&far, sizeof(ConstrainedPointEx)));
}

TEST(TentacleFunctors, RefinementPullsAStrayTentacleToTheClosestPoint)
{
  GridScene scene;
  twPointSet* vertices = Vertices(scene.Source());
  const int centre = 4;
  // The sideways shift is small enough to stay over the grid, so the closest point is straight
  // below, at the same x and y with z = 0. The tie to corner 8 gives refinement a wrong place to
  // start from.
  const twVec3f lifted = scene.Position(centre) + twVec3f(0.05f, -0.03f, 0.2f);
  vertices->SetPointV(centre, &lifted);
  scene.TieTo(centre, 8);
  theRefineClosestPointOnTargetFunc refine(MorphScene::kTarget);
  scene.Walk(refine, kSourceMode, 3);
  const twVec3f expected(lifted.x, lifted.y, 0.0f);
  EXPECT_LE((EndOf(scene.Tentacle(centre)) - expected).Length(), 1e-5f);
  EXPECT_NE(scene.Tentacle(centre).point.kind, 255);
}

TEST(TentacleFunctors, RefinementNeverSettlesAnUnattachedVertex)
{
  GridScene scene;
  twPointSet* vertices = Vertices(scene.Source());
  for (const int v : scene.LiveSource())
    scene.Tentacle(v).point.kind = 255;
  theRefineClosestPointOnTargetFunc refine(MorphScene::kTarget);
  scene.Walk(refine, kSourceMode, 3);
  for (const int v : scene.LiveSource()) {
    // A mark set here would shut the vertex out of later passes although it was never tied.
    EXPECT_FALSE(vertices->TestElementFlagBit(v, kSettledBit)) << "vertex " << v;
    EXPECT_FALSE(scene.Attached(v));
  }
}

// --- the moving variants and anchors ----------------------------------------------------------------

TEST(TentacleFunctors, SnapAndRelaxAndMoveLeaveAnAnchoredVertexAlone)
{
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 8, 12), WobblySphere(1.3f, 16, 24));
  twPointSet* vertices = Vertices(scene.Source());
  scene.Create();
  const int anchored = 30;
  {
    // A mesh without anchors gets them, none set.
    theAttachMeshToTargetFunc2 probe(-1);
    // Built without a target, so this walk adds the anchor attribute but snaps nothing. The value
    // -1 stands for no anchor.
    scene.Walk(probe);
    ASSERT_TRUE(vertices->HasAttribute(kAnchors));
    for (const int v : scene.LiveSource())
      EXPECT_EQ(vertices->GetValueLong(kAnchors, v), -1);
  }
  // Set between the two walks, since the probe is what makes the attribute; from here on vertex 30
  // has to be passed over.
  vertices->SetValueLong(kAnchors, anchored, 5);
  const twVec3f held = scene.Position(anchored);

  theAttachMeshToTargetFunc2 snap(MorphScene::kTarget);
  scene.Walk(snap);
  EXPECT_FALSE(scene.Attached(anchored));
  EXPECT_EQ(scene.Position(anchored), held);
  for (const int v : scene.LiveSource()) {
    if (v == anchored)
      continue;
    ASSERT_TRUE(scene.Attached(v)) << "vertex " << v;
    // Exact equality holds because the vertex is moved onto the stored end itself.
    EXPECT_EQ(scene.Position(v), EndOf(scene.Tentacle(v)));
  }

  // Tied by hand, so that only the anchor keeps it from relaxing.
  scene.Tentacle(anchored) = scene.Tentacle(anchored + 1);
  const ConstrainedPointEx tied = scene.Tentacle(anchored);
  theRelaxhMeshOnTargetFunc2 relax(MorphScene::kTarget, 0, 1.0f);
  scene.Walk(relax);
  EXPECT_EQ(scene.Position(anchored), held);
  // The anchor protects the tentacle record as well as the position.
  EXPECT_EQ(RawBytes(&scene.Tentacle(anchored), sizeof tied), RawBytes(&tied, sizeof tied));
  const double diagonal = BoxDiagonal(scene.Target());
  for (const int v : scene.LiveSource()) {
    if (v == anchored)
      continue;
    EXPECT_EQ(scene.Position(v), EndOf(scene.Tentacle(v)));
    EXPECT_LE(SurfaceDistance(scene.Target(), scene.Position(v)) / diagonal, 1e-5) << "vertex " << v;
  }
}

TEST(TentacleFunctors, SnapAndRelaxWalkTheSelectedVerticesOnly)
{
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 8, 12), WobblySphere(1.3f, 16, 24));
  twPointSet* vertices = Vertices(scene.Source());
  scene.Create();
  const std::vector<twVec3f> before = MeshTaskHost::Positions(scene.Source());
  vertices->SelectElement(10, false);
  vertices->SelectElement(11, false);
  theAttachMeshToTargetFunc2 snap(MorphScene::kTarget);
  scene.Walk(snap, kSelectedVertices);
  theRelaxhMeshOnTargetFunc2 relax(MorphScene::kTarget, 0, 1.0f);
  scene.Walk(relax, kSelectedVertices);
  const std::vector<twVec3f> after = MeshTaskHost::Positions(scene.Source());
  for (const int v : scene.LiveSource()) {
    const bool selected = v == 10 || v == 11;
    EXPECT_EQ(scene.Attached(v), selected) << "vertex " << v;
    // Compares two truth values, so it fails for a selected vertex that stayed put as well as for
    // an unselected one that moved.
    EXPECT_EQ(after[v] != before[v], selected) << "vertex " << v;
  }
}

// --- moving the vertices ----------------------------------------------------------------------------

TEST(TentacleFunctors, UpdateMovesAttachedVerticesTakesColoursAndRefreshesNormals)
{
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 10, 16), WobblySphere(1.4f, 16, 24));
  twPointSet* vertices = Vertices(scene.Source());
  twPointSet* targetVertices = Vertices(scene.Target());
  ASSERT_TRUE(targetVertices->CreateAttribute(kColours));
  // One colour for the whole target, so the expected blend is the same wherever on a face a
  // tentacle ends.
  for (const int v : MeshTaskHost::LiveVertices(scene.Target())) {
    TData32 red;
    red.rgba = {200, 10, 20, 255};
    targetVertices->SetColour(v, &red);
  }
  ASSERT_TRUE(vertices->CreateAttribute(kColours));
  scene.Create();
  scene.Attach(false);
  const std::vector<int> loose = {5, 40, 77};
  for (const int v : loose)
    scene.Tentacle(v).point.kind = 255;
  const std::vector<twVec3f> before = MeshTaskHost::Positions(scene.Source());

  theUpdateMeshFromTentacleFunc update(true);
  scene.Walk(update);
  for (const int v : scene.LiveSource()) {
    const bool isLoose = std::find(loose.begin(), loose.end(), v) != loose.end();
    if (isLoose) {
      EXPECT_EQ(scene.Position(v), before[v]) << "vertex " << v;
      // A loose vertex has no surface point to take a colour from, so it keeps the zero that the
      // new attribute started with.
      EXPECT_EQ(vertices->GetColour(v)->word, 0u) << "vertex " << v;
    } else {
      EXPECT_EQ(scene.Position(v), EndOf(scene.Tentacle(v))) << "vertex " << v;
      // Blended from the corners: a rounding step either way.
      EXPECT_NEAR(vertices->GetColour(v)->rgba.r, 200, 1) << "vertex " << v;
      EXPECT_NEAR(vertices->GetColour(v)->rgba.g, 10, 1) << "vertex " << v;
    }
  }
  // The normals are those of the moved mesh: a fresh update finds nothing
  // to change.
  std::vector<twVec3f> normals;
  for (const int v : scene.LiveSource())
    normals.push_back(vertices->GetNormal(v, 0));
  scene.Source()->UpdateNormals(true, true, true);
  // Pairs each stored normal with its vertex. This works because both loops go through the live
  // vertices in the same ascending order.
  size_t k = 0;
  for (const int v : scene.LiveSource())
    EXPECT_LE((vertices->GetNormal(v, 0) - normals[k++]).Length(), 1e-6f) << "vertex " << v;
  // And the box holds the moved vertices.
  twBox3f box;
  scene.Source()->GetBoundingBox(box, 0);
  // The source began with radius 1, so a box left from before the move could not reach beyond x =
  // 1.
  EXPECT_GT(box.max.x, 1.2f);
}

// --- ray tracing ------------------------------------------------------------------------------------

TEST(TentacleFunctors, RaytracePutsTheEndsOnTheNormalLines)
{
  TentacleScene scene(WobblySphere(1.0f, 12, 24), WobblySphere(1.3f, 24, 48));
  scene.Create();
  // The tentacles are first tied without regard to the normals, so the ends have to be moved onto
  // the normal lines by the tracing itself.
  scene.Attach(false);
  theRaytraceMeshOnTargetFunc trace(MorphScene::kTarget, 3);
  scene.Walk(trace);
  // The record is held during the walk and has to be released by its end.
  EXPECT_FALSE(trace.HoldsRecord());
  const double diagonal = BoxDiagonal(scene.Target());
  double worst = 0.0;
  for (const int v : scene.LiveSource()) {
    ASSERT_TRUE(scene.Attached(v));
    const twVec3f p = scene.Position(v);
    twVec3f n = Vertices(scene.Source())->GetNormal(v, 0);
    n = n * (1.0f / n.Length());
    const twVec3f e = EndOf(scene.Tentacle(v)) - p;
    worst = std::max(worst, static_cast<double>((e - n * e.Dot(n)).Length()) / diagonal);
  }
  EXPECT_LE(worst, 1e-5);
  const Spread on = scene.EndsOffTarget();
  EXPECT_LE(on.max, 1e-5);
  scene.ExpectEndsEvaluate();
  std::printf("[ figures  ] ray trace: off the normal lines max %.3g, off the target max %.3g rms %.3g\n", worst,
              on.max, on.rms);
}

// --- no target --------------------------------------------------------------------------------------

// Records whether the ray tracer held its record when End came.
class HeldAtEnd : public theRaytraceMeshOnTargetFunc {
public:
  using theRaytraceMeshOnTargetFunc::theRaytraceMeshOnTargetFunc;
  // Looks before calling the base method, because the base method releases the record; asked
  // afterwards, HoldsRecord would be false in either case.
  void End() override
  {
    heldAtEnd = HoldsRecord();
    ++ends;
    theRaytraceMeshOnTargetFunc::End();
  }
  bool heldAtEnd = false;
  int ends = 0;
};

TEST(TentacleFunctors, WithoutATargetEveryPointFunctorSkipsAndRaytraceStillHoldsItsRecord)
{
  TentacleScene scene(MeshTaskShapes::Sphere(1.0f, 8, 12), WobblySphere(1.3f, 16, 24));
  scene.Create();
  scene.Attach(false);
  // Half of them untied, so that every functor would have work.
  for (int v = 0; v < Vertices(scene.Source())->GetNumElements(); v += 2)
    scene.Tentacle(v).point.kind = 255;
  scene.host.Meshes()->SetSecondaryMeshIndex(-1);
  const size_t bytes = sizeof(ConstrainedPointEx) * Vertices(scene.Source())->GetNumElements();
  // Taken after the untying and before the first functor, so one comparison at the end covers all
  // six walks.
  const std::vector<unsigned char> tentacles = RawBytes(scene.Tentacles(), bytes);
  const std::vector<twVec3f> positions = MeshTaskHost::Positions(scene.Source());
  // Read back from the manager, so the functors are given the index it reports when no target is
  // set.
  const int target = scene.host.Meshes()->GetSecondaryMeshIndex();

  theAttachMeshToTargetFunc attach(target, true);
  theAttachMeshToTargetFunc2 snap(target);
  theRelaxhMeshOnTargetFunc relax(target, 1.0f, 3);
  theRelaxhMeshOnTargetFunc2 relaxMove(target, 0, 1.0f);
  theRefineClosestPointOnTargetFunc refine(target);
  scene.Walk(attach);
  scene.Walk(snap);
  scene.Walk(relax);
  scene.Walk(relaxMove);
  scene.Walk(refine, kSourceMode, 3);
  EXPECT_TRUE(attach.Pending().empty());
  EXPECT_TRUE(relax.Pending().empty());

  HeldAtEnd trace(target, 3);
  scene.Walk(trace);
  // Even with nothing to trace, the walk has to call End exactly once, or the record would stay
  // held.
  EXPECT_EQ(trace.ends, 1);
  EXPECT_TRUE(trace.heldAtEnd);
  EXPECT_FALSE(trace.HoldsRecord());
  EXPECT_TRUE(trace.Pending().empty());

  EXPECT_EQ(RawBytes(scene.Tentacles(), bytes), tentacles);
  EXPECT_EQ(MeshTaskHost::Positions(scene.Source()), positions);
}

}  // namespace
