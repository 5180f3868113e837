// The vertex draggers as the desktop program drives them.
//
// Constrained meshes (tool 0xC0008): a 20 x 20 grid tied to a finer
// reference plane by twMesh's own morphing task (operation 9); a table of
// ring count x relaxation mode x boundary flag x modifier against the
// vertices that must move, their weights ring by ring, and positions that
// stay on the reference; a locked column that shields what lies behind it;
// curve snapping; a snap to a point that gives no position.
// Texture-coordinate layouts (0x308C, 0x308B): the picked UV follows the
// cursor's ray on z = 0, seams keep their coordinates, a degenerate quad
// gives no NaN, and the flags come back at exit.
// Composite-surface grids (0xB0009, 0xB000B) on the test module's grid
// manager, and the refresh of the views with one and with two views.
//
// Stand-ins: no module of the program offers a composite-surface or a curve
// manager or the curve-information task (0x5000); the test module
// registers doubles for them (plugins/GridSurfaceMgr.h, SnapCurveMgr.h,
// CurveInfoStandIn.h), and a stand-in for the curve shader (0x40001) with a
// dragger whose lists the refresh test reads (plugins/DraggerTestTool.h).

#include "CurveInfoStandIn.h"
#include "DraggerTestTool.h"
#include "GridSurfaceMgr.h"
#include "MeshToolHost.h"
#include "SnapCurveMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "tw2DImageMgr.h"
#include "twDisplayMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twShaderDataCurveDefault.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace point_dragger_test {

constexpr int kDragger = 0xC0008;
constexpr int kUVDraggerSticky = 0x308C;
constexpr int kUVDraggerBrush = 0x308B;
constexpr int kGridDraggerSticky = 0xB0009;
constexpr int kGridDraggerBrush = 0xB000B;

constexpr int kFlagCurveSnap = 0x10123;
constexpr int kFlagFlat = 0x10100;
constexpr int kFlagConstrainedDepth = 0x1012D;
constexpr int kFlagMoveBoundaries = 0x10D0D;
constexpr int kFlagFrameKey = 0x20081;
constexpr int kFlagCursor = 0x22002;
constexpr int kFlagRelaxMode = 0x24002;
constexpr int kFlagRings = 0x25000;

constexpr int kPositions = 27;
constexpr int kRestPositions = 28;
constexpr int kGridKind = 0x19000000;

twSurfaceMgr* Meshes(MeshToolHost& host) { return host.App()->GetDataBaseMgr()->GetSurfaceMgr(); }

twPointSet* VerticesOf(MeshToolHost& host, int mesh)
{
  twTriMesh* m = Meshes(host)->GetMesh(mesh);
  return m ? m->GetPointSetSlot(0) : nullptr;
}

// The used vertex nearest to (x, y).
int VertexNear(twPointSet* vertices, double x, double y)
{
  int best = -1;
  double bestDistance = 1e20;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    if (!vertices->IsElementUsed(v))
      continue;
    const twVec3f& p = *vertices->GetPoint(v);
    const double d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = v;
    }
  }
  return best;
}

std::vector<twVec3f> Positions(twPointSet* vertices)
{
  std::vector<twVec3f> out(static_cast<size_t>(vertices->GetNumElements()));
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v))
      out[static_cast<size_t>(v)] = *vertices->GetPoint(v);
  return out;
}

// Edge neighbours of every vertex, read from the faces.
std::vector<std::set<int>> EdgeGraph(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  std::vector<std::set<int>> graph(static_cast<size_t>(mesh->GetPointSetSlot(0)->GetNumElements()));
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* c = faces->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k) {
      graph[static_cast<size_t>(c[k])].insert(c[(k + 1) % 3]);
      graph[static_cast<size_t>(c[(k + 1) % 3])].insert(c[k]);
    }
  }
  return graph;
}

// Breadth-first rings up to `rings`, not entering or crossing the vertices
// `blocked` refuses: vertex -> ring.
std::map<int, int> Rings(const std::vector<std::set<int>>& graph, int start, int rings,
                         const std::function<bool(int)>& blocked)
{
  std::map<int, int> ring{{start, 0}};
  std::vector<int> front{start};
  for (int k = 1; k <= rings; ++k) {
    std::vector<int> next;
    for (const int v : front)
      for (const int n : graph[static_cast<size_t>(v)])
        if (!ring.count(n) && !blocked(n)) {
          ring[n] = k;
          next.push_back(n);
        }
    front.swap(next);
  }
  return ring;
}

std::set<int> Moved(const std::vector<twVec3f>& before, twPointSet* vertices, float tolerance = 1e-7f)
{
  std::set<int> moved;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && (*vertices->GetPoint(v) - before[static_cast<size_t>(v)]).Length() > tolerance)
      moved.insert(v);
  return moved;
}

// The used face of the mesh whose projection onto z = 0 holds (x, y).
int FaceContaining(twTriMesh* mesh, float x, float y)
{
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* c = faces->GetFaceVertices(f);
    const twVec3f &a = *vertices->GetPoint(c[0]), &b = *vertices->GetPoint(c[1]), &d = *vertices->GetPoint(c[2]);
    const auto side = [&](const twVec3f& p, const twVec3f& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    const float s0 = side(a, b), s1 = side(b, d), s2 = side(d, a);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
      return f;
  }
  return -1;
}

