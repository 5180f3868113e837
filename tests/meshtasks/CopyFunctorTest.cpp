// The copy functors applied straight to meshes of the real mesh module, one
// vertex walk and one face walk at a time as the copy task walks them.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "theCheckFaceAttributeAvailableFunc.h"
#include "theFaceCopyFunc.h"
#include "theFastClearFaceSelectionFunc.h"
#include "thePointCopyFunc.h"
#include "twAppImpl.h"
#include "twAppearance.h"
#include "twAttributeIds.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using twTypeCode::kMeshes;
// Walk codes for the second argument of ForEachPoint and ForEachFace. The visible-face code leaves
// out hidden faces, which is how the quad link test drops faces 0 and 3 from a copy.
constexpr int kEveryVertex = 0;
constexpr int kEveryFace = 1;
constexpr int kVisibleFaces = 15;
// Goes in as the point set argument of ForEachPoint. Zero there walks the mesh's own vertices,
// while this value walks the set attached with SetExtraPointSetA.
constexpr int kUVPointsA = 0x100;
using twFaceAttr::kTriples;
constexpr int kUVs = 352;
using twFaceAttr::kCornerUVs;
using twFaceAttr::kQuadLinks;

// Reads the copy maps that a point walk leaves on the source: attribute 12 holds the first copy's
// vertex number and 13 the second's. The tests take a negative result to mean that the vertex has
// no such copy. Whatever is not 12 reads 13, so check that 13 exists when the functor was made
// with one map.
int Map(twPointSet* set, int attribute, int v)
{
  return static_cast<int>(attribute == 12 ? set->GetAttr12Value(v) : set->GetAttr13Value(v));
}

// An empty mesh as the copy task makes one: face triples ready.
twTriMesh* NewMesh(MeshTaskHost& host, int index)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  mesh->GetTriSet()->CreateAttribute(kTriples);
  return mesh;
}

// Vertices without faces, as a scan's points before meshing.
twTriMesh* CloudMesh(MeshTaskHost& host, int index, const MeshShape& points)
{
  twTriMesh* mesh = NewMesh(host, index);
  points.WriteTo(*Vertices(mesh), *mesh->GetTriSet());
  mesh->SetFlag0(true, false);
  return mesh;
}

// Runs one complete point walk. The maps it leaves on the source's point set outlive it, and both
// Map and a following CopyFaces depend on them. A failing ASSERT in here returns from this helper
// alone, so the calling test still goes on to its own checks.
void CopyPoints(MeshTaskHost& host, twTriMesh* source, thePointCopyFunc& copy, unsigned pointSet = 0)
{
  copy.app = &host.App();
  ASSERT_TRUE(source->ForEachPoint(&copy, kEveryVertex, pointSet, kMeshes, nullptr, 1));
}

// Must follow CopyPoints for the same source and destination, because the new faces are written in
// the vertex numbers which that walk stored. One map slot per vertex also means that copying a
// source again into another mesh replaces the earlier numbers.
void CopyFaces(MeshTaskHost& host, twTriMesh* source, theFaceCopyFunc& copy)
{
  copy.app = &host.App();
  ASSERT_TRUE(source->ForEachFace(&copy, kEveryFace, 0, kMeshes, nullptr, 1));
}

std::vector<std::array<int, 3>> Faces(twTriMesh* mesh) { return MeshTaskHost::LiveFaceTriples(mesh); }

// The normal points up, so greater z is the plane's positive side. The in-plane axes keep their
// defaults, and the shell test changes them on purpose.
twPlane3f PlaneAtZ(float z)
{
  twPlane3f plane;
  plane.origin = twVec3f(0, 0, z);
  plane.normal = twVec3f(0, 0, 1);
  return plane;
}

// --- Point modes -----------------------------------------------------------------------------

// Where the first and the second copy of a cube vertex go (nothing: no copy).
struct Expected {
  // The positions are read only when the flag beside them is true, so a case without a copy can
  // pass any point there.
  bool first;
  twVec3f firstAt;
  bool second;
  twVec3f secondAt;
};

// With maps at 1 only attribute 12 is written, and with 2 attribute 13 is written as well. The
// expect function gets the source vertex's position and normal and states the result independently
// of the functor.
struct PointModeCase {
  const char* name;
  int mode;
  float planeZ;
  int maps;
  std::function<Expected(const twVec3f& p, const twVec3f& normal)> expect;
};

