// The tessellation of planes, cylinders and spheres into meshes, on the
// static library with the kernel's real point-set and mesh managers behind
// a stand-in application: element counts, positions and texture
// coordinates of the grids, their topology (checked as every mesh edit is),
// the quad pairs, the facing of the triangles, how often each kind makes a
// mesh, the smallest grids and the cap.

#include "FakeToolKernel.h"
#include "MeshTopologyChecker.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgrImpl.h"
#include "twAnalyticTessellator.h"
#include "twAnalyticTrapezoid.h"
#include "twCylinder3d.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twSphere3d.h"
#include "twSurfaceMgrImpl.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using twTypeCode::kMeshes;
using twTypeCode::kPointSets;

class MeshingDataBaseMgr : public tool_fakes::FakeToolDataBaseMgr {
public:
  twPointMgr* pointMgr = nullptr;
  twSurfaceMgr* surfaceMgr = nullptr;
  twPointMgr* GetPointMgr() override { return pointMgr; }
  twSurfaceMgr* GetSurfaceMgr() override { return surfaceMgr; }
};

// The analytic manager beside the kernel's point-set and mesh managers,
// all on one stand-in application; a task manager only when a test asks.
struct MeshingKernel {
  tool_fakes::FakeToolApp app;
  MeshingDataBaseMgr database;
  tool_fakes::FakeTaskMgr tasks;
  twPointMgrImpl points;
  twSurfaceMgrImpl meshes;
  twAnalyticSurfaceMgrImpl analytics;

  MeshingKernel()
  {
    app.dataBaseMgr = &database;
    database.pointMgr = &points;
    database.surfaceMgr = &meshes;
    database.analytics = &analytics;
    database.UseObjectMgr(kPointSets, &points);
    database.UseObjectMgr(kMeshes, &meshes);
    database.UseObjectMgr(twAnalyticSurfaceMgrImpl::kTypeCode, &analytics);
    points.SetApp(&app);
    points.SetTypeCode(kPointSets);
    meshes.SetApp(&app);
    meshes.SetTypeCode(kMeshes);
    analytics.SetApp(&app);
    analytics.SetTypeCode(twAnalyticSurfaceMgrImpl::kTypeCode);
  }
  ~MeshingKernel()
  {
    // Meshes first: they give their point sets back to the point manager.
    analytics.Clear();
    meshes.Clear();
    points.Clear();
  }
  MeshingKernel(const MeshingKernel&) = delete;
  MeshingKernel& operator=(const MeshingKernel&) = delete;

  void UseTasks() { app.taskMgr = &tasks; }
  twTriMeshImpl* Mesh(int index) { return dynamic_cast<twTriMeshImpl*>(meshes.GetMesh(index)); }
};

// A frame with nothing lined up with the world: an offset origin and
// turned, right-handed unit axes.
twPlane3d TurnedFrame()
{
  twPlane3d frame;
  frame.origin = {1.5, -2.0, 0.75};
  const twVec3d u = twVec3d(2, 1, -2) / 3.0;
  const twVec3d v = twVec3d(1, 2, 2) / 3.0;
  frame.SetAxes(u, v);
  return frame;
}

twAnalyticPlane* MakePlane(MeshingKernel& k, int index, int u, int v)
{
  twAnalyticPlane* plane = k.analytics.GetPlane(index);
  twPlane3d frame = TurnedFrame();
  frame.umin = -1.5, frame.umax = 2.5, frame.vmin = -0.5, frame.vmax = 1.0;
  frame.symmetricU = frame.symmetricV = false;
  plane->SetPlane3d(frame);
  plane->SetResolution(u, v);
  return plane;
}

twAnalyticCylinder* MakeCylinder(MeshingKernel& k, int index, int u, int v)
{
  twAnalyticCylinder* cylinder = k.analytics.GetCylinder(index);
  twCylinder3d shape(TurnedFrame());
  shape.umax = 2.0, shape.vmax = 1.25, shape.wmin = -0.5, shape.wmax = 3.0;
  cylinder->SetCylinder3d(shape);
  cylinder->SetResolution(u, v);
  return cylinder;
}