void InvalidatePickImages(MeshToolHost& host)
{
  if (tw2DImageMgr* images = host.App()->GetDataBaseMgr()->Get2DImageMgr())
    images->InvalidateMeshTextures(8);
}

std::set<int> KeysOf(const std::map<int, int>& m)
{
  std::set<int> out;
  for (const auto& [k, v] : m)
    out.insert(k);
  return out;
}

// --- Constrained meshes -------------------------------------------------------------------------

// A reference plane z = 0 over [-1.2, 1.2]^2 in 48 x 48 cells, and over it
// a constrained 20 x 20 grid over [-1, 1]^2 made by the morphing task from
// a plain grid (deleted afterwards, so that every pick of a plain mesh
// finds the reference), seen from the front (along -z).
class ConstrainedDragger : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    reference = host.Import("reference", MeshFixtures::Grid({-1.2f, -1.2f, 0}, 0.05f, 48, 48));
    const int source = host.Import("source", MeshFixtures::Grid({-1, -1, 0}, 0.1f, 20, 20));
    ASSERT_GE(reference, 0);
    ASSERT_GE(source, 0);
    constrained = host.BuildConstrainedMesh(source, reference);
    ASSERT_GE(constrained, 0);
    ASSERT_TRUE(Meshes(host)->DeleteObject(source, false));
    vertices = VerticesOf(host, constrained);
    ASSERT_NE(vertices, nullptr);
    app = host.App();
    start = Positions(vertices);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      ties.push_back(*vertices->GetAttr32Value(v));
  }

  // Every vertex back where the scene began, and pictures drawn anew.
  void Restore()
  {
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      vertices->SetPointV(v, &start[static_cast<size_t>(v)]);
      vertices->SetAttr32Value(v, &ties[static_cast<size_t>(v)]);
    }
    InvalidatePickImages(host);
  }

  void Enter(int tool = kDragger)
  {
    ASSERT_TRUE(host.SetTool(tool));
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twVec2d WindowOf(int vertex) const { return oracle->Window(twVec3d(*vertices->GetPoint(vertex))); }

  // Press on the vertex, drag `offset` pixels in two steps, release; the
  // modifiers held throughout.
  void Drag(int vertex, twVec2d offset, int modifiers = MeshToolHost::kNone)
  {
    const twVec2d at = WindowOf(vertex);
    host.Press(MeshToolHost::kLeft, float(at.x), float(at.y), modifiers);
    host.Drag(float(at.x + offset.x / 2), float(at.y + offset.y / 2), modifiers);
    host.Drag(float(at.x + offset.x), float(at.y + offset.y), modifiers);
    host.Release(MeshToolHost::kLeft, float(at.x + offset.x), float(at.y + offset.y), modifiers);
  }

  bool OnBoundary(int v) const
  {
    const twVec3f& p = *vertices->GetPoint(v);
    return std::fabs(std::fabs(p.x) - 1.0f) < 1e-4f || std::fabs(std::fabs(p.y) - 1.0f) < 1e-4f;
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int reference = -1, constrained = -1;
  twPointSet* vertices = nullptr;
  std::vector<twVec3f> start;
  std::vector<ConstrainedPoint> ties;
  std::unique_ptr<MeshOracle> oracle;
};

// Which vertices a drag moves, by ring count, relaxation mode (0 the
// mesh's smoothing, 1 translation from the press, 2 from the rest shape),
// the boundary flag and where the picked vertex lies.
TEST_F(ConstrainedDragger, TheRingsThatMoveFollowTheCountTheModeAndTheBoundaryRule)
{
  struct Case {
    const char* name;
    int rings;
    int mode;
    bool moveBoundaries;
    twVec2d picked;   // scene position of the picked vertex
    twVec2d offset;   // pixels
    bool dropRest;    // delete vertex attribute 28 first
    bool boundaryOnly;  // the rings keep to the boundary
  };
  // The rest shape lies beside the current one, so that a translation from
  // it cannot pass for one from the press.
  const twVec3f restOffset(0.02f, 0.01f, 0.0f);
  const Case cases[] = {
      {"no rings: the picked vertex alone", 0, 1, false, {0.0, 0.0}, {24, 0}, false, false},
      {"translation, three rings", 3, 1, false, {0.0, 0.0}, {24, 10}, false, false},
      {"rest shape, two rings", 2, 2, false, {0.0, 0.0}, {-20, 12}, false, false},
      {"rest shape without rest positions: the picked vertex alone", 3, 2, false, {0.0, 0.0}, {24, 0}, true, false},
      {"smoothing, two rings", 2, 0, false, {0.0, 0.0}, {24, 0}, false, false},
      {"translation beside the boundary leaves it", 2, 1, false, {0.2, -0.9}, {20, 0}, false, false},
      {"translation beside the boundary moves it when asked", 2, 1, true, {0.2, -0.9}, {20, 0}, false, false},
      {"smoothing from the boundary keeps to it", 2, 0, false, {0.0, -1.0}, {24, 0}, false, true},
      {"smoothing from the boundary keeps to it, flag or not", 2, 0, true, {0.0, -1.0}, {24, 0}, false, true},
  };
  Enter();
  twTriMesh* mesh = Meshes(host)->GetMesh(constrained);
  const std::vector<std::set<int>> graph = EdgeGraph(mesh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->SetLongFlag(kFlagRings, c.rings, true);
    app->SetLongFlag(kFlagRelaxMode, c.mode, true);
    app->SetBooleanFlag(kFlagMoveBoundaries, c.moveBoundaries, true);
    Restore();
    if (c.dropRest)
      vertices->DeleteAttribute(kRestPositions);
    else if (vertices->HasAttribute(kRestPositions))
      for (int v = 0; v < vertices->GetNumElements(); ++v)
        vertices->SetValueVec3f(kRestPositions, v, start[static_cast<size_t>(v)] + restOffset);
    ASSERT_TRUE(host.Frame());
    const int picked = VertexNear(vertices, c.picked.x, c.picked.y);
    const std::vector<twVec3f> before = Positions(vertices);
    Drag(picked, c.offset);

    const std::set<int> moved = Moved(before, vertices);
    const bool pickedOnBoundary = OnBoundary(picked);
    const std::map<int, int> rings = Rings(graph, picked, c.dropRest ? 0 : c.rings, [&](int v) {
      return c.boundaryOnly ? !OnBoundary(v) : (OnBoundary(v) && !c.moveBoundaries && !pickedOnBoundary);
    });
    ASSERT_TRUE(moved.count(picked));
    if (c.mode == 0) {
      // The smoothing may leave a vertex of the rings in place; it moves
      // nothing outside them.
      for (const int v : moved)
        EXPECT_TRUE(rings.count(v)) << "vertex " << v << " moved outside the rings";
      EXPECT_GT(moved.size(), 1u);
    } else {
      EXPECT_EQ(moved, KeysOf(rings));
    }
    // Weights 1.0, 0.7, 0.4 for three rings (1.0, 0.55 for two); every
    // vertex stays on the reference plane.
    const twVec3f d = *vertices->GetPoint(picked) - before[static_cast<size_t>(picked)];
    for (const int v : moved) {
      EXPECT_NEAR(vertices->GetPoint(v)->z, 0.0f, 1e-5f) << v;
      if (c.mode == 0)
        continue;
      const int k = rings.at(v);
      if (k == 0)
        continue;
      const float w = 1.0f - 0.9f * float(k - 1) / float(c.rings);
      const twVec3f from = c.mode == 1 ? before[static_cast<size_t>(v)] : *vertices->GetValueVec3f(kRestPositions, v);
      const twVec3f expected = from + (c.mode == 1 ? d : d + before[static_cast<size_t>(picked)] -
                                                           *vertices->GetValueVec3f(kRestPositions, picked)) * w;
      EXPECT_NEAR(vertices->GetPoint(v)->x, expected.x, 1e-5f) << "ring " << k << " vertex " << v;
      EXPECT_NEAR(vertices->GetPoint(v)->y, expected.y, 1e-5f) << "ring " << k << " vertex " << v;
    }
    if (c.rings == 3 && c.mode == 1) {
      std::set<float> weights;
      for (const int v : moved)
        if (rings.at(v) > 0)
          weights.insert(std::round((*vertices->GetPoint(v) - before[static_cast<size_t>(v)]).Length() / d.Length() * 100.0f) / 100.0f);
      EXPECT_EQ(weights, (std::set<float>{1.0f, 0.7f, 0.4f}));
    }
  }
}

// A locked column two cells beside the picked vertex: the rings stop at
// it, and what lies behind it stays, though within three rings.  The
// modifiers held over a drag lock (Ctrl) or unlock (Shift) the vertex.
TEST_F(ConstrainedDragger, ALockedColumnShieldsWhatLiesBehindItAndTheModifiersLock)
{
  Enter();
  app->SetLongFlag(kFlagRings, 3, true);
  app->SetLongFlag(kFlagRelaxMode, 1, true);
  std::set<int> wall;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && std::fabs(vertices->GetPoint(v)->x - 0.2f) < 1e-4f) {
      vertices->SetElementLocked(v, true);
      wall.insert(v);
    }
  ASSERT_EQ(wall.size(), 21u);
  ASSERT_TRUE(host.Frame());
  const int picked = VertexNear(vertices, 0.0, 0.0);
  const std::vector<twVec3f> before = Positions(vertices);
  Drag(picked, {0, 20});
  const std::set<int> moved = Moved(before, vertices);
  int behind = 0;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f& p = before[static_cast<size_t>(v)];
    if (p.x > 0.25f && p.x < 0.35f && std::fabs(p.y) < 0.05f) {
      ++behind;
      EXPECT_FALSE(moved.count(v)) << "vertex " << v << " behind the wall moved";
    }
  }
  EXPECT_EQ(behind, 1);
  for (const int v : wall)
    EXPECT_FALSE(moved.count(v));
  EXPECT_TRUE(moved.count(VertexNear(vertices, 0.1, 0.0)));

  struct Case {
    const char* name;
    int modifiers;
    bool lockedBefore, lockedAfter;
  };
  const Case cases[] = {
      {"plain drag keeps an unlocked vertex unlocked", MeshToolHost::kNone, false, false},
      {"plain drag keeps a locked vertex locked", MeshToolHost::kNone, true, true},
      {"Ctrl locks", MeshToolHost::kCtrl, false, true},
      {"Shift unlocks", MeshToolHost::kShift, true, false},
      {"Shift wins over Ctrl", MeshToolHost::kShift | MeshToolHost::kCtrl, true, false},
  };
  const int vertex = VertexNear(vertices, -0.5, 0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vertices->SetElementLocked(vertex, c.lockedBefore);
    ASSERT_TRUE(host.Frame());
    Drag(vertex, {6, 0}, c.modifiers);
    EXPECT_EQ(vertices->IsElementLocked(vertex), c.lockedAfter);
  }
}