// Runs each mode over a unit cube and follows the maps from every source vertex to its copies. For
// the cap mode, the four vertices at z = 0 get two copies each and the four at z = 1 get none, so
// eight vertices must be live in the new mesh.
TEST(PointCopyFunc, EveryModePlacesAndMapsTheCopiesOfACube)
{
  const twVec3f none(0, 0, 0);
  const std::vector<PointModeCase> cases = {
      {"copy", 0, 0.5f, 1, [&](const twVec3f& p, const twVec3f&) { return Expected{true, p, false, none}; }},
      {"weld into an empty mesh", 1, 0.5f, 1,
       [&](const twVec3f& p, const twVec3f&) { return Expected{true, p, false, none}; }},
      {"mirror", 2, 0.5f, 1,
       [&](const twVec3f& p, const twVec3f&) { return Expected{true, {p.x, p.y, 1 - p.z}, false, none}; }},
      {"mirror-merge", 3, 0.5f, 2,
       [&](const twVec3f& p, const twVec3f&) {
         // Reflection in the plane z = 0.5 is 2 * 0.5 - z, so a vertex at z = 0 has its second
         // copy at z = 1. Vertices above the plane must have neither copy, as the mirrored half
         // takes their place.
         return p.z < 0.5f ? Expected{true, p, true, {p.x, p.y, 1 - p.z}} : Expected{false, none, false, none};
       }},
      {"cap", 4, 0.5f, 2,
       [&](const twVec3f& p, const twVec3f&) {
         return p.z < 0.5f ? Expected{true, p, true, {p.x, p.y, 0.5f}} : Expected{false, none, false, none};
       }},
      // Every vertex below has a neighbour above the plane: the shell's
      // second copy stays on the plane.
      {"shell", 5, 0.5f, 2,
       [&](const twVec3f& p, const twVec3f&) {
         return p.z < 0.5f ? Expected{true, p, true, {p.x, p.y, 0.5f}} : Expected{false, none, false, none};
       }},
      {"positive side, the plane counting", 6, 0.0f, 1,
       [&](const twVec3f& p, const twVec3f&) { return Expected{true, p, false, none}; }},
      {"negative side, the plane counting", 7, 0.0f, 1,
       [&](const twVec3f& p, const twVec3f&) {
         // The plane passes exactly through the bottom vertices, so this checks the boundary: z =
         // 0 counts as negative here and as positive in the case before, which therefore keeps all
         // eight vertices while this one keeps four.
         return p.z <= 0 ? Expected{true, p, false, none} : Expected{false, none, false, none};
       }},
      {"offset along the normals", 8, 0.5f, 1,
       [&](const twVec3f& p, const twVec3f& n) { return Expected{true, p + n * 0.25f, false, none}; }},
      {"translation", 9, 0.5f, 1,
       [&](const twVec3f& p, const twVec3f&) { return Expected{true, p + twVec3f(1, -2, 3), false, none}; }},
  };
  for (const PointModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host per case keeps the maps, vertex numbers and normals of one mode away from the
    // next.
    MeshTaskHost host;
    twTriMesh* source = host.AddMesh(1, MeshShapes::Cube());
    twTriMesh* copy = NewMesh(host, 2);
    thePointCopyFunc f(copy, Vertices(copy), c.mode, c.maps);
    f.plane = PlaneAtZ(c.planeZ);
    // The same field serves several modes: it is the distance moved along the normal in mode 8,
    // matching the 0.25 in that case's expectation, the shell thickness in mode 5, and the weld
    // distance in mode 1.
    f.tolerance = c.mode == 8 ? 0.25f : (c.mode == 5 ? 0.1f : 1e-4f);
    f.secondFactor = 0.01f;
    f.translation = twVec3f(1, -2, 3);
    CopyPoints(host, source, f);

    twPointSet* from = Vertices(source);
    twPointSet* to = Vertices(copy);
    // Collects the distinct target numbers. Comparing its size with the number of expected copies
    // catches two source vertices mapped to one new vertex, which the position checks alone could
    // miss if the copies lay close together.
    std::set<int> targets;
    int expectedCount = 0;
    for (int v = 0; v < from->GetNumElements(); ++v) {
      const Expected e = c.expect(*from->GetPoint(v), from->GetNormal(v, 0));
      const int first = Map(from, 12, v);
      EXPECT_EQ(first >= 0, e.first) << "vertex " << v;
      if (e.first && first >= 0) {
        ExpectNear(*to->GetPoint(first), e.firstAt);
        targets.insert(first);
        ++expectedCount;
      }
      if (c.maps == 2) {
        const int second = Map(from, 13, v);
        EXPECT_EQ(second >= 0, e.second) << "vertex " << v;
        if (e.second && second >= 0) {
          ExpectNear(*to->GetPoint(second), e.secondAt);
          targets.insert(second);
          ++expectedCount;
        }
      } else {
        // A functor made for one map must not leave a second one on the source, where a later step
        // could take it for valid numbers.
        EXPECT_FALSE(from->HasAttribute(13));
      }
    }
    EXPECT_EQ(to->GetNumLiveElements(), expectedCount);
    EXPECT_EQ(static_cast<int>(targets.size()), expectedCount) << "two copies share a vertex";
  }
}