twAnalyticSphere* MakeSphere(MeshingKernel& k, int index, int u, int v)
{
  twAnalyticSphere* sphere = k.analytics.GetSphere(index);
  twSphere3d shape(TurnedFrame());
  shape.umax = 1.5, shape.vmax = 1.0, shape.wmax = 2.0;
  sphere->SetSphere3d(shape);
  sphere->SetResolution(u, v);
  return sphere;
}

twVec3f At(twTriMeshImpl& mesh, int vertex) { return mesh.VertexSet()->GetAttributeArrayVec3f(27)[vertex]; }

::testing::AssertionResult Near(const twVec3f& a, const twVec3d& b, double tolerance = 1e-5)
{
  if ((twVec3d(a) - b).Length() <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

int HoleCount(twTriMeshImpl& mesh) { return mesh.GetTriSet()->GetNumHoles(); }

// The unnormalised normal of a face from its corner positions.
twVec3d FaceCross(twTriMeshImpl& mesh, int face)
{
  const int* t = mesh.GetTriSet()->GetFaceVertices(face);
  const twVec3d a(At(mesh, t[0])), b(At(mesh, t[1])), c(At(mesh, t[2]));
  return (b - a).Cross(c - a);
}

twVec3d FaceCentre(twTriMeshImpl& mesh, int face)
{
  const int* t = mesh.GetTriSet()->GetFaceVertices(face);
  return (twVec3d(At(mesh, t[0])) + twVec3d(At(mesh, t[1])) + twVec3d(At(mesh, t[2]))) / 3.0;
}

// --- What each kind makes --------------------------------------------------------------------

struct Made {
  const char* name;
  std::function<twAnalyticObject*(MeshingKernel&)> make;
  int vertices;
  int faces;
  int holes;
  // Points of the corner-UV set A; 0 when the coordinates sit on the
  // vertices.
  int uvPoints;
  // Faces at the start of the list that belong to no quad (sphere caps).
  int unpaired;
};

const Made kMade[] = {
    {"plane 2 x 1", [](MeshingKernel& k) { return MakePlane(k, 1, 2, 1); }, 6, 4, 1, 0, 0},
    {"plane 5 x 3", [](MeshingKernel& k) { return MakePlane(k, 1, 5, 3); }, 24, 30, 1, 0, 0},
    {"cylinder 4 x 1", [](MeshingKernel& k) { return MakeCylinder(k, 2, 4, 1); }, 8, 8, 2, 10, 0},
    {"cylinder 7 x 3", [](MeshingKernel& k) { return MakeCylinder(k, 2, 7, 3); }, 28, 42, 2, 32, 0},
    {"sphere 3 x 2", [](MeshingKernel& k) { return MakeSphere(k, 3, 3, 2); }, 5, 6, 0, 12, 6},
    {"sphere 6 x 2", [](MeshingKernel& k) { return MakeSphere(k, 3, 6, 2); }, 8, 12, 0, 21, 12},
    {"sphere 6 x 3: one band", [](MeshingKernel& k) { return MakeSphere(k, 3, 6, 3); }, 14, 24, 0, 28, 12},
    {"sphere 8 x 5", [](MeshingKernel& k) { return MakeSphere(k, 3, 8, 5); }, 34, 64, 0, 54, 16},
};

TEST(AnalyticTessellationTest, EveryKindMakesAWellFormedMeshOfItsGrid)
{
  for (const Made& row : kMade) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    const int index = row.make(k)->CreateMesh();
    ASSERT_GE(index, 0);
    twTriMeshImpl* mesh = k.Mesh(index);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetKind(), static_cast<uint32_t>(kMeshes));
    EXPECT_TRUE(mesh->GetFlag0());
    EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), row.vertices);
    EXPECT_EQ(mesh->VertexSet()->GetNumElements(), row.vertices) << "sized exactly";
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), row.faces);
    EXPECT_EQ(mesh->GetTriSet()->GetNumElements(), row.faces);
    EXPECT_TRUE(CheckTopology(*mesh));
    // A plane is one sheet with one boundary, a cylinder a tube open at
    // both ends, a sphere closed.
    EXPECT_EQ(HoleCount(*mesh), row.holes);

    twPointSet* uvSet = nullptr;
    twVec2f* uv = nullptr;
    int* corners = nullptr;
    mesh->GetCornerUVSet(&uvSet, &uv, &corners);
    twVec2f* layer = nullptr;
    mesh->GetVertexUVLayer(0, &layer, nullptr);
    if (row.uvPoints == 0) {
      EXPECT_EQ(uvSet, nullptr);
      EXPECT_NE(layer, nullptr) << "coordinates on the vertices";
    } else {
      ASSERT_NE(uvSet, nullptr);
      EXPECT_EQ(uvSet->GetNumElements(), row.uvPoints);
      EXPECT_NE(uv, nullptr);
      EXPECT_NE(corners, nullptr) << "three corner indices per face";
      EXPECT_EQ(layer, nullptr);
    }
  }
}