// With Shift or Ctrl held and curve snapping on, the vertex goes to the
// curve point the curve-information task names, and the cursor shows it
// (28); otherwise to the surface under the cursor (27).  A curve point
// that gives no position moves nothing.
TEST_F(ConstrainedDragger, CurveSnappingTakesTheCurvePointAndShowsIt)
{
  SnapCurveMgr* curves = host.Curves();
  CurveInfoStandIn* info = host.CurveInfo();
  ASSERT_NE(curves, nullptr);
  ASSERT_NE(info, nullptr);
  Enter();
  app->SetLongFlag(kFlagRings, 0, true);
  app->SetBooleanFlag(kFlagCurveSnap, true, true);
  ASSERT_TRUE(host.Frame());
  const int picked = VertexNear(vertices, 0.0, 0.0);
  const twVec2d start = WindowOf(picked);
  const twVec2d end{start.x + 30, start.y};
  // A curve point somewhere else on the reference: inside the face under
  // (0.5, 0.5).
  const int face = FaceContaining(Meshes(host)->GetMesh(reference), 0.52f, 0.51f);
  ASSERT_GE(face, 0);
  ConstrainedPoint onCurve;
  onCurve.kind = ConstrainedPoint::kFace;
  onCurve.meshId = reference;
  onCurve.element = face;
  onCurve.face = {0.3f, 0.3f};
  float snapped[3];
  ASSERT_TRUE(app->GetDataBaseMgr()->GetPickPosition(&onCurve, snapped, 0, true));
  ConstrainedPoint nowhere = onCurve;
  nowhere.meshId = 999;

  curves->AddCurve(5, onCurve);
  curves->AddCurve(9, nowhere);
  curves->AddCurveOnSurface(7);
  const float taskY = float(MeshToolHost::kHeight - end.y);
  const auto hitAt = [&](int curve, int objectKind, int object, const ConstrainedPoint& point) {
    CurveInfoStandIn::Hit hit;
    hit.x = float(end.x);
    hit.y = taskY;
    hit.curveId = curve;
    hit.objectKind = objectKind;
    hit.objectIndex = object;
    hit.point = point;
    return hit;
  };

  struct Case {
    const char* name;
    CurveInfoStandIn::Hit hit;
    int modifiers;
    bool snapping;
    int cursor;
    bool toCurve;     // the vertex ends at the curve point
    bool unchanged;   // the vertex stays where it was
  };
  const Case cases[] = {
      {"a curve under the cursor, Shift", hitAt(5, 0, -1, {}), MeshToolHost::kShift, true, 28, true, false},
      {"a curve under the cursor, Ctrl", hitAt(5, 0, -1, {}), MeshToolHost::kCtrl, true, 28, true, false},
      {"a curve, no modifier", hitAt(5, 0, -1, {}), MeshToolHost::kNone, true, 27, false, false},
      {"a curve, snapping off", hitAt(5, 0, -1, {}), MeshToolHost::kShift, false, 27, false, false},
      {"a curve-on-surface object", hitAt(-1, 1, 7, onCurve), MeshToolHost::kShift, true, 28, true, false},
      {"an object the manager does not know", hitAt(-1, 1, 8, onCurve), MeshToolHost::kShift, true, 27, false, false},
      {"a curve the manager does not know", hitAt(6, 0, -1, {}), MeshToolHost::kShift, true, 27, false, false},
      {"a curve point without a position", hitAt(9, 0, -1, {}), MeshToolHost::kShift, true, 28, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info->Clear();
    info->AddHit(c.hit);
    app->SetBooleanFlag(kFlagCurveSnap, c.snapping, true);
    ASSERT_TRUE(host.Frame());
    const twVec3f before = *vertices->GetPoint(picked);
    const ConstrainedPoint tieBefore = *vertices->GetAttr32Value(picked);
    const twVec2d at = WindowOf(picked);
    host.Press(MeshToolHost::kLeft, float(at.x), float(at.y), c.modifiers);
    host.Drag(float(end.x), float(end.y), c.modifiers);
    EXPECT_EQ(app->GetLongFlag(kFlagCursor), c.cursor);
    host.Release(MeshToolHost::kLeft, float(end.x), float(end.y), c.modifiers);
    const twVec3f after = *vertices->GetPoint(picked);
    if (c.unchanged) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(vertices->GetAttr32Value(picked)->meshId, tieBefore.meshId);
      EXPECT_EQ(vertices->GetAttr32Value(picked)->element, tieBefore.element);
    } else if (c.toCurve) {
      EXPECT_NEAR(after.x, snapped[0], 1e-5f);
      EXPECT_NEAR(after.y, snapped[1], 1e-5f);
    } else {
      const std::optional<twVec3d> hit = oracle->Hit(end);
      ASSERT_TRUE(hit);
      EXPECT_NEAR(after.x, hit->x, 0.01);
      EXPECT_NEAR(after.y, hit->y, 0.01);
    }
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
    Restore();
  }
}

