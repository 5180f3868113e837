// The plane cut task (0x2017) run through the task manager on the host's
// meshes: the fine cuts split along the plane with blended vertices and
// interpolated texture coordinates, the coarse cut opens a gap, the split in
// two copies each side of the selected meshes into a new mesh, and records
// the task cannot run change nothing.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "PlaneCutOracle.h"
#include "TaskMeshChecks.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int kPlaneCut = 0x2017;
using twFaceAttr::kCornerUVs;
constexpr int kUVCoordinates = 352;
constexpr int kUVSetIndex = 500;
constexpr float kOnPlane = 1e-5f;

// A plane through the sphere's centre, tilted so that no vertex of the test
// spheres lies on it, with a rectangle of the given half size.
twPlane3f TiltedPlane(float halfSize)
{
  twPlane3f plane(twVec3f(0.01f, -0.02f, 0.03f), twVec3f(0.3f, -0.2f, 1.0f).Normalized());
  plane.umin = plane.vmin = -halfSize;
  plane.umax = plane.vmax = halfSize;
  return plane;
}

// Per-corner texture coordinates (x, y) of each corner, three new texture
// points per face, as a scanner's texture layer would hold them.
void AddPlanarUVs(MeshTaskHost& host, twTriMesh* mesh)
{
  twPointSet* uvs = host.Points()->CreatePointSet({kUVSetIndex, 0x12000000, nullptr, nullptr});
  ASSERT_NE(uvs, nullptr);
  uvs->CreateAttribute(kUVCoordinates);
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  faces->CreateAttribute(kCornerUVs);
  for (int f : LiveFaces(mesh)) {
    twLong3 indices;
    const auto corners = Triple(mesh, f);
    for (int k = 0; k < 3; ++k) {
      const twVec3f p = *vertices->GetPoint(corners[k]);
      indices[k] = uvs->AddElement();
      uvs->SetValueVec2f(kUVCoordinates, indices[k], twVec2f(p.x, p.y));
    }
    faces->SetValueLong3(kCornerUVs, f, indices);
  }
  mesh->SetExtraPointSetA(kUVSetIndex);
}

// Groups of faces joined through shared vertices, each as its face list.
std::vector<std::vector<int>> Islands(twTriMesh* mesh)
{
  std::map<int, std::vector<int>> facesOfVertex;
  const std::vector<int> faces = LiveFaces(mesh);
  for (int f : faces)
    for (int v : Triple(mesh, f))
      facesOfVertex[v].push_back(f);
  std::set<int> seen;
  std::vector<std::vector<int>> islands;
  for (int start : faces) {
    if (!seen.insert(start).second)
      continue;
    std::vector<int> island{start};
    for (size_t next = 0; next < island.size(); ++next)
      for (int v : Triple(mesh, island[next]))
        for (int g : facesOfVertex[v])
          if (seen.insert(g).second)
            island.push_back(g);
    islands.push_back(island);
  }
  return islands;
}

std::set<int> VerticesOf(twTriMesh* mesh, const std::vector<int>& faces)
{
  std::set<int> out;
  for (int f : faces)
    for (int v : Triple(mesh, f))
      out.insert(v);
  return out;
}

// Vertices on an edge that only one face uses.
std::set<int> BoundaryVertices(twTriMesh* mesh)
{
  std::map<std::pair<int, int>, int> uses;
  for (int f : LiveFaces(mesh)) {
    const auto c = Triple(mesh, f);
    for (int k = 0; k < 3; ++k)
      ++uses[std::minmax(c[k], c[(k + 1) % 3])];
  }
  std::set<int> out;
  for (const auto& [edge, count] : uses)
    if (count == 1) {
      out.insert(edge.first);
      out.insert(edge.second);
    }
  return out;
}

double Area(twTriMesh* mesh, const std::vector<int>& faces)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  double area = 0;
  for (int f : faces) {
    const auto c = Triple(mesh, f);
    const twVec3f p0 = *vertices->GetPoint(c[0]);
    area += 0.5 * static_cast<double>((*vertices->GetPoint(c[1]) - p0).Cross(*vertices->GetPoint(c[2]) - p0).Length());
  }
  return area;
}