TEST(AnalyticTessellationTest, EachCellIsAQuadPairSharingTheThirdEdgeOfBothTriangles)
{
  for (const Made& row : kMade) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    twTriMeshImpl* mesh = k.Mesh(row.make(k)->CreateMesh());
    ASSERT_NE(mesh, nullptr);
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < row.unpaired; ++f)
      EXPECT_EQ(faces->GetQuadLink(f), -1) << "cap face " << f;
    for (int f = row.unpaired; f < row.faces; f += 2) {
      SCOPED_TRACE("cell of faces " + std::to_string(f) + ", " + std::to_string(f + 1));
      bool first = false;
      ASSERT_TRUE(faces->GetQuadInfo(f, &first));
      EXPECT_TRUE(first);
      ASSERT_TRUE(faces->GetQuadInfo(f + 1, &first));
      EXPECT_FALSE(first);
      EXPECT_EQ(faces->GetQuadLink(f), f + 1);
      EXPECT_EQ(static_cast<uint32_t>(faces->GetQuadLink(f + 1)), static_cast<uint32_t>(f) | 0x80000000u);
      // Edge 2 -> 0 of the one is edge 0 -> 2 of the other.
      const int* a = faces->GetFaceVertices(f);
      const int* b = faces->GetFaceVertices(f + 1);
      EXPECT_EQ(a[2], b[0]);
      EXPECT_EQ(a[0], b[2]);
      int diagonal[2];
      faces->GetQuadDiagonal(diagonal, f);
      EXPECT_EQ(std::set<int>({diagonal[0], diagonal[1]}), std::set<int>({a[0], a[2]}));
    }
  }
}

TEST(AnalyticTessellationTest, EveryTriangleFacesOutOfItsShape)
{
  const twPlane3d frame = TurnedFrame();
  for (const Made& row : kMade) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    twAnalyticObject* object = row.make(k);
    const bool plane = dynamic_cast<twAnalyticPlane*>(object) != nullptr;
    const bool cylinder = dynamic_cast<twAnalyticCylinder*>(object) != nullptr;
    twTriMeshImpl* mesh = k.Mesh(object->CreateMesh());
    ASSERT_NE(mesh, nullptr);
    for (int f = 0; f < row.faces; ++f) {
      const twVec3d cross = FaceCross(*mesh, f);
      ASSERT_GT(cross.Length(), 1e-6) << "face " << f << " has an area";
      // Out of a plane is along its normal; out of a cylinder away from
      // its axis; out of a sphere away from its centre.
      twVec3d out = frame.normal;
      if (!plane) {
        out = FaceCentre(*mesh, f) - frame.origin;
        if (cylinder)
          out -= frame.normal * out.Dot(frame.normal);
      }
      EXPECT_GT(cross.Normalized().Dot(out.Normalized()), 0.0) << "face " << f;
    }
  }
}

// --- Positions and texture coordinates -------------------------------------------------------