// Entering and leaving a vertex tool leaves no vertex selected.
TEST_F(ConstrainedDragger, EnterAndExitEmptyTheVertexSelection)
{
  twTaskMgr* tasks = app->GetTaskMgr();
  twTaskData* made = tasks->CreateTaskData(twTaskDataMeshSelection::kTaskId);
  auto* selectAll = dynamic_cast<twTaskDataMeshSelection*>(made);
  ASSERT_NE(selectAll, nullptr);
  selectAll->AddRef();
  selectAll->opCode = 16;  // every vertex
  selectAll->targetKind = 0x1A000000;
  const auto selected = [&] {
    int n = 0;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      n += vertices->IsElementUsed(v) && vertices->IsElementSelected(v);
    return n;
  };
  ASSERT_TRUE(tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectAll));
  ASSERT_GT(selected(), 0);
  ASSERT_TRUE(host.SetTool(kDragger));
  EXPECT_EQ(selected(), 0) << "after Enter";
  ASSERT_TRUE(tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectAll));
  ASSERT_GT(selected(), 0);
  ASSERT_TRUE(host.SetTool(0));
  EXPECT_EQ(selected(), 0) << "after Exit";
  selectAll->Release();
}

// --- Texture-coordinate layouts -----------------------------------------------------------------