// A flat grid one unit below the plane whose vertices have no neighbour
// above it: the shell's second copy of each vertex sits one thickness above
// it, found by marching down from the plane and bisecting.
TEST(PointCopyFunc, ShellMarchesDownToOneThicknessAboveTheSurface)
{
  struct Case {
    const char* name;
    twPlane3f plane;
  };
  twPlane3f askew = PlaneAtZ(0.0f);
  // A frame that does not match the normal must not lead the march past the
  // surface.
  askew.uAxis = twVec3f(0.6f, 0.0f, 0.8f);
  askew.vAxis = twVec3f(0.0f, 0.6f, 0.8f);
  twPlane3f longNormal = PlaneAtZ(0.0f);
  // If the march stepped by thickness times this normal, a step would be 4 * 0.25 = 1 unit instead
  // of 0.25. The bounds below are the same for all three planes, so the normal's length must not
  // affect the result.
  longNormal.normal = twVec3f(0, 0, 4);
  const std::vector<Case> cases = {{"plain", PlaneAtZ(0.0f)}, {"frame askew", askew}, {"normal not unit", longNormal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    MeshShape grid = MeshShapes::Grid(3);
    for (twVec3f& p : grid.points)
      p = twVec3f(p.x, p.y, -1.0f);
    twTriMesh* source = host.AddMesh(1, grid);
    twTriMesh* copy = NewMesh(host, 2);
    thePointCopyFunc f(copy, Vertices(copy), thePointCopyFunc::kShell, 2);
    f.plane = c.plane;
    // The surface lies at z = -1, so one thickness above it is z = -0.75. The factor 0.01 allows
    // the bisection to stop up to 0.01 * 0.25 = 0.0025 higher, which gives the upper bound of
    // -0.7475 checked below.
    f.tolerance = 0.25f;
    f.secondFactor = 0.01f;
    CopyPoints(host, source, f);
    twPointSet* from = Vertices(source);
    for (int v = 0; v < from->GetNumElements(); ++v) {
      const twVec3f p = *from->GetPoint(v);
      const int second = Map(from, 13, v);
      ASSERT_GE(second, 0);
      const twVec3f s = *Vertices(copy)->GetPoint(second);
      EXPECT_NEAR(s.x, p.x, 1e-5f);
      EXPECT_NEAR(s.y, p.y, 1e-5f);
      // The outer end of the bisection: no vertex strictly within t, and
      // within 0.01 t of the point where one is.
      EXPECT_GE(s.z, -0.75f - 1e-5f);
      EXPECT_LE(s.z, -0.75f + 0.0025f + 1e-5f);
    }
  }
}

// A thickness that gives no step, or no number, leaves the second copy on
// the plane and the walk ends.
TEST(PointCopyFunc, ShellWithoutAStepStaysOnThePlane)
{
  // A march with a zero step would never get nearer the surface, a negative one would move away
  // from it, and a comparison with NaN is false, so a loop waiting for it to become true would not
  // end. Reaching the checks at all is therefore part of the test.
  for (float t : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
    SCOPED_TRACE(t);
    MeshTaskHost host;
    MeshShape grid = MeshShapes::Grid(2);
    for (twVec3f& p : grid.points)
      p.z = -1.0f;
    twTriMesh* source = host.AddMesh(1, grid);
    twTriMesh* copy = NewMesh(host, 2);
    thePointCopyFunc f(copy, Vertices(copy), thePointCopyFunc::kShell, 2);
    f.plane = PlaneAtZ(0.0f);
    f.tolerance = t;
    f.secondFactor = 0.01f;
    CopyPoints(host, source, f);
    twPointSet* from = Vertices(source);
    for (int v = 0; v < from->GetNumElements(); ++v) {
      const int second = Map(from, 13, v);
      ASSERT_GE(second, 0);
      EXPECT_FLOAT_EQ(Vertices(copy)->GetPoint(second)->z, 0.0f);
    }
  }
}

// --- Weld --------------------------------------------------------------------------------------

TEST(PointCopyFunc, WeldJoinsOnlyVerticesStrictlyWithinTheTolerance)
{
  struct Case {
    float gap;
    int vertices;
  };
  // Only the source's first vertex lies near the destination, at the given gap from its vertex 1.
  // With a gap of 5e-5, below the tolerance of 1e-4, the two join and 3 + 3 - 1 = 5 vertices
  // remain; with 2e-4 all six stay.
  for (const Case c : {Case{5e-5f, 5}, Case{2e-4f, 6}}) {
    SCOPED_TRACE(c.gap);
    MeshTaskHost host;
    MeshShape first{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
    MeshShape second{{{1 + c.gap, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 2}}};
    twTriMesh* destination = host.AddMesh(1, first);
    twTriMesh* source = host.AddMesh(2, second);
    thePointCopyFunc f(destination, Vertices(destination), thePointCopyFunc::kWeld);
    f.tolerance = 1e-4f;
    CopyPoints(host, source, f);
    theFaceCopyFunc faces(destination, destination->GetTriSet(), 0);
    CopyFaces(host, source, faces);
    EXPECT_EQ(Vertices(destination)->GetNumLiveElements(), c.vertices);
    EXPECT_EQ(Map(Vertices(source), 12, 0) == 1, c.vertices == 5);
    EXPECT_EQ(f.WeldedCount(), c.vertices == 5 ? 1 : 0);
    ASSERT_EQ(Faces(destination).size(), 2u);
    // The source's face is appended after the destination's own, so it is face 1. Its first corner
    // names the existing vertex 1 after a weld, or else 3, the first number free after the
    // destination's three vertices.
    EXPECT_EQ(Faces(destination)[1][0], c.vertices == 5 ? 1 : 3);
  }
}

// The grid answers what a search of every vertex answers: the nearest
// vertex strictly within the tolerance, the lower index among equals, over
// the destination's own vertices and those added before.
TEST(PointCopyFunc, GridWeldMatchesTheBruteForceNearestVertex)
{
  const float tolerance = 1e-4f;
  // A fixed seed gives the same cloud on every run. The unsigned arithmetic wraps by definition,
  // and dropping the low eight bits leaves 24, which a float holds exactly, so the results lie
  // from 0 up to but not including 1.
  unsigned state = 777u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  // The random points fill a box of 40 by 40 by 10 tolerances, dense enough for many of them to
  // fall within a tolerance of one another. That makes the order in which vertices are added
  // matter to the result.
  MeshShape cloud;
  MeshShape existing;
  for (int i = 0; i < 3000; ++i)
    cloud.points.emplace_back(0.004f * next(), 0.004f * next(), 0.001f * next());
  // Exact repeats and points on cell borders, where ties and rounding live.
  for (int i = 0; i < 200; ++i)
    cloud.points.push_back(cloud.points[i * 7]);
  for (int i = 0; i < 50; ++i)
    cloud.points.emplace_back(tolerance * float(i % 10), tolerance * float(i / 10), 0.0f);
  for (int i = 0; i < 400; ++i)
    existing.points.emplace_back(0.004f * next(), 0.004f * next(), 0.001f * next());
  // Vertices 400 and 401 repeat vertex 5 exactly, so a search that prefers a later index among
  // equals, or depends on the order within a grid cell, gives a different number from the
  // reference.
  existing.points.push_back(existing.points[5]);
  existing.points.push_back(existing.points[5]);
  // Equally near three existing vertices: the first of them takes it.
  cloud.points.push_back(existing.points[5] + twVec3f(2e-5f, 0, 0));

  MeshTaskHost host;
  twTriMesh* destination = CloudMesh(host, 1, existing);
  twTriMesh* source = CloudMesh(host, 2, cloud);
  ASSERT_EQ(Vertices(source)->GetNumLiveElements(), static_cast<int>(cloud.points.size()));
  // Taken before the walk, since the walk appends vertices to the destination and the reference
  // has to grow by its own rule alone.
  std::vector<twVec3f> reference;
  for (int i = 0; i < Vertices(destination)->GetNumElements(); ++i)
    reference.push_back(*Vertices(destination)->GetPoint(i));

  thePointCopyFunc f(destination, Vertices(destination), thePointCopyFunc::kWeld);
  f.tolerance = tolerance;
  CopyPoints(host, source, f);

  twPointSet* from = Vertices(source);
  int mismatches = 0;
  for (int v = 0; v < from->GetNumElements(); ++v) {
    const twVec3f p = *from->GetPoint(v);
    // Starting at the squared tolerance and accepting only smaller values does two jobs: a vertex
    // exactly at the tolerance is not joined, and among equally near vertices the first one found,
    // with the lowest index, stays.
    float best = tolerance * tolerance;
    int found = -1;
    for (int k = 0; k < static_cast<int>(reference.size()); ++k) {
      const float dx = p.x - reference[k].x, dy = p.y - reference[k].y, dz = p.z - reference[k].z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < best) {
        best = d;
        found = k;
      }
    }
    // An unmatched point becomes a reference vertex at once, so later points can join it. Its
    // index is the next free one, which agrees with the functor only while the walk visits the
    // source in ascending order.
    if (found < 0) {
      found = static_cast<int>(reference.size());
      reference.push_back(p);
    }
    mismatches += Map(from, 12, v) != found;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(Vertices(destination)->GetNumLiveElements(), static_cast<int>(reference.size()));
  // The 200 exact repeats each find a vertex within the tolerance, namely the one their original
  // joined or became. The last cloud point, 2e-5 from vertex 5, adds one more, so at least 201
  // welds are certain.
  EXPECT_GT(f.WeldedCount(), 200);
}

// --- Faces -------------------------------------------------------------------------------------

// Mirror-merge of a unit cube at z = 0.5: the bottom, its mirror image on
// top and the strip up the sides make a closed cube again.
TEST(FaceCopyFunc, MirrorMergeOfTheLowerHalfClosesTheCube)
{
  MeshTaskHost host;
  twTriMesh* source = host.AddMesh(1, MeshShapes::Cube());
  twTriMesh* copy = NewMesh(host, 2);
  thePointCopyFunc points(copy, Vertices(copy), thePointCopyFunc::kMirrorMerge, 2);
  points.plane = PlaneAtZ(0.5f);
  CopyPoints(host, source, points);
  theFaceCopyFunc faces(copy, copy->GetTriSet(), 2);
  CopyFaces(host, source, faces);
  // Two faces come from the bottom and two from its mirror image, and the strip adds two for each
  // of the four sides: 2 + 2 + 8 = 12. The missing holes and the volume of 1 then show that these
  // pieces share their border vertices.
  EXPECT_EQ(Faces(copy).size(), 12u);
  ASSERT_TRUE(copy->BuildTopology(1, 0, 100));
  EXPECT_TRUE(CheckTopology(*copy));
  EXPECT_EQ(copy->GetTriSet()->GetNumHoles(), 0);
  EXPECT_NEAR(copy->GetVolume(), 1.0, 1e-5);
}

// The reversed flag says that the copied triple is expected with its corners in the order 2, 1, 0.
struct FaceModeCase {
  const char* name;
  int pointMode;
  int faceMode;
  size_t faces;
  bool reversed;
};

// Only the bottom four vertices of the cube are copied (mode 7 at z = 0):
// every face mode keeps the two bottom faces alone and never maps a corner
// through a missing copy.
TEST(FaceCopyFunc, FacesWithAnUncopiedCornerAreSkipped)
{
  const std::vector<FaceModeCase> cases = {
      {"as they are", 7, 0, 2, false}, {"reversed", 7, 1, 2, true}, {"mode 4", 7, 4, 2, false},
      {"mode 5", 7, 5, 2, false},      {"all copied", 0, 0, 12, false}, {"all reversed", 0, 1, 12, true},
  };
  for (const FaceModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    twTriMesh* source = host.AddMesh(1, MeshShapes::Cube());
    twTriMesh* copy = NewMesh(host, 2);
    thePointCopyFunc points(copy, Vertices(copy), c.pointMode);
    points.plane = PlaneAtZ(0.0f);
    CopyPoints(host, source, points);
    theFaceCopyFunc faces(copy, copy->GetTriSet(), c.faceMode);
    CopyFaces(host, source, faces);
    const auto made = Faces(copy);
    ASSERT_EQ(made.size(), c.faces);
    const int count = Vertices(copy)->GetNumElements();
    std::set<std::array<int, 3>> expected;
    // Rebuilds the expected triples from the source and the vertex map. With only the bottom
    // copied, the two top faces and eight side faces each have an unmapped corner and drop out,
    // leaving two.
    for (const auto& f : Faces(source)) {
      std::array<int, 3> m{};
      bool all = true;
      for (int k = 0; k < 3; ++k) {
        m[k] = Map(Vertices(source), 12, f[k]);
        all = all && m[k] >= 0;
      }
      if (all)
        expected.insert(c.reversed ? std::array<int, 3>{m[2], m[1], m[0]} : m);
    }
    for (const auto& f : made) {
      for (int v : f) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, count);
      }
      // Triples are compared corner by corner, so a face that starts at another corner fails even
      // if it winds the same way. Corner data such as texture coordinates relies on that order.
      EXPECT_TRUE(expected.count(f));
    }
    EXPECT_FALSE(source->GetTriSet()->HasAttribute(12)) << "End drops the face map";
  }
}