TEST(AnalyticTessellationTest, APlaneGridRunsFromUminAndVmaxWithItsCoordinatesOnTheVertices)
{
  MeshingKernel k;
  twAnalyticPlane* plane = MakePlane(k, 1, 2, 1);
  twPlane3d frame;
  plane->GetPlane3d(frame);
  twTriMeshImpl* mesh = k.Mesh(plane->CreateMesh());
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(Near(At(*mesh, 0), frame.Evaluate(-1.5, 1.0)));
  EXPECT_TRUE(Near(At(*mesh, 1), frame.Evaluate(0.5, 1.0)));
  EXPECT_TRUE(Near(At(*mesh, 2), frame.Evaluate(2.5, 1.0)));
  EXPECT_TRUE(Near(At(*mesh, 3), frame.Evaluate(-1.5, -0.5)));
  EXPECT_TRUE(Near(At(*mesh, 5), frame.Evaluate(2.5, -0.5)));

  twVec2f* uv = nullptr;
  mesh->GetVertexUVLayer(0, &uv, nullptr);
  ASSERT_NE(uv, nullptr);
  const twVec2f expected[6] = {{1, 0}, {0.5f, 0}, {0, 0}, {1, 1}, {0.5f, 1}, {0, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(uv[i].x, expected[i].x) << "vertex " << i;
    EXPECT_EQ(uv[i].y, expected[i].y) << "vertex " << i;
  }
  const int first[3] = {1, 0, 3}, second[3] = {3, 4, 1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(mesh->GetTriSet()->GetFaceVertices(0)[c], first[c]);
    EXPECT_EQ(mesh->GetTriSet()->GetFaceVertices(1)[c], second[c]);
  }
}

// Each corner's coordinates name the grid place of its vertex: u = 1 - column
// / U, where the column that closes the ring is U (u = 0) rather than 0,
// and v = row / V.  So no triangle reaches across the texture.
TEST(AnalyticTessellationTest, CylinderAndSphereCornersReadTheirVerticesGridPlacesAcrossTheSeam)
{
  struct Row {
    const char* name;
    bool sphere;
    int u, v;
  };
  for (const Row& row : {Row{"cylinder 4 x 1", false, 4, 1}, Row{"cylinder 6 x 3", false, 6, 3},
                         Row{"sphere 5 x 2", true, 5, 2}, Row{"sphere 6 x 4", true, 6, 4}}) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    twAnalyticObject* object = row.sphere ? static_cast<twAnalyticObject*>(MakeSphere(k, 1, row.u, row.v))
                                          : MakeCylinder(k, 1, row.u, row.v);
    twTriMeshImpl* mesh = k.Mesh(object->CreateMesh());
    ASSERT_NE(mesh, nullptr);
    twPointSet* set = nullptr;
    twVec2f* uv = nullptr;
    int* corners = nullptr;
    mesh->GetCornerUVSet(&set, &uv, &corners);
    ASSERT_NE(corners, nullptr);
    const int U = row.u, V = row.v;
    // Vertex -> (column, row) of the grid; the poles have no column.
    const auto place = [&](int vertex) {
      if (!row.sphere)
        return std::pair<int, int>(vertex % U, vertex / U);
      if (vertex < 2)
        return std::pair<int, int>(-1, vertex == 0 ? 0 : V);
      return std::pair<int, int>((vertex - 2) % U, 1 + (vertex - 2) / U);
    };
    for (int f = 0; f < mesh->GetTriSet()->GetNumElements(); ++f) {
      const int* t = mesh->GetTriSet()->GetFaceVertices(f);
      float umin = 2, umax = -2;
      for (int c = 0; c < 3; ++c) {
        const int k3 = corners[3 * f + c];
        ASSERT_GE(k3, 0);
        ASSERT_LT(k3, (U + 1) * (V + 1));
        const twVec2f coordinate = uv[k3];
        const auto [column, gridRow] = place(t[c]);
        EXPECT_FLOAT_EQ(coordinate.y, float(double(gridRow) / V)) << "face " << f << " corner " << c;
        if (column >= 0) {
          const bool closing = column == 0 && coordinate.x == 0.0f;
          EXPECT_TRUE(closing || coordinate.x == float(1.0 - double(column) / U))
              << "face " << f << " corner " << c << " u " << coordinate.x;
        }
        umin = std::min(umin, coordinate.x);
        umax = std::max(umax, coordinate.x);
      }
      EXPECT_LE(umax - umin, 1.0f / U + 1e-6f) << "face " << f << " reaches across the texture";
    }
  }
}