// A 10 x 10 grid at z = 1 over [2, 4]^2 with its first UV set: u, v =
// (x - 2) / 2, (y - 2) / 2, and a seam along x = 3, right of which the
// layout is shifted by 0.05 in u.  The layout is shown flat in z = 0.
class UVDragger : public ::testing::Test {
protected:
  static constexpr float kShift = 0.05f;

  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    index = host.Import("uv", MeshFixtures::Grid({2, 2, 1}, 0.2f, 10, 10));
    ASSERT_GE(index, 0);
    mesh = Meshes(host)->GetMesh(index);
    vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    twPointMgr* points = app->GetDataBaseMgr()->GetPointMgr();
    const int setIndex = points->GetNewObjectIndex();
    twPointSet* uvs = points->CreatePointSet(twPointSetRequest{setIndex, 0x12000000, nullptr, nullptr});
    ASSERT_NE(uvs, nullptr);
    const int n = vertices->GetNumElements();
    uvs->SetNumElements(static_cast<uint32_t>(2 * n));
    uvs->CreateAttribute(kUVs);
    for (int v = 0; v < n; ++v) {
      const twVec3f& p = *vertices->GetPoint(v);
      const twVec2f uv((p.x - 2.0f) / 2.0f + (p.x > 3.0001f ? kShift : 0.0f), (p.y - 2.0f) / 2.0f);
      uvs->SetValueVec2f(kUVs, v, uv);
      // The right-hand coordinate of a seam vertex.
      uvs->SetValueVec2f(kUVs, n + v, twVec2f(uv.x + kShift, uv.y));
    }
    faces->CreateAttribute(kCorners);
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* c = faces->GetFaceVertices(f);
      const float cx = (vertices->GetPoint(c[0])->x + vertices->GetPoint(c[1])->x + vertices->GetPoint(c[2])->x) / 3;
      twLong3 corner;
      for (int k = 0; k < 3; ++k)
        corner[k] = cx > 3.0f && OnSeam(c[k]) ? n + c[k] : c[k];
      faces->SetValueLong3(kCorners, f, corner);
    }
    mesh->SetExtraPointSetA(setIndex);
  }

  bool OnSeam(int v) const { return std::fabs(vertices->GetPoint(v)->x - 3.0f) < 1e-4f; }

  twUVSet UVsOf(int v) const
  {
    twUVSet out;
    return mesh->GetVertexCornerUVs(out, v);
  }
  std::vector<twUVSet> AllUVs() const
  {
    std::vector<twUVSet> out;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      out.push_back(UVsOf(v));
    return out;
  }

  void Enter(int tool)
  {
    ASSERT_TRUE(host.SetTool(tool));
    ASSERT_EQ(app->GetLongFlag(kFlagFrameKey), 5);
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twVec2d WindowOfUV(const twVec2f& uv) const { return oracle->Window({uv.x, uv.y, 0.0}); }

  // Where the ray through the pixel meets z = 0.
  twVec2f LayoutPoint(twVec2d window) const
  {
    twVec3d origin, direction;
    EXPECT_TRUE(oracle->Ray(window, origin, direction));
    const double t = -origin.z / direction.z;
    return {float(origin.x + t * direction.x), float(origin.y + t * direction.y)};
  }

  static constexpr int kUVs = 352;
  static constexpr int kCorners = 40;

  MeshToolHost host;
  twApp* app = nullptr;
  int index = -1;
  twTriMesh* mesh = nullptr;
  twPointSet* vertices = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

// The picked vertex's UV follows the cursor's ray on z = 0; the UVs within
// the rings relax, those on the seam and beyond the rings stay; nothing
// becomes NaN; the three flags the layout changed come back at exit.
TEST_F(UVDragger, ThePickedUVFollowsTheRaySeamsStayAndTheFlagsComeBack)
{
  app->SetBooleanFlag(kFlagFlat, true, true);
  app->SetBooleanFlag(kFlagCurveSnap, true, true);
  app->SetLongFlag(kFlagRings, 2, true);
  Enter(kUVDraggerSticky);
  EXPECT_FALSE(app->GetBooleanFlag(kFlagFlat));
  EXPECT_FALSE(app->GetBooleanFlag(kFlagCurveSnap));

  const int picked = VertexNear(vertices, 2.6, 2.8);  // two columns left of the seam
  ASSERT_EQ(UVsOf(picked).size(), 1u);
  const std::vector<twUVSet> before = AllUVs();
  // Beside the point: exactly on it, the cursor lies on the edges of its
  // faces and may find none of them.
  const twVec2d at = WindowOfUV(*before[static_cast<size_t>(picked)].begin()) + twVec2d(2, 1);
  const twVec2d end{at.x + 18, at.y - 9};
  host.Press(MeshToolHost::kLeft, float(at.x), float(at.y));
  host.Drag(float(end.x), float(end.y));
  host.Release(MeshToolHost::kLeft, float(end.x), float(end.y));

  const std::vector<twUVSet> after = AllUVs();
  const twVec2f expected = LayoutPoint(end);
  ASSERT_EQ(after[static_cast<size_t>(picked)].size(), 1u);
  const twVec2f got = *after[static_cast<size_t>(picked)].begin();
  EXPECT_NEAR(got.x, expected.x, 1e-4f);
  EXPECT_NEAR(got.y, expected.y, 1e-4f);

  const std::map<int, int> rings = Rings(EdgeGraph(mesh), picked, 2, [](int) { return false; });
  int relaxed = 0, seams = 0;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    SCOPED_TRACE(v);
    for (const twVec2f& uv : after[static_cast<size_t>(v)])
      EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
    if (v == picked)
      continue;
    const bool changed = after[static_cast<size_t>(v)] != before[static_cast<size_t>(v)];
    if (OnSeam(v)) {
      seams += rings.count(v) != 0;
      EXPECT_FALSE(changed) << "a seam vertex moved";
    } else if (rings.count(v) && vertices->IsElementUsed(v)) {
      relaxed += changed;
    } else {
      EXPECT_FALSE(changed) << "moved outside the rings";
    }
  }
  EXPECT_GT(seams, 0) << "the rings reach the seam";
  EXPECT_GT(relaxed, 8);

  ASSERT_TRUE(host.SetTool(0));
  EXPECT_EQ(app->GetLongFlag(kFlagFrameKey), 0);
  EXPECT_TRUE(app->GetBooleanFlag(kFlagFlat));
  EXPECT_TRUE(app->GetBooleanFlag(kFlagCurveSnap));
}