// Every corner's texture coordinate equals its vertex's (x, y): the hits'
// interpolated ones as much as the untouched corners'.
void ExpectPlanarUVs(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twPointSet* uvs = mesh->GetExtraPointSetA();
  ASSERT_NE(uvs, nullptr);
  ASSERT_TRUE(faces->HasAttribute(kCornerUVs));
  int wrong = 0;
  for (int f : LiveFaces(mesh)) {
    const twLong3 indices = *faces->GetValueLong3(kCornerUVs, f);
    const auto corners = Triple(mesh, f);
    for (int k = 0; k < 3; ++k) {
      const twVec3f p = *vertices->GetPoint(corners[k]);
      const twVec2f uv = *uvs->GetValueVec2f(kUVCoordinates, indices[k]);
      if (std::fabs(uv.x - p.x) > 1e-5f || std::fabs(uv.y - p.y) > 1e-5f)
        ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The side of each face by its corners, allowing the hits' tolerance:
// +1 all on the positive side, -1 all on the negative, 0 across.
int SideOf(twTriMesh* mesh, const twPlane3f& plane, int face)
{
  bool above = false, below = false;
  for (int v : Triple(mesh, face)) {
    const float d = plane.SignedDistance(*mesh->GetPointSetSlot(0)->GetPoint(v));
    above |= d > kOnPlane;
    below |= d < -kOnPlane;
  }
  return above && below ? 0 : above ? 1 : -1;
}

twTaskDataPlaneCutMesh* CutRecord(MeshTaskHost& host, const twPlane3f& plane, bool fine, int deleteSide,
                                  bool splitInTwo)
{
  auto* record = static_cast<twTaskDataPlaneCutMesh*>(host.NewRecord(kPlaneCut));
  if (record) {
    record->plane = plane;
    record->fineCut = fine;
    record->deleteSide = deleteSide;
    record->splitInTwo = splitInTwo;
  }
  return record;
}

bool RunCut(MeshTaskHost& host, const twPlane3f& plane, bool fine, int deleteSide, bool splitInTwo = false)
{
  twTaskDataPlaneCutMesh* record = CutRecord(host, plane, fine, deleteSide, splitInTwo);
  if (!record)
    return false;
  const bool ok = host.Run(kPlaneCut, record);
  record->Release();
  return ok;
}

TEST(PlaneCutTask, FineCutKeepingBothSidesPartsATexturedSphereAlongThePlane)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 18, 36));
  AddPlanarUVs(host, mesh);
  const double areaBefore = Area(mesh, LiveFaces(mesh));
  const twPlane3f plane = TiltedPlane(2.0f);
  // Hidden meshes, and meshes without flag 0, are not the cut's to change.
  twTriMesh* hidden = host.AddMesh(2, MeshTaskShapes::Sphere(1.0f, 8, 16), false);
  hidden->SetVisible(false, false);
  twTriMesh* unflagged = host.AddMesh(3, MeshTaskShapes::Sphere(1.0f, 8, 16), false);
  unflagged->SetFlag0(false, false);
  const size_t asideFaces = LiveFaces(hidden).size();

  ASSERT_TRUE(RunCut(host, plane, true, 0));

  for (twTriMesh* aside : {hidden, unflagged}) {
    EXPECT_EQ(LiveFaces(aside).size(), asideFaces);
    EXPECT_EQ(MeshTaskHost::Positions(aside).size(), MeshTaskHost::LiveVertices(aside).size());
  }
  EXPECT_TRUE(CheckTopology(*mesh));
  const auto islands = Islands(mesh);
  ASSERT_EQ(islands.size(), 2u);
  const std::set<int> first = VerticesOf(mesh, islands[0]);
  for (int v : VerticesOf(mesh, islands[1]))
    EXPECT_EQ(first.count(v), 0u) << "vertex " << v << " shared by both sides";
  for (const auto& island : islands) {
    const int side = SideOf(mesh, plane, island.front());
    EXPECT_NE(side, 0);
    for (int f : island)
      EXPECT_EQ(SideOf(mesh, plane, f), side) << "face " << f;
  }
  const std::set<int> boundary = BoundaryVertices(mesh);
  EXPECT_FALSE(boundary.empty());
  for (int v : boundary)
    EXPECT_NEAR(plane.SignedDistance(*mesh->GetPointSetSlot(0)->GetPoint(v)), 0.0f, kOnPlane) << "vertex " << v;
  ExpectPlanarUVs(mesh);
  EXPECT_NEAR(Area(mesh, LiveFaces(mesh)), areaBefore, 1e-5 * areaBefore);
}