// Two textured meshes into one: the corner texture coordinates of each are
// renumbered into the new mesh's own set and still read the same
// coordinates.
TEST(FaceCopyFunc, CornerTextureCoordinatesOfTwoMeshesAreRenumbered)
{
  MeshTaskHost host;
  twPointMgr* pointSets = host.Database()->GetPointMgr();
  // Gives a mesh its own texture point set under a new index. The coordinate attribute has to
  // exist before the points are added and given values, and the corner attribute on the faces
  // holds point numbers within this set.
  auto addUVSet = [&](twTriMesh* mesh) {
    const int index = pointSets->GetNewObjectIndex();
    twPointSet* uv = pointSets->CreatePointSet({index, kMeshes, nullptr, nullptr});
    uv->CreateAttribute(kUVs);
    uv->SetCapacityScaled(100, 1.0f);
    mesh->SetExtraPointSetA(index);
    mesh->GetTriSet()->CreateAttribute(kCornerUVs);
    return uv;
  };
  MeshShape square = MeshShapes::Grid(1);
  twTriMesh* a = host.AddMesh(1, square);
  MeshShape shifted = square;
  for (twVec3f& p : shifted.points)
    p.x += 5;
  twTriMesh* b = host.AddMesh(2, shifted);
  for (twTriMesh* mesh : {a, b}) {
    twPointSet* uv = addUVSet(mesh);
    const float base = mesh == a ? 0.0f : 0.5f;
    // Six corner points per mesh, one per face corner, each its own value.
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      twLong3 corners;
      for (int k = 0; k < 3; ++k) {
        const int point = uv->AddElement();
        // Every corner gets a value that tells its mesh, face and position: face 1, corner 2 of
        // the second mesh reads (0.5 + 0.1, 0.02). A corner led to the wrong point thus shows up
        // in the comparison at the end.
        uv->SetValueVec2f(kUVs, point, twVec2f(base + 0.1f * f, 0.01f * k));
        corners[k] = point;
      }
      faces->SetValueLong3(kCornerUVs, f, corners);
    }
  }

  twTriMesh* copy = NewMesh(host, 3);
  const int uvIndex = pointSets->GetNewObjectIndex();
  twPointSet* copyUV = pointSets->CreatePointSet({uvIndex, kMeshes, nullptr, nullptr});
  copyUV->CreateAttribute(kUVs);
  copy->SetExtraPointSetA(uvIndex);
  copy->GetTriSet()->CreateAttribute(kCornerUVs);

  // For each source, its vertices and texture points go first, as the face walk needs both maps to
  // renumber the corners. Both sources number their texture points from their own sets, so
  // unchanged numbers from the second would read the first one's coordinates.
  for (twTriMesh* source : {a, b}) {
    thePointCopyFunc points(copy, Vertices(copy), 0);
    points.destinationIsNew = true;
    CopyPoints(host, source, points);
    thePointCopyFunc uv(copy, copyUV, 0);
    uv.destinationIsNew = true;
    CopyPoints(host, source, uv, kUVPointsA);
    theFaceCopyFunc faces(copy, copy->GetTriSet(), 0);
    CopyFaces(host, source, faces);
  }
  twTriSet* made = copy->GetTriSet();
  ASSERT_EQ(Faces(copy).size(), 4u);
  EXPECT_EQ(copyUV->GetNumLiveElements(), 12);
  std::set<int> used;
  for (int f = 0; f < 4; ++f) {
    const twLong3* corners = made->GetValueLong3(kCornerUVs, f);
    for (int k = 0; k < 3; ++k) {
      used.insert(corners->v[k]);
      const twVec2f uv = *copyUV->GetValueVec2f(kUVs, corners->v[k]);
      // Faces 0 and 1 come from the first mesh and 2 and 3 from the second, in copying order, so f
      // % 2 is the face's number in its source.
      EXPECT_FLOAT_EQ(uv.x, (f < 2 ? 0.0f : 0.5f) + 0.1f * (f % 2));
      EXPECT_FLOAT_EQ(uv.y, 0.01f * k);
    }
  }
  EXPECT_EQ(used.size(), 12u);
}