// A vertex whose four quad edges end at one coordinate spans nothing to
// weigh its grid lines by: it takes the mean of its neighbours, no NaN.
// Its four edge neighbours are locked (so they keep that coordinate); the
// brush reaches it over a diagonal from the vertex under the cursor.
TEST_F(UVDragger, AQuadVertexWithoutSpanTakesItsNeighboursMean)
{
  // Quads: each triangle with the neighbour across its longest edge.
  twTriSet* faces = mesh->GetTriSet();
  std::set<int> paired;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f) || paired.count(f))
      continue;
    const int* c = faces->GetFaceVertices(f);
    int longest = 0;
    float length = -1.0f;
    for (int k = 0; k < 3; ++k) {
      const float l = (*vertices->GetPoint(c[(k + 1) % 3]) - *vertices->GetPoint(c[k])).Length();
      if (l > length) {
        length = l;
        longest = k;
      }
    }
    const int g = faces->GetFaceNeighbours(f)[longest];
    if (g >= 0 && !paired.count(g) && mesh->MakeQuad(f, g))
      paired.insert({f, g});
  }
  const int k = VertexNear(vertices, 2.4, 2.4);
  std::vector<std::pair<int, int>> edges;
  ASSERT_EQ(mesh->GetQuadEdges(edges, k).size(), 4u);
  const twVec2f x(0.3f, 0.3f);
  for (const auto& [a, b] : edges) {
    const int n = a == k ? b : a;
    mesh->SetVertexUV(n, &x);
    vertices->SetElementLocked(n, true);
  }
  // A diagonal neighbour of k, not one of its four edge ends.
  int diagonal = -1;
  for (const int n : mesh->GetVertexNeighbours(k))
    if (std::none_of(edges.begin(), edges.end(), [&](const auto& e) { return e.first == n || e.second == n; }))
      diagonal = n;
  ASSERT_GE(diagonal, 0);

  app->SetLongFlag(kFlagRings, 1, true);
  Enter(kUVDraggerBrush);
  const twVec2f before = *UVsOf(k).begin();
  const twVec2d at = WindowOfUV(*UVsOf(diagonal).begin()) + twVec2d(2, 1);
  host.Press(MeshToolHost::kLeft, float(at.x), float(at.y));
  host.Drag(float(at.x + 1), float(at.y));
  host.Release(MeshToolHost::kLeft, float(at.x + 1), float(at.y));
  ASSERT_EQ(UVsOf(k).size(), 1u);
  const twVec2f after = *UVsOf(k).begin();
  EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y));
  EXPECT_NE(after, before) << "the brush relaxed it";
}

// --- Composite-surface grids --------------------------------------------------------------------