TEST(PlaneCutTask, FineCutDeletingASideKeepsTheOtherSideUpToThePlane)
{
  const twPlane3f plane = TiltedPlane(2.0f);
  // Areas of both sides from a keep-both cut of the same sphere.
  std::map<int, double> sideArea;
  {
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 18, 36));
    ASSERT_TRUE(RunCut(host, plane, true, 0));
    for (const auto& island : Islands(mesh))
      sideArea[SideOf(mesh, plane, island.front())] = Area(mesh, island);
  }
  ASSERT_EQ(sideArea.size(), 2u);
  struct Case {
    int deleteSide;
    int keptSide;
  };
  for (const Case c : {Case{1, -1}, Case{2, 1}}) {
    SCOPED_TRACE(c.deleteSide);
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 18, 36));
    AddPlanarUVs(host, mesh);
    ASSERT_TRUE(RunCut(host, plane, true, c.deleteSide));
    EXPECT_TRUE(CheckTopology(*mesh));
    const auto islands = Islands(mesh);
    ASSERT_EQ(islands.size(), 1u);
    for (int f : islands[0])
      EXPECT_EQ(SideOf(mesh, plane, f), c.keptSide) << "face " << f;
    for (int v : BoundaryVertices(mesh))
      EXPECT_NEAR(plane.SignedDistance(*mesh->GetPointSetSlot(0)->GetPoint(v)), 0.0f, kOnPlane);
    ExpectPlanarUVs(mesh);
    EXPECT_NEAR(Area(mesh, islands[0]), sideArea[c.keptSide], 1e-5 * sideArea[c.keptSide]);
  }
}

// Faces crossing the plane outside its rectangle stay whole in every cut;
// inside it they are split (fine) or removed (coarse).
TEST(PlaneCutTask, OnlyFacesWithACornerInsideTheRectangleAreCut)
{
  struct Case {
    const char* name;
    bool fine;
    float halfSize;
  };
  for (const Case c : {Case{"coarse, whole", false, 2.0f}, Case{"coarse, small", false, 0.4f},
                       Case{"fine, small", true, 0.4f}}) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 18, 36));
    const twPlane3f plane = TiltedPlane(c.halfSize);
    std::vector<std::array<twVec3f, 3>> keptCrossing;
    int crossingBefore = 0;
    const int facesBefore = static_cast<int>(LiveFaces(mesh).size());
    for (int f : LiveFaces(mesh)) {
      if (SideOf(mesh, plane, f) != 0)
        continue;
      ++crossingBefore;
      bool inside = false;
      std::array<twVec3f, 3> at;
      const auto corners = Triple(mesh, f);
      for (int k = 0; k < 3; ++k) {
        at[k] = *mesh->GetPointSetSlot(0)->GetPoint(corners[k]);
        inside |= plane.InsideRect(at[k]);
      }
      if (!inside)
        keptCrossing.push_back(at);
    }
    ASSERT_GT(crossingBefore, 0);
    ASSERT_EQ(c.halfSize > 1.5f, keptCrossing.empty());

    ASSERT_TRUE(RunCut(host, plane, c.fine, 0));

    EXPECT_TRUE(CheckTopology(*mesh));
    if (!c.fine) {
      // Repaired in place, linked as a rebuild would link it.
      EXPECT_TRUE(AsRebuilt(mesh));
      const int removed = crossingBefore - static_cast<int>(keptCrossing.size());
      EXPECT_EQ(static_cast<int>(LiveFaces(mesh).size()), facesBefore - removed);
    }
    // What still crosses is exactly the faces outside the rectangle.
    std::vector<std::array<twVec3f, 3>> crossingAfter;
    for (int f : LiveFaces(mesh))
      if (SideOf(mesh, plane, f) == 0) {
        std::array<twVec3f, 3> at;
        const auto corners = Triple(mesh, f);
        for (int k = 0; k < 3; ++k)
          at[k] = *mesh->GetPointSetSlot(0)->GetPoint(corners[k]);
        crossingAfter.push_back(at);
      }
    ASSERT_EQ(crossingAfter.size(), keptCrossing.size());
    for (size_t i = 0; i < keptCrossing.size(); ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(crossingAfter[i][k], keptCrossing[i][k]);
  }
}