TEST(AnalyticTessellationTest, CylinderAndSphereVerticesLieOnTheirShapes)
{
  MeshingKernel k;
  twAnalyticCylinder* cylinder = MakeCylinder(k, 1, 4, 2);
  twCylinder3d c;
  cylinder->GetCylinder3d(c);
  twTriMeshImpl* tube = k.Mesh(cylinder->CreateMesh());
  ASSERT_NE(tube, nullptr);
  constexpr double kPi = 3.141592653589793;
  // Rows from wmax down to wmin, columns a quarter turn apart.
  EXPECT_TRUE(Near(At(*tube, 0), c.Evaluate(0.0, 3.0)));
  EXPECT_TRUE(Near(At(*tube, 1), c.Evaluate(kPi / 2, 3.0)));
  EXPECT_TRUE(Near(At(*tube, 4), c.Evaluate(0.0, 1.25)));
  EXPECT_TRUE(Near(At(*tube, 11), c.Evaluate(3 * kPi / 2, -0.5)));

  twAnalyticSphere* sphere = MakeSphere(k, 2, 4, 3);
  twSphere3d s;
  sphere->GetSphere3d(s);
  twTriMeshImpl* ball = k.Mesh(sphere->CreateMesh());
  ASSERT_NE(ball, nullptr);
  EXPECT_TRUE(Near(At(*ball, 0), s.origin + s.normal * 2.0)) << "the pole at +wmax";
  EXPECT_TRUE(Near(At(*ball, 1), s.origin - s.normal * 2.0));
  EXPECT_TRUE(Near(At(*ball, 2), s.Evaluate(0.0, kPi / 3)));
  EXPECT_TRUE(Near(At(*ball, 3), s.Evaluate(kPi / 2, kPi / 3)));
  EXPECT_TRUE(Near(At(*ball, 9), s.Evaluate(3 * kPi / 2, 2 * kPi / 3)));
}

// --- How often a mesh is made ----------------------------------------------------------------

TEST(AnalyticTessellationTest, PlanesAndCylindersMakeAMeshPerCallASphereOneWhileItLives)
{
  MeshingKernel k;
  twAnalyticPlane* plane = MakePlane(k, 1, 2, 2);
  const int first = plane->CreateMesh();
  // The second mesh follows the frame as it is then.
  twPlane3d frame;
  plane->GetPlane3d(frame);
  frame.origin += frame.normal * 4.0;
  plane->SetPlane3d(frame);
  const int second = plane->CreateMesh();
  EXPECT_NE(first, second);
  ASSERT_NE(k.Mesh(first), nullptr);
  ASSERT_NE(k.Mesh(second), nullptr);
  EXPECT_NEAR((twVec3d(At(*k.Mesh(second), 0)) - twVec3d(At(*k.Mesh(first), 0))).Length(), 4.0, 1e-5);

  twAnalyticCylinder* cylinder = MakeCylinder(k, 2, 5, 1);
  EXPECT_NE(cylinder->CreateMesh(), cylinder->CreateMesh());
  EXPECT_EQ(k.meshes.GetNumObjects(), 4);

  twAnalyticSphere* sphere = MakeSphere(k, 3, 5, 3);
  const int ball = sphere->CreateMesh();
  EXPECT_EQ(sphere->CreateMesh(), ball);
  EXPECT_EQ(k.meshes.GetNumObjects(), 5);

  // Its mesh deleted, the sphere makes a new one rather than answer a dead
  // index, and keeps that one.
  ASSERT_TRUE(k.meshes.DeleteObject(ball, false));
  const int again = sphere->CreateMesh();
  ASSERT_GE(again, 0);
  EXPECT_NE(k.Mesh(again), nullptr);
  EXPECT_EQ(sphere->CreateMesh(), again);
  EXPECT_EQ(k.meshes.GetNumObjects(), 5);

  // Disks and trapezoids have no mesh.
  EXPECT_EQ(k.analytics.GetDisk(4)->CreateMesh(), -1);
  EXPECT_EQ(k.analytics.GetTrapezoid(5)->Tessellate(), -1);
  EXPECT_EQ(k.meshes.GetNumObjects(), 5);
}

// --- Smallest grids and the cap --------------------------------------------------------------