TEST(FaceCopyFunc, QuadLinksFollowTheCopy)
{
  MeshTaskHost host;
  twTriMesh* source = host.AddMesh(1, MeshShapes::Grid(2));
  twTriSet* from = source->GetTriSet();
  from->CreateAttribute(kQuadLinks);
  ASSERT_TRUE(source->MakeQuad(0, 1));
  ASSERT_TRUE(source->MakeQuad(2, 3));
  // Faces 4-7 stay single.
  twTriMesh* copy = NewMesh(host, 2);
  thePointCopyFunc points(copy, Vertices(copy), 0);
  CopyPoints(host, source, points);
  theFaceCopyFunc faces(copy, copy->GetTriSet(), 0);
  CopyFaces(host, source, faces);
  twTriSet* to = copy->GetTriSet();
  // NewMesh made only the face triples, so the face copy itself must have added the link attribute
  // on finding it in the source.
  ASSERT_TRUE(to->HasAttribute(kQuadLinks));
  for (int f = 0; f < 8; ++f) {
    bool first = false;
    const bool linked = to->GetQuadInfo(f, &first);
    EXPECT_EQ(linked, f < 4) << "face " << f;
    // GetQuadPartner is expected to answer with the pair's odd face from either half: both 0 and 1
    // give 1. Single faces must carry the link -1.
    if (f < 4)
      EXPECT_EQ(to->GetQuadPartner(f), f % 2 == 0 ? f + 1 : f) << "face " << f;
    else
      EXPECT_EQ(to->GetQuadLink(f), -1) << "face " << f;
  }

  // Faces 0 and 3 hidden: face 1 comes without its partner 0, face 2
  // without its partner 3.
  from->SetElementHidden(0, true);
  from->SetElementHidden(3, true);
  twTriMesh* part = NewMesh(host, 3);
  thePointCopyFunc partPoints(part, Vertices(part), 0);
  CopyPoints(host, source, partPoints);
  theFaceCopyFunc partFaces(part, part->GetTriSet(), 0);
  partFaces.app = &host.App();
  // Called directly because CopyFaces walks every face, hidden ones included; that is also why the
  // app pointer is set by hand. Two of eight faces are hidden, so six arrive, and faces 1 and 2
  // must come as single triangles.
  ASSERT_TRUE(source->ForEachFace(&partFaces, kVisibleFaces, 0, kMeshes, nullptr, 1));
  ASSERT_EQ(Faces(part).size(), 6u);
  for (int f = 0; f < 6; ++f)
    EXPECT_EQ(part->GetTriSet()->GetQuadLink(f), -1) << "face " << f << " names a partner that was not copied";
}