TEST(PlaneCutTask, SplitInTwoGathersEachSideOfTheCopiedMeshesAndDeletesOnlyThem)
{
  MeshTaskHost host;
  twSurfaceMgr* meshes = host.Meshes();
  host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
  twTriMesh* second = host.AddMesh(2, MeshTaskShapes::Sphere(1.0f, 12, 24));
  for (int v : MeshTaskHost::LiveVertices(second)) {
    twVec3f p = *second->GetPointSetSlot(0)->GetPoint(v);
    p.x += 3.0f;
    second->GetPointSetSlot(0)->SetPointV(v, &p);
  }
  second->ResetBoundingBox();
  // Selected but hidden, and selected but without flag 0: never copied,
  // so never deleted.
  twTriMesh* hidden = host.AddMesh(3, MeshTaskShapes::Sphere(1.0f, 8, 16));
  hidden->SetVisible(false, false);
  twTriMesh* unflagged = host.AddMesh(4, MeshTaskShapes::Sphere(1.0f, 8, 16));
  unflagged->SetFlag0(false, false);
  twTriMesh* unselected = host.AddMesh(5, MeshTaskShapes::Sphere(1.0f, 8, 16), false);
  const auto untouched = {hidden, unflagged, unselected};
  std::vector<std::vector<twVec3f>> positionsBefore;
  for (twTriMesh* m : untouched)
    positionsBefore.push_back(MeshTaskHost::Positions(m));

  twPlane3f plane(twVec3f(0, 0, 0), twVec3f(0, 0.2f, 1.0f).Normalized());
  plane.umin = plane.vmin = -10;
  plane.umax = plane.vmax = 10;
  ASSERT_TRUE(RunCut(host, plane, false, 0, true));

  EXPECT_EQ(meshes->FindMesh(1), nullptr);
  EXPECT_EQ(meshes->FindMesh(2), nullptr);
  int i = 0;
  for (int index : {3, 4, 5}) {
    twTriMesh* kept = meshes->FindMesh(index);
    ASSERT_NE(kept, nullptr) << index;
    EXPECT_EQ(MeshTaskHost::Positions(kept), positionsBefore[static_cast<size_t>(i++)]) << index;
  }
  std::vector<twTriMesh*> made;
  for (int index = 0; index < 50; ++index)
    if (twTriMesh* m = meshes->FindMesh(index); m && index != 3 && index != 4 && index != 5)
      made.push_back(m);
  ASSERT_EQ(made.size(), 2u);
  std::set<int> sides;
  for (twTriMesh* m : made) {
    EXPECT_TRUE(CheckTopology(*m));
    EXPECT_FALSE(m->IsSelected());
    EXPECT_TRUE(m->GetFlag0());
    // One piece of each sphere, on one side.
    EXPECT_EQ(Islands(m).size(), 2u);
    int side = 0;
    for (int f : LiveFaces(m)) {
      const int s = SideOf(m, plane, f);
      EXPECT_NE(s, 0);
      side = side == 0 ? s : side;
      EXPECT_EQ(s, side);
    }
    sides.insert(side);
  }
  EXPECT_EQ(sides, (std::set<int>{-1, 1}));
}

TEST(PlaneCutTask, SplitInTwoMakesNoEmptyMeshForASideWithoutFaces)
{
  MeshTaskHost host;
  const size_t facesBefore = LiveFaces(host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24))).size();
  twPlane3f plane(twVec3f(0, 0, -5), twVec3f(0, 0, 1));
  plane.umin = plane.vmin = -10;
  plane.umax = plane.vmax = 10;
  ASSERT_TRUE(RunCut(host, plane, false, 0, true));
  std::vector<twTriMesh*> left;
  for (int index = 0; index < 50; ++index)
    if (twTriMesh* m = host.Meshes()->FindMesh(index))
      left.push_back(m);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], nullptr);
  EXPECT_EQ(LiveFaces(left[0]).size(), facesBefore);
  EXPECT_TRUE(CheckTopology(*left[0]));
}