// A grid mesh of kind 0x19000000 | 1 (R = 8 rows by C = 10 columns of
// points, 0.2 apart, at z = 0.01) handed to the test module's
// composite-surface manager as surface 1, over a plain plane the drags
// pick their targets on.
class GridDragger : public ::testing::Test {
protected:
  static constexpr int kRows = 8, kColumns = 10, kSurface = 1;

  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    grids = host.Grids();
    ASSERT_NE(grids, nullptr);
    ASSERT_GE(host.Import("plane", MeshFixtures::Grid({-2, -2, 0}, 0.2f, 20, 20)), 0);
    twSurfaceMgr* meshes = Meshes(host);
    gridIndex = meshes->GetNewObjectIndex();
    twTriMesh* mesh = meshes->CreateMesh(gridIndex, kGridKind | kSurface, L"grid", nullptr);
    ASSERT_NE(mesh, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    vertices->SetNumElements(kRows * kColumns);
    vertices->CreateAttribute(kPositions);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const twVec3f p(-0.9f + 0.2f * c, -0.7f + 0.2f * r, 0.01f);
        vertices->SetPointV(r * kColumns + c, &p);
      }
    faces->SetNumElements(2 * (kRows - 1) * (kColumns - 1));
    faces->CreateAttribute(27);
    int f = 0;
    for (int r = 0; r + 1 < kRows; ++r)
      for (int c = 0; c + 1 < kColumns; ++c) {
        const int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
        const int t1[3] = {a, b, e}, t2[3] = {a, e, d};
        faces->SetFaceVertices(f++, t1);
        faces->SetFaceVertices(f++, t2);
      }
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
    mesh->SetFlag0(true, false);
    grids->AddGrid(kSurface, gridIndex, kRows, kColumns);
    gridVertices = vertices;
  }

  void Enter(int tool)
  {
    ASSERT_TRUE(host.SetTool(tool));
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    grids->Clear();
  }

  twVec2d WindowOfPoint(int row, int column) const
  {
    return oracle->Window(twVec3d(*gridVertices->GetPoint(row * kColumns + column)));
  }

  float Weight(int k, int rings) const { return 1.0f - 0.9f * float(k - 1) / float(rings); }

  MeshToolHost host;
  twApp* app = nullptr;
  GridSurfaceMgr* grids = nullptr;
  int gridIndex = -1;
  twPointSet* gridVertices = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

// The sticky dragger sets the picked point and relaxes the square rings
// around it, cut to rows 1..R-2 and columns 1..C-2, with the ring
// weights and the step mode of long flag 0x24001; the press selects the
// composite surface.
TEST_F(GridDragger, AStickyDragSetsThePointAndRelaxesTheClampedRings)
{
  app->SetLongFlag(kFlagRings, 3, true);
  Enter(kGridDraggerSticky);
  const int row = 2, column = 7;
  const twVec2d at = WindowOfPoint(row, column);
  host.Press(MeshToolHost::kLeft, float(at.x), float(at.y));
  EXPECT_EQ(grids->Selected(), std::list<int>{kSurface});
  host.Drag(float(at.x + 15), float(at.y));
  const std::vector<GridSurfaceMgr::Call> calls = grids->Calls();
  host.Release(MeshToolHost::kLeft, float(at.x + 15), float(at.y));
  EXPECT_EQ(grids->Selected(), std::list<int>{kSurface}) << "a sticky release keeps the surface selected";

  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].what, "Set");
  EXPECT_EQ(std::pair(calls[0].row, calls[0].column), std::pair(row, column));
  std::map<std::pair<int, int>, float> expected;
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= kRows - 2; ++i)
      for (int j = 1; j <= kColumns - 2; ++j)
        if (std::max(std::abs(i - row), std::abs(j - column)) == k)
          expected[{i, j}] = Weight(k, 3);
  std::map<std::pair<int, int>, float> got;
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].what, "Move");
    EXPECT_EQ(calls[i].stepMode, 5);
    EXPECT_EQ(calls[i].target.kind, ConstrainedPoint::kVertex);
    EXPECT_EQ(calls[i].target.element, calls[i].row * kColumns + calls[i].column) << "towards its own vertex";
    got[{calls[i].row, calls[i].column}] = calls[i].weight;
  }
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [cell, weight] : expected)
    EXPECT_NEAR(got[cell], weight, 1e-6f) << cell.first << ", " << cell.second;

  // The set point went to the plane under the cursor.
  const std::optional<twVec3d> hit = oracle->Hit({at.x + 15, at.y});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(gridVertices->GetPoint(row * kColumns + column)->x, hit->x, 0.01);
}

// The brush picks again at every drag step and pulls the point under the
// cursor by w0; its release lets go of the composite surface.
TEST_F(GridDragger, TheBrushPullsThePointUnderTheCursorAtEveryStep)
{
  app->SetLongFlag(kFlagRings, 1, true);
  app->SetFloatFlag(0x41000, 0.5f, true);
  Enter(kGridDraggerBrush);
  const std::pair<int, int> path[] = {{3, 2}, {3, 4}, {4, 6}};
  const twVec2d first = WindowOfPoint(path[0].first, path[0].second);
  host.Press(MeshToolHost::kLeft, float(first.x), float(first.y));
  std::vector<std::pair<int, int>> pulled;
  for (const auto& [r, c] : path) {
    grids->Clear();
    const twVec2d at = WindowOfPoint(r, c);
    host.Drag(float(at.x), float(at.y));
    const std::vector<GridSurfaceMgr::Call> calls = grids->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].what, "Move");
    EXPECT_NEAR(calls[0].weight, 0.5f, 1e-6f);
    pulled.emplace_back(calls[0].row, calls[0].column);
  }
  const std::vector<std::pair<int, int>> expected(std::begin(path), std::end(path));
  EXPECT_EQ(pulled, expected);
  const twVec2d last = WindowOfPoint(path[2].first, path[2].second);
  host.Release(MeshToolHost::kLeft, float(last.x), float(last.y));
  EXPECT_TRUE(grids->Selected().empty());
}