// --- End -----------------------------------------------------------------------------------------

TEST(PointCopyFunc, SeamsFollowTheCopyAndLoseEdgesWithAnUncopiedEnd)
{
  MeshTaskHost host;
  twTriMesh* source = host.AddMesh(1, MeshShapes::Cube());
  // Cube vertices 0-3 at z = 0, 4-7 at z = 1 (see MeshShapes::Cube).
  std::map<int, int> seams;
  twPointSet* from = Vertices(source);
  std::vector<int> bottom, top;
  for (int v = 0; v < 8; ++v)
    (from->GetPoint(v)->z < 0.5f ? bottom : top).push_back(v);
  ASSERT_EQ(bottom.size(), 4u);
  // One seam edge for each situation: both ends below the plane, one end on each side, and both
  // ends above. Only the first keeps both vertices in the copy, and it must come out in the copy's
  // numbering.
  seams[bottom[0]] = bottom[1];
  seams[bottom[2]] = top[0];
  seams[top[1]] = top[2];
  source->SetTextureSeamEdges(seams);

  twTriMesh* copy = NewMesh(host, 2);
  thePointCopyFunc points(copy, Vertices(copy), thePointCopyFunc::kNegativeSide);
  points.plane = PlaneAtZ(0.5f);
  points.destinationIsNew = true;
  CopyPoints(host, source, points);
  const std::map<int, int> mapped = copy->GetTextureSeamEdges();
  ASSERT_EQ(mapped.size(), 1u);
  EXPECT_EQ(mapped.begin()->first, Map(from, 12, bottom[0]));
  EXPECT_EQ(mapped.begin()->second, Map(from, 12, bottom[1]));
}