TEST(AnalyticTessellationTest, ResolutionsBelowTheSmallestProperGridAreRaisedToIt)
{
  struct Row {
    const char* name;
    int kind;  // 0 plane, 1 cylinder, 2 sphere
    int u, v;
    int vertices, faces, holes;
  };
  const Row rows[] = {
      {"plane 0 x 0: one cell", 0, 0, 0, 4, 2, 1},
      {"plane -3 x 2", 0, -3, 2, 6, 4, 1},
      {"plane 2 x -1", 0, 2, -1, 6, 4, 1},
      {"cylinder 2 x 0: three sides", 1, 2, 0, 6, 6, 2},
      {"cylinder 1 x 2", 1, 1, 2, 9, 12, 2},
      {"cylinder -5 x -5", 1, -5, -5, 6, 6, 2},
      {"sphere 2 x 1: a three-sided double pyramid", 2, 2, 1, 5, 6, 0},
      {"sphere 4 x 1", 2, 4, 1, 6, 8, 0},
      {"sphere 0 x -7", 2, 0, -7, 5, 6, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    twAnalyticObject* object = row.kind == 0   ? static_cast<twAnalyticObject*>(MakePlane(k, 1, row.u, row.v))
                               : row.kind == 1 ? static_cast<twAnalyticObject*>(MakeCylinder(k, 1, row.u, row.v))
                                               : MakeSphere(k, 1, row.u, row.v);
    twTriMeshImpl* mesh = k.Mesh(object->CreateMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), row.vertices);
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), row.faces);
    EXPECT_EQ(HoleCount(*mesh), row.holes);
    EXPECT_TRUE(CheckTopology(*mesh));
    for (int i = 0; i < row.vertices; ++i) {
      const twVec3f p = At(*mesh, i);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << i;
    }
    // The object keeps the resolution it was given.
    int u = 0, v = 0;
    object->GetResolution(&u, &v);
    EXPECT_EQ(u, row.u);
    EXPECT_EQ(v, row.v);
  }
}

TEST(AnalyticTessellationTest, AGridAboveTheCapMakesNothing)
{
  static_assert(twAnalyticTessellator::kMaxCells == 1024 * 1024);
  struct Row {
    const char* name;
    int kind;
    int u, v;
  };
  const Row rows[] = {
      {"plane 1025 x 1024", 0, 1025, 1024},
      {"plane 1 x 1048577: the cells count, not the sides", 0, 1, 1048577},
      {"plane 65536 x 65536: the count overflows 32 bits", 0, 65536, 65536},
      {"cylinder 2147483647 x 2", 1, 2147483647, 2},
      {"sphere 2048 x 1024", 2, 2048, 1024},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    twAnalyticObject* object = row.kind == 0   ? static_cast<twAnalyticObject*>(MakePlane(k, 1, row.u, row.v))
                               : row.kind == 1 ? static_cast<twAnalyticObject*>(MakeCylinder(k, 1, row.u, row.v))
                                               : MakeSphere(k, 1, row.u, row.v);
    k.app.messages.clear();
    EXPECT_EQ(object->CreateMesh(), -1);
    EXPECT_EQ(k.meshes.GetNumObjects(), 0);
    EXPECT_EQ(k.points.GetNumObjects(), 0);
    EXPECT_TRUE(k.app.messages.empty()) << "nothing was announced";
    if (auto* sphere = dynamic_cast<twAnalyticSphere*>(object)) {
      // A refused grid is no mesh to hand out later.
      sphere->SetResolution(4, 3);
      const int made = sphere->CreateMesh();
      EXPECT_GE(made, 0);
      EXPECT_NE(k.Mesh(made), nullptr);
    }
  }
}

// --- The reversed sphere without a task to reverse it ----------------------------------------

// The reverse-orientation task belongs to no module yet: without a task
// manager, with the task unregistered, or with a record that is not the
// task's own, a reversed sphere's mesh is made and stays as made, and a
// record that was handed out is given back.
TEST(AnalyticTessellationTest, AReversedSphereStaysAsMadeWhenNoReverseTaskTakesIt)
{
  struct Row {
    const char* name;
    bool taskManager;
    bool registered;
  };
  for (const Row& row : {Row{"no task manager", false, false}, Row{"task not registered", true, false},
                         Row{"a record of another class", true, true}}) {
    SCOPED_TRACE(row.name);
    MeshingKernel k;
    if (row.taskManager)
      k.UseTasks();
    if (!row.registered)
      k.tasks.unregistered.push_back(0x2021);
    twAnalyticSphere* sphere = MakeSphere(k, 1, 6, 3);
    sphere->SetReversed(true);
    twTriMeshImpl* mesh = k.Mesh(sphere->CreateMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_TRUE(k.tasks.runs.empty());
    EXPECT_EQ(k.tasks.liveRecords, 0);
    const twVec3d out = FaceCentre(*mesh, 0) - TurnedFrame().origin;
    EXPECT_GT(FaceCross(*mesh, 0).Dot(out), 0.0) << "still facing out";
  }
}

}  // namespace