// A boundary point moves its side's curve (3 the first row, 1 the last, 0
// the first column, 2 the last) with the ring weights, then the surfaces
// on that curve are updated; the brush leaves boundary points alone.
TEST_F(GridDragger, ABoundaryPointMovesTheCurveOfItsSide)
{
  app->SetLongFlag(kFlagRings, 2, true);
  struct Case {
    const char* name;
    int tool;
    int row, column;
    int side, along;
  };
  const Case cases[] = {
      {"first row", kGridDraggerSticky, 0, 4, 3, 4},
      {"last row", kGridDraggerSticky, kRows - 1, 5, 1, 5},
      {"first column", kGridDraggerSticky, 3, 0, 0, 3},
      {"last column", kGridDraggerSticky, 4, kColumns - 1, 2, 4},
      {"the brush", kGridDraggerBrush, 0, 4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.tool);
    // A little inside the grid: the border itself may lie beside the faces.
    const twVec2d point = WindowOfPoint(c.row, c.column);
    const twVec2d inward = WindowOfPoint(kRows / 2, kColumns / 2) - point;
    const twVec2d at = point + inward * (3.0 / inward.Length());
    host.Press(MeshToolHost::kLeft, float(at.x), float(at.y));
    host.Drag(float(at.x + 3), float(at.y + 3));
    host.Release(MeshToolHost::kLeft, float(at.x + 3), float(at.y + 3));
    const std::vector<GridSurfaceMgr::Call> calls = grids->Calls();
    if (c.side < 0) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "Boundary");
    EXPECT_EQ(calls[0].row, c.side);
    EXPECT_EQ(calls[0].column, c.along);
    EXPECT_EQ(calls[0].weights, (std::vector<float>{1.0f, Weight(1, 2), Weight(2, 2)}));
    EXPECT_EQ(calls[1].what, "Update");
    EXPECT_EQ(calls[1].row, c.side);
    ASSERT_TRUE(host.SetTool(0));
  }
}

// --- The refresh of the views -------------------------------------------------------------------

// RefreshViews draws the layer list and then the UV list: with one view at
// once, with two views in each of them (queued), and in the active view
// alone when asked; the main list is left as the redraw mode.
TEST(PointDraggerRefresh, RefreshViewsDrawsTheLayerAndUVListsInEveryVisibleView)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  ASSERT_GE(host.Import("plane", MeshFixtures::Grid({-1, -1, 0}, 0.1f, 20, 20)), 0);
  CurveDrawSpy* spy = host.CurveDraws();
  ASSERT_NE(spy, nullptr);
  twApp* app = host.App();
  twDisplayMgr* display = app->GetDisplayMgr();
  // The UV list's curve record is drawn while this flag is on.
  app->SetBooleanFlag(kFlagConstrainedDepth, true, true);
  ASSERT_TRUE(host.OpenSecondView());
  ASSERT_EQ(display->GetNumVisibleViews(), 2);

  spy->Clear();
  ASSERT_TRUE(host.SetTool(DraggerTestTool::kToolId));
  DraggerTestTool* tool = host.Dragger();
  ASSERT_NE(tool, nullptr);
  const twShaderData* layer = tool->lists.layerCurveDefault;
  const twShaderData* uv = tool->lists.uvCurveDefault;
  EXPECT_EQ(display->GetRedrawMode(), tool->lists.mainList);
  const auto drawsOf = [&](const twShaderData* record) {
    std::vector<int> views;
    for (const auto& [view, drawn] : spy->Draws())
      if (drawn == record)
        views.push_back(view);
    return views;
  };
  for (const int view : {0, 1}) {
    twApi_ActivateContext(view, nullptr);
    for (int tick = 0; tick < 8; ++tick)
      twApi_OnTimer(view);
  }
  twApi_ActivateContext(0, nullptr);
  EXPECT_EQ(drawsOf(layer), (std::vector<int>{0, 1}));
  EXPECT_EQ(drawsOf(uv), (std::vector<int>{0, 1}));
  EXPECT_EQ(display->GetRedrawMode(), tool->lists.mainList);

  spy->Clear();
  tool->RefreshViews(true);
  EXPECT_EQ(drawsOf(layer), std::vector<int>{0});
  EXPECT_EQ(drawsOf(uv), std::vector<int>{0});
  EXPECT_EQ(display->GetRedrawMode(), tool->lists.mainList);

  // The flag off leaves the UV list's curves out.
  app->SetBooleanFlag(kFlagConstrainedDepth, false, true);
  spy->Clear();
  tool->RefreshViews(true);
  EXPECT_EQ(drawsOf(layer), std::vector<int>{0});
  EXPECT_TRUE(drawsOf(uv).empty());
}

}  // namespace point_dragger_test