// An edge whose ends lie 1e-9 either side of the plane runs within the
// plane's parallel tolerance: its hit must still land on the edge.  The
// other cut edge meets the plane 1e-9 from corner 0, nearer than rounding
// tells apart: that cut is made at the corner, so the positive side gets no
// sliver and the negative side a copy of corner 0.
TEST(PlaneCutTask, AnEdgeAlmostInThePlaneIsCutOnItWithoutNaN)
{
  MeshShape shape;
  shape.points = {{0, 0, 1e-9f}, {1, 0, -1e-9f}, {0, 1, -1.0f}};
  shape.faces = {{0, 1, 2}};
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, shape);
  twPlane3f plane;
  plane.umin = plane.vmin = -5;
  plane.umax = plane.vmax = 5;
  ASSERT_TRUE(RunCut(host, plane, true, 0));

  EXPECT_TRUE(CheckTopology(*mesh));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v : MeshTaskHost::LiveVertices(mesh)) {
    const twVec3f p = *vertices->GetPoint(v);
    const twVec3f n = vertices->GetNormal(v, 0);
    for (float x : {p.x, p.y, p.z, n.x, n.y, n.z})
      EXPECT_TRUE(std::isfinite(x)) << "vertex " << v;
  }
  // Only the negative side has faces: the two of the quadrilateral.
  ASSERT_EQ(LiveFaces(mesh).size(), 2u);
  std::set<int> used;
  for (int f : LiveFaces(mesh))
    for (int v : Triple(mesh, f))
      used.insert(v);
  int halfway = 0;
  for (int v : used) {
    const twVec3f p = *vertices->GetPoint(v);
    EXPECT_LE(p.z, 1e-9f) << "vertex " << v;
    if (std::find(shape.points.begin(), shape.points.end(), p) != shape.points.end())
      continue;
    // The one new corner: the hit on the almost level edge, whose ends'
    // distances are equal and opposite, halves it.
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.x, 0.5f, 1e-4f);
    ++halfway;
  }
  EXPECT_EQ(halfway, 1);
  EXPECT_EQ(used.size(), 4u);
}

// A textured frame cut through a row of its corners: the cuts made at
// those corners give every new face the corners' own texture coordinates.
TEST(PlaneCutTask, ATexturedFrameCutThroughARowKeepsTheCornersCoordinates)
{
  const PlaneCutOracle::Shape frame = PlaneCutOracle::Frame(-40, 50, 3.0f);
  MeshShape shape;
  shape.points = frame.points;
  shape.faces = frame.faces;
  for (const int deleteSide : {0, 1, 2}) {
    SCOPED_TRACE(deleteSide);
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, shape);
    AddPlanarUVs(host, mesh);
    const std::vector<PlaneCutOracle::Corners> before = PlaneCutOracle::PlacedFaces(mesh);
    const twPlane3f plane = PlaneCutOracle::Level(4 * PlaneCutOracle::kPitch, false);
    ASSERT_TRUE(RunCut(host, plane, true, deleteSide));
    PlaneCutOracle::ExpectCleanCut(mesh, before, plane, deleteSide);
    ExpectPlanarUVs(mesh);
  }
}

TEST(PlaneCutTask, RecordsTheTaskDoesNotRunChangeNothing)
{
  struct Case {
    const char* name;
    int opCode;
    bool fine;
    int deleteSide;
  };
  for (const Case c : {Case{"operation 1", 1, true, 0}, Case{"delete side 3", 0, true, 3},
                       Case{"foreign record", -1, true, 0}}) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
    const auto positions = MeshTaskHost::Positions(mesh);
    std::vector<std::array<int, 3>> faces;
    for (int f : LiveFaces(mesh))
      faces.push_back(Triple(mesh, f));
    twTaskData* record = nullptr;
    if (c.opCode < 0) {
      record = host.NewRecord(0x200B);
    } else {
      auto* cut = CutRecord(host, TiltedPlane(2.0f), c.fine, c.deleteSide, false);
      cut->opCode = c.opCode;
      record = cut;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(host.Run(kPlaneCut, record));
    record->Release();
    EXPECT_EQ(MeshTaskHost::Positions(mesh), positions);
    std::vector<std::array<int, 3>> after;
    for (int f : LiveFaces(mesh))
      after.push_back(Triple(mesh, f));
    EXPECT_EQ(after, faces);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

}  // namespace