// A mesh made for the copy takes the source's look and alignment (mirrored
// landmarks in the plane modes); one that existed keeps its own.
TEST(PointCopyFunc, OnlyANewMeshTakesTheSourcesLookAndAlignment)
{
  for (const bool isNew : {true, false}) {
    SCOPED_TRACE(isNew);
    MeshTaskHost host;
    twTriMesh* source = host.AddMesh(1, MeshShapes::Cube());
    // The destination holds a triangle in both runs, so the flag destinationIsNew, not an empty
    // mesh, has to decide whether the source's properties are taken over.
    twTriMesh* destination = host.AddMesh(2, MeshShapes::Triangle());
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    source->GetAppearance()->SetDiffuse(2, red);
    destination->GetAppearance()->SetDiffuse(2, blue);
    Vertices(source)->ClearLandmarks();
    Vertices(source)->AddLandmark(1, 2, 3, false);
    Vertices(destination)->ClearLandmarks();
    Vertices(destination)->AddLandmark(7, 8, 9, false);
    // An identity rotation with the translation (4, 5, 6) in elements 12 to 14, so element 12
    // alone tells whether the alignment came across: 4 if it did, 0 if the destination kept its
    // own.
    float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    static_cast<twAlignmentField*>(Vertices(source))->SetTransform(shift);

    thePointCopyFunc points(destination, Vertices(destination), thePointCopyFunc::kMirror);
    twPlane3f yz;
    yz.normal = twVec3f(1, 0, 0);
    points.plane = yz;
    points.destinationIsNew = isNew;
    CopyPoints(host, source, points);

    const float* diffuse = destination->GetAppearance()->GetDiffuse(0);
    EXPECT_EQ(diffuse[0], isNew ? 1.0f : 0.0f);
    double l[3];
    Vertices(destination)->GetLandmark(l, 0);
    if (isNew) {
      // The landmark (1, 2, 3) is reflected in the plane across the x axis, which flips x to -1
      // and leaves y at 2. An unmirrored landmark would no longer sit on the mirrored vertices.
      EXPECT_DOUBLE_EQ(l[0], -1.0);
      EXPECT_DOUBLE_EQ(l[1], 2.0);
    } else {
      EXPECT_DOUBLE_EQ(l[0], 7.0);
    }
    float m[16];
    static_cast<twAlignmentField*>(Vertices(destination))->GetTransform(m);
    EXPECT_EQ(m[12], isNew ? 4.0f : 0.0f);
    // The mirrored vertices are there either way.
    EXPECT_EQ(Vertices(destination)->GetNumLiveElements(), 3 + 8);
  }
}

// --- Mesh functors -------------------------------------------------------------------------------

TEST(MeshFunctors, FastClearAndAttributeCheckWalkEveryMesh)
{
  MeshTaskHost host;
  twTriMesh* a = host.AddMesh(1, MeshShapes::Cube());
  twTriMesh* b = host.AddMesh(2, MeshShapes::Cube());
  a->GetTriSet()->SelectElementList({0, 1, 2}, false);
  b->GetTriSet()->SelectElementList({5}, false);
  b->GetTriSet()->CreateAttribute(kCornerUVs);

  theCheckFaceAttributeAvailableFunc check(kCornerUVs);
  // Set once on the mesh manager and used by all three walks below.
  host.Meshes()->SetTraversalFilter(true, true, false);
  ASSERT_TRUE(host.Meshes()->ApplyMeshFunc(&check, 0, kMeshes, nullptr, 1));
  EXPECT_TRUE(check.found);
  // Neither mesh has attribute 41. The walk still returns true, since its result tells that the
  // walk ran, and the answer itself is in the found member.
  theCheckFaceAttributeAvailableFunc absent(41);
  ASSERT_TRUE(host.Meshes()->ApplyMeshFunc(&absent, 0, kMeshes, nullptr, 1));
  EXPECT_FALSE(absent.found);

  theFastClearFaceSelectionFunc clear;
  ASSERT_TRUE(host.Meshes()->ApplyMeshFunc(&clear, 0, kMeshes, nullptr, 1));
  EXPECT_EQ(a->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_EQ(b->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_EQ(host.Meshes()->CountSelectedFaces(), 0);
}

}  // namespace
