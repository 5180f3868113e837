// The touch probers as the desktop program drives them: the touch prober
// (0xC001A; 0xC001B is the same tool) placing probes on a constrained mesh
// and building strips and fans over them with twMesh's real extrusion task
// (0x2031), and the hole extender (0xC0021) laying a ring of probe pairs
// around a hole of a constrained mesh onto the reference surface under the
// cursor and closing it into a band.
//
// The constrained meshes are built in place (no file format carries the
// constrained kind): flat grids facing the eye (+z), corners shared,
// object flag 0 set as the morphing task leaves its meshes.
//
// Double: no module of the program registers a marker manager, so the
// probes live in the tests' marker manager (tests/support/
// twRecordingMarkerMgr), which the test module registers when
// TW_TEST_MARKER_MANAGER is "1" as the kernel starts.

#include "CurveInfoStandIn.h"
#include "GridSurfaceMgr.h"
#include "MeshFixtures.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "ScopedEnv.h"
#include "SnapCurveMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCurveInfo.h"
#include "twTaskDataExtrudeMesh.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace touch_prober_test {

constexpr int kTouchProber = 0xC001A;
constexpr int kTouchProberB = 0xC001B;
constexpr int kHoleExtender = 0xC0021;
constexpr int kConstrainedMeshes = 0x1A000000;
constexpr int kExtrudeTask = 0x2031;
constexpr int kCursorKindFlag = 0x22002;
constexpr int kCursorPlain = 27, kCursorOver = 28;
constexpr int kKeyBindingMsg = 71;
constexpr int kCoordinatesMsg = 15;
// The reference surface lies this far below the meshes with holes, so the
// hole shows it.
constexpr float kBelow = -0.01f;

float Distance2D(const twVec3f& a, const twVec3f& b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool Finite(const twVec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class ProberScene {
public:
  explicit ProberScene(bool offerMarkers = true)
      : offer("TW_TEST_MARKER_MANAGER", offerMarkers ? "1" : nullptr), host(std::make_unique<MeshToolHost>())
  {
    if (!host->Ready())
      return;
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host->TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    if (auto* get = reinterpret_cast<std::string* (*)()>(host->TestModuleSymbol("MeshToolTestMarkerJournal")))
      journal = get();
  }

  bool Ready() const { return host->Ready() && markers && journal; }

  // A grid of nx x ny square cells of side `cell` from `origin` in the
  // plane z = origin.z, facing +z, the cells of `holes` left out; built as
  // a constrained mesh with shared corners.  Its index.
  int Grid(const twVec3f& origin, float cell, int nx, int ny, const std::vector<MeshFixtures::Hole>& holes = {})
  {
    twSurfaceMgr* meshes = Meshes();
    const int index = meshes->GetNewObjectIndex();
    twTriMesh* mesh = meshes->CreateMesh(index, kConstrainedMeshes, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    vertices->CreateAttribute(27);
    faces->CreateAttribute(27);
    std::vector<int> corner;
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const int v = vertices->AddElement();
        vertices->SetPointXYZ(v, origin.x + i * cell, origin.y + j * cell, origin.z);
        corner.push_back(v);
      }
    const auto at = [&](int i, int j) { return corner[static_cast<size_t>(j * (nx + 1) + i)]; };
    const auto inHole = [&](int i, int j) {
      return std::any_of(holes.begin(), holes.end(), [&](const MeshFixtures::Hole& h) {
        return i >= h.i && i < h.i + h.width && j >= h.j && j < h.j + h.height;
      });
    };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (inHole(i, j))
          continue;
        const int lower[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
        const int upper[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
        faces->SetFaceVertices(faces->AddElement(), lower);
        faces->SetFaceVertices(faces->AddElement(), upper);
      }
    mesh->BuildTopology(0, 0, 100);
    mesh->ResetBoundingBox();
    mesh->SetFlag0(true, false);
    return index;
  }

  // Enters the tool and draws the frame the gestures act on.
  bool Enter(int toolId)
  {
    if (!host->SetTool(toolId) || !host->Frame())
      return false;
    oracle = std::make_unique<MeshOracle>(host->Oracle());
    return true;
  }
  // After the meshes changed: a new frame, and its picture for the picks.
  bool Refresh()
  {
    if (!host->Frame())
      return false;
    oracle = std::make_unique<MeshOracle>(host->Oracle());
    return true;
  }

  twVec2f Pixel(const twVec3f& p) const { return twVec2f(oracle->Window(twVec3d(p))); }
  void Touch(const twVec3f& p, int modifiers = MeshToolHost::kNone)
  {
    const twVec2f at = Pixel(p);
    host->Click(MeshToolHost::kLeft, at.x, at.y, modifiers);
  }
  void Key(int key, int modifiers = MeshToolHost::kNone) { host->KeyStroke(key, modifiers); }
  void Escape() { host->KeyStroke(MeshToolHost::kEscapeKey); }
  void Middle() { host->Click(MeshToolHost::kMiddle, 320, 240); }

  twSurfaceMgr* Meshes() const { return host->App()->GetDataBaseMgr()->GetSurfaceMgr(); }
  twTriMesh* Mesh(int index) const { return Meshes()->GetMesh(index); }
  int Faces(int index) const { return Mesh(index)->GetTriSet()->GetNumLiveElements(); }
  // The vertex of the mesh at (x, y), -1 for none.
  int VertexAt(int index, float x, float y) const
  {
    twPointSet* vertices = Mesh(index)->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v) && Distance2D(*vertices->GetPoint(v), {x, y, 0.0f}) < 1e-5f)
        return v;
    return -1;
  }

  std::vector<int> Probes() const { return markers->GetProbeList(); }
  twVec3f Position(int marker) const
  {
    float at[3] = {NAN, NAN, NAN};
    markers->GetMarkerPosition(at, marker, 0);
    return {at[0], at[1], at[2]};
  }
  ConstrainedPoint Point(int marker) const { return markers->GetMarkerPoint(marker); }
  int CurrentToolId() const { return host->App()->GetToolMgr()->GetCurrentToolID(); }

  // Declared first: the kernel reads it as it starts.
  ScopedEnv offer;
  std::unique_ptr<MeshToolHost> host;
  twRecordingMarkerMgr* markers = nullptr;
  std::string* journal = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

// The faces added since `firstFace`, each as the set of probe positions
// (by their place in `probes`) at its corners; -1 for a corner at no probe.
std::vector<std::set<int>> NewFacesByProbe(ProberScene& scene, int mesh, int firstFace, const std::vector<int>& probes)
{
  twTriSet* faces = scene.Mesh(mesh)->GetTriSet();
  twPointSet* vertices = scene.Mesh(mesh)->GetPointSetSlot(0);
  std::vector<std::set<int>> out;
  for (int f = firstFace; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* corners = faces->GetFaceVertices(f);
    std::set<int> byProbe;
    for (int k = 0; k < 3; ++k) {
      const twVec3f p = *vertices->GetPoint(corners[k]);
      int found = -1;
      for (size_t j = 0; j < probes.size(); ++j)
        if ((scene.Position(probes[j]) - p).Length() < 1e-5f)
          found = static_cast<int>(j);
      byProbe.insert(found);
    }
    out.push_back(byProbe);
  }
  return out;
}

// --- Touch prober --------------------------------------------------------------------------------

// Four spots of one region of the grid, in touch order: a zigzag, so that a
// strip through them is two triangles of one quad.
std::vector<twVec3f> Spots(float cx)
{
  return {{cx - 0.1f, -0.1f, 0.0f}, {cx - 0.1f, 0.1f, 0.0f}, {cx + 0.1f, -0.1f, 0.0f}, {cx + 0.1f, 0.1f, 0.0f}};
}

// Touches, then a build by the middle button or a key: what the mesh
// gains, corner by corner, and whether the probe list is kept for another
// build.  Each row probes its own region of the grid.
TEST(TouchProber, TouchesAreBuiltByTheMiddleButtonAndTheKeys)
{
  ProberScene scene;
  ASSERT_TRUE(scene.Ready());
  const int grid = scene.Grid({-1, -1, 0}, 0.1f, 20, 20);
  ASSERT_TRUE(scene.Enter(kTouchProber));
  constexpr int kBinding = 77;
  scene.host->App()->GetToolMgr()->GetCurrentTool()->SetKeyBinding(kBinding, 'z');

  struct Row {
    const char* name;
    int touches;
    std::function<void(ProberScene&)> build;
    std::vector<std::set<int>> faces;  // by place in the probe list
    bool listKept;
    bool bindingNotice;
  };
  const Row rows[] = {
      {"two touches: the task refuses, nothing is added", 2, [](ProberScene& s) { s.Middle(); }, {}, false, false},
      {"three touches and the middle button: one triangle", 3, [](ProberScene& s) { s.Middle(); }, {{0, 1, 2}},
       false, false},
      {"z: an open strip", 4, [](ProberScene& s) { s.Key('Z'); }, {{0, 1, 2}, {1, 2, 3}}, true, false},
      {"x: an open fan", 4, [](ProberScene& s) { s.Key('X'); }, {{0, 1, 2}, {0, 2, 3}}, true, false},
      {"c: a closed fan", 4, [](ProberScene& s) { s.Key('C'); }, {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}}, true, false},
      {"Shift+Z is the key bindings' upper-case Z", 4,
       [](ProberScene& s) { s.Key('Z', MeshToolHost::kShift); }, {}, true, true},
  };
  float cx = -0.75f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scene.Escape();
    scene.markers->Reset();
    ASSERT_TRUE(scene.Refresh());
    const std::vector<twVec3f> spots = Spots(cx);
    cx += 0.3f;
    for (int k = 0; k < row.touches; ++k)
      scene.Touch(spots[static_cast<size_t>(k)]);
    const std::vector<int> probes = scene.Probes();
    ASSERT_EQ(probes.size(), static_cast<size_t>(row.touches));
    for (int k = 0; k < row.touches; ++k) {
      EXPECT_EQ(scene.Point(probes[k]).kind, ConstrainedPoint::kFace);
      EXPECT_LT((scene.Position(probes[k]) - spots[static_cast<size_t>(k)]).Length(), 0.01f) << k;
    }
    const int firstFace = scene.Mesh(grid)->GetTriSet()->GetNumElements();
    scene.journal->clear();
    scene.host->Drain();
    row.build(scene);

    std::vector<std::set<int>> built = NewFacesByProbe(scene, grid, firstFace, probes);
    std::vector<std::set<int>> expected = row.faces;
    std::sort(built.begin(), built.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(built, expected);
    EXPECT_EQ(scene.Probes().empty(), !row.listKept);
    const std::vector<twMsg> notices = MeshToolHost::Of(scene.host->Drain(), 1, kKeyBindingMsg);
    EXPECT_EQ(notices.size(), row.bindingNotice ? 2u : 0u) << "one notice on the press, one on the release";
    EXPECT_EQ(scene.journal->find("endprobing") != std::string::npos, !row.bindingNotice);
  }
  EXPECT_EQ(scene.Faces(grid), 800 + 1 + 2 + 2 + 3);
}

// Requests of the extrusion task through the tool run on a copy that
// carries the tool's kind and the probe list, and answer what the run
// gave; the requester gets the run's results back.  A request without a
// record runs nothing and is no success.
TEST(TouchProber, ExtrusionRequestsAnswerWhatTheRunGave)
{
  ProberScene scene;
  ASSERT_TRUE(scene.Ready());
  const int grid = scene.Grid({-1, -1, 0}, 0.1f, 20, 20);
  ASSERT_TRUE(scene.Enter(kTouchProberB));
  twTaskMgr* tasks = scene.host->App()->GetTaskMgr();
  const auto request = [&](int op) {
    auto* record = dynamic_cast<twTaskDataExtrudeMesh*>(tasks->CreateTaskData(kExtrudeTask));
    record->AddRef();
    record->opCode = op;
    record->targetKind = 0x12000000;  // the tool's kind replaces it
    const bool answer = twApi_OnTaskRequest(kExtrudeTask, record, 0) != 0;
    return std::make_pair(answer, record);
  };

  EXPECT_EQ(twApi_OnTaskRequest(kExtrudeTask, nullptr, 1), 0);
  EXPECT_EQ(scene.Faces(grid), 800);

  const std::vector<twVec3f> spots = Spots(0.0f);
  scene.Touch(spots[0]);
  scene.Touch(spots[1]);
  auto [refused, first] = request(0);
  EXPECT_FALSE(refused);
  EXPECT_EQ(scene.Faces(grid), 800);
  EXPECT_EQ(first->stripEndB.kind, ConstrainedPoint::kNone);
  first->Release();

  // A request that does not wait leaves the new picture to the host.
  ASSERT_TRUE(scene.Refresh());
  scene.Touch(spots[2]);
  const std::vector<int> probes = scene.Probes();
  ASSERT_EQ(probes.size(), 3u);
  const int vertices = scene.Mesh(grid)->GetPointSetSlot(0)->GetNumLiveElements();
  auto [built, second] = request(0);
  EXPECT_TRUE(built);
  EXPECT_EQ(scene.Faces(grid), 801);
  EXPECT_EQ(second->targetKind, kConstrainedMeshes);
  EXPECT_EQ(second->markers, std::vector<int32_t>(probes.begin(), probes.end()));
  // The strip's last two vertices (new ones, made in probe order), written
  // by the run into the tool's copy.
  EXPECT_EQ(second->stripEndA.kind, ConstrainedPoint::kVertex);
  EXPECT_EQ(second->stripEndB.meshId, grid);
  EXPECT_EQ(second->stripEndA.element, vertices + 1);
  EXPECT_EQ(second->stripEndB.element, vertices + 2);
  second->Release();
}

// A touch on a marker makes it the one the drag moves; Delete takes the
// last probe back for good; Escape ends probing, after which a drag moves
// nothing.
TEST(TouchProber, DeleteTakesTheLastProbeBackAndEscapeEndsProbing)
{
  ProberScene scene;
  ASSERT_TRUE(scene.Ready());
  scene.Grid({-1, -1, 0}, 0.1f, 20, 20);
  ASSERT_TRUE(scene.Enter(kTouchProber));
  const std::vector<twVec3f> spots = Spots(0.0f);
  for (int k = 0; k < 3; ++k)
    scene.Touch(spots[static_cast<size_t>(k)]);
  const std::vector<int> probes = scene.Probes();
  ASSERT_EQ(probes.size(), 3u);

  // The first probe, picked again and dragged.
  const twVec2f from = scene.Pixel(scene.Position(probes[0]));
  const twVec3f to{-0.5f, -0.5f, 0.0f};
  const twVec2f toPixel = scene.Pixel(to);
  scene.host->Gesture(MeshToolHost::kLeft, {from, toPixel});
  EXPECT_EQ(scene.Probes(), probes) << "a touch on a marker adds no probe";
  EXPECT_LT((scene.Position(probes[0]) - to).Length(), 0.01f);

  scene.host->KeyStroke(MeshToolHost::kDeleteKey);
  EXPECT_EQ(scene.Probes(), std::vector<int>(probes.begin(), probes.begin() + 2));
  EXPECT_EQ(scene.markers->GetNumMarkers(), 2);

  // Escape in the middle of a drag: the list is dropped and the probe
  // that was pressed on no longer follows the pointer.
  scene.journal->clear();
  scene.markers->SelectObject(probes[0], false);
  const twVec3f before = scene.Position(probes[1]);
  const twVec2f pressed = scene.Pixel(before);
  scene.host->Press(MeshToolHost::kLeft, pressed.x, pressed.y);
  scene.Escape();
  EXPECT_TRUE(scene.Probes().empty());
  EXPECT_NE(scene.journal->find("endprobing"), std::string::npos);
  EXPECT_TRUE(scene.markers->GetSelectionList()->empty());
  scene.host->Drag(pressed.x + 40, pressed.y);
  scene.host->Release(MeshToolHost::kLeft, pressed.x + 40, pressed.y);
  EXPECT_EQ(scene.Position(probes[1]), before);
  EXPECT_TRUE(scene.Probes().empty());
}

// A boundary vertex of a hole is offered to the hover and the touch only
// while its normal faces the viewer; otherwise the surface point under the
// cursor is taken.
TEST(TouchProber, ABackFacingHoleVertexIsNeverOffered)
{
  ProberScene scene;
  ASSERT_TRUE(scene.Ready());
  // A hole over [-0.2, 0.2]^2; the cursor a little left of its left
  // side's middle vertex, on the surface.
  const int grid = scene.Grid({-1, -1, 0}, 0.1f, 20, 20, {{8, 8, 4, 4}});
  ASSERT_TRUE(scene.Enter(kTouchProber));
  const int rim = scene.VertexAt(grid, -0.2f, 0.0f);
  ASSERT_GE(rim, 0);
  const twVec3f cursor{-0.23f, 0.01f, 0.0f};

  struct Row {
    const char* name;
    twVec3f normal;
    int cursorKind;
    bool coordinates;
    uint8_t touched;
  };
  for (const Row& row : {Row{"facing", {0, 0, 1}, kCursorOver, false, ConstrainedPoint::kVertex},
                         Row{"facing away", {0, 0, -1}, kCursorPlain, true, ConstrainedPoint::kFace}}) {
    SCOPED_TRACE(row.name);
    twPointSet* vertices = scene.Mesh(grid)->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v))
        vertices->SetNormal(v, &row.normal);
    scene.Escape();
    scene.markers->Reset();
    ASSERT_TRUE(scene.Refresh());
    scene.host->Drain();
    const twVec2f at = scene.Pixel(cursor);
    scene.host->Move(at.x, at.y);
    EXPECT_EQ(twApi_GetLongFlag(kCursorKindFlag), row.cursorKind);
    EXPECT_EQ(MeshToolHost::Of(scene.host->Drain(), 0, kCoordinatesMsg).empty(), !row.coordinates);

    scene.Touch(cursor);
    const std::vector<int> probes = scene.Probes();
    ASSERT_EQ(probes.size(), 1u);
    const ConstrainedPoint p = scene.Point(probes[0]);
    EXPECT_EQ(p.kind, row.touched);
    EXPECT_EQ(p.meshId, grid);
    if (row.touched == ConstrainedPoint::kVertex) {
      EXPECT_EQ(p.element, rim);
    }
  }
}

// Without a marker manager (none in the program) the tools place nothing
// and build nothing, and the mesh stays as it was.
// Curves, through the test module's curve manager, composite-surface
// manager and curve-information stand-in (no module of the program offers
// them): entering hides the curves bounding the composite surfaces and
// leaving shows every curve again; with Shift or Ctrl a touch over a curve
// takes the curve's point (Ctrl locks the probe), over a curve-on-surface
// object the point it holds; the hover shows a curve with the pointer 28
// and a curve-on-surface point with the plain one.  Without a modifier the
// surface under the cursor is taken.
TEST(TouchProber, CurvesTakeTheModifiedTouchesAndBoundaryCurvesHide)
{
  ProberScene scene;
  ASSERT_TRUE(scene.Ready());
  SnapCurveMgr* curves = scene.host->Curves();
  GridSurfaceMgr* surfaces = scene.host->Grids();
  CurveInfoStandIn* info = scene.host->CurveInfo();
  ASSERT_NE(curves, nullptr);
  ASSERT_NE(surfaces, nullptr);
  ASSERT_NE(info, nullptr);
  const int grid = scene.Grid({-1, -1, 0}, 0.1f, 20, 20);
  // Points of the grid away from the spots touched.
  const auto facePoint = [&](int face) {
    ConstrainedPoint p;
    p.kind = ConstrainedPoint::kFace;
    p.meshId = grid;
    p.element = face;
    p.face = {0.3f, 0.3f};
    return p;
  };
  const ConstrainedPoint onCurve = facePoint(100), onSurfaceCurve = facePoint(300);
  curves->AddCurve(5, onCurve);
  curves->AddCurve(6, onCurve);
  curves->AddCurve(9, onCurve);
  curves->AddCurveOnSurface(7);
  surfaces->AddGrid(3, grid, 2, 2);
  surfaces->SetBoundaryCurves(3, {6, 5});

  ASSERT_TRUE(scene.Enter(kTouchProber));
  twApp* app = scene.host->App();
  twCurveMgr* curveMgr = app->GetDataBaseMgr()->GetCurveMgr();
  ASSERT_NE(curveMgr, nullptr);
  EXPECT_FALSE(curveMgr->GetObject(5)->IsVisible());
  EXPECT_FALSE(curveMgr->GetObject(6)->IsVisible());
  EXPECT_TRUE(curveMgr->GetObject(9)->IsVisible()) << "no surface's boundary";

  const twVec3f curveSpot{-0.5f, -0.5f, 0.0f}, surfaceSpot{0.5f, 0.5f, 0.0f};
  const auto hitAt = [&](const twVec3f& spot, int curve, int objectKind, int object, const ConstrainedPoint& point) {
    const twVec2f at = scene.Pixel(spot);
    CurveInfoStandIn::Hit hit;
    hit.x = at.x;
    hit.y = float(MeshToolHost::kHeight) - at.y;
    hit.curveId = curve;
    hit.objectKind = objectKind;
    hit.objectIndex = object;
    hit.point = point;
    return hit;
  };
  info->AddHit(hitAt(curveSpot, 5, 0, -1, {}));
  info->AddHit(hitAt(surfaceSpot, -1, twTaskDataCurveInfo::kCurveOnSurface, 7, onSurfaceCurve));

  struct Row {
    const char* name;
    twVec3f spot;
    int modifiers;
    int cursor;
    int face;  // of the probe's point, -1: the face under the cursor
    bool locked;
  };
  const Row rows[] = {
      {"Shift over a curve", curveSpot, MeshToolHost::kShift, kCursorOver, 100, false},
      {"Ctrl over a curve: locked", curveSpot, MeshToolHost::kCtrl, kCursorOver, 100, true},
      {"no modifier over a curve: the surface", curveSpot, MeshToolHost::kNone, kCursorPlain, -1, false},
      {"Shift over a curve-on-surface object", surfaceSpot, MeshToolHost::kShift, kCursorPlain, 300, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scene.Escape();
    scene.markers->Reset();
    ASSERT_TRUE(scene.Refresh());
    const twVec2f at = scene.Pixel(row.spot);
    // The hover is away from the hole query's and the markers' answers.
    scene.host->Move(at.x + 0.5f, at.y, row.modifiers);
    EXPECT_EQ(app->GetLongFlag(kCursorKindFlag), row.cursor);
    scene.Touch(row.spot, row.modifiers);
    const std::vector<int> probes = scene.Probes();
    ASSERT_EQ(probes.size(), 1u);
    const ConstrainedPoint point = scene.Point(probes[0]);
    EXPECT_EQ(point.kind, ConstrainedPoint::kFace);
    if (row.face >= 0) {
      EXPECT_EQ(point.element, row.face);
    } else {
      EXPECT_NE(point.element, 100);
      EXPECT_LT((scene.Position(probes[0]) - row.spot).Length(), 0.01f);
    }
    EXPECT_EQ(scene.markers->GetObject(probes[0])->IsLocked(), row.locked);
  }

  ASSERT_TRUE(scene.host->SetTool(MeshToolHost::kSelectionTool));
  for (const int curve : {5, 6, 9})
    EXPECT_TRUE(curveMgr->GetObject(curve)->IsVisible()) << curve;
}

TEST(TouchProber, WithoutAMarkerManagerNothingIsPlacedOrBuilt)
{
  ProberScene scene(false);
  ASSERT_TRUE(scene.host->Ready());
  const int grid = scene.Grid({-1, -1, 0}, 0.1f, 20, 20, {{8, 8, 4, 4}});
  for (const int tool : {kTouchProber, kHoleExtender}) {
    SCOPED_TRACE(tool);
    ASSERT_TRUE(scene.Enter(tool));
    for (const twVec3f& p : Spots(-0.5f))
      scene.Touch(p);
    const twVec2f rim = scene.Pixel({-0.23f, 0.0f, 0.0f});
    scene.host->Gesture(MeshToolHost::kLeft, {rim, scene.Pixel({-0.1f, 0.0f, 0.0f})});
    scene.Key('Z');
    scene.Middle();
    scene.Escape();
    scene.host->KeyStroke(MeshToolHost::kDeleteKey);
    EXPECT_EQ(scene.CurrentToolId(), tool);
    EXPECT_EQ(scene.Faces(grid), 768);
  }
}

// --- Hole extender -------------------------------------------------------------------------------

// A constrained mesh with a square hole over [-0.3, 0.3]^2 (a loop of 24
// vertices) and under it a reference surface, another constrained grid,
// which the hole shows.  The first touch is at the left side's middle
// vertex.
class HoleExtenderScene : public ProberScene {
public:
  HoleExtenderScene()
  {
    if (!Ready())
      return;
    mesh = Grid({-1, -1, 0}, 0.1f, 20, 20, {{7, 7, 6, 6}});
    reference = Grid({-1, -1, kBelow}, 0.1f, 20, 20);
    twTriSet* faces = Mesh(mesh)->GetTriSet();
    int id = -1;
    for (faces->GetFirstHoleId(&id); id != faces->GetHoleEndId(); faces->GetNextHoleId(&id))
      if (faces->GetHole(id)->vertices.size() == 24)
        hole = std::vector<int>(faces->GetHole(id)->vertices.begin(), faces->GetHole(id)->vertices.end());
    start = VertexAt(mesh, -0.3f, 0.0f);
  }
  bool HasHole() const { return hole.size() == 24 && start >= 0; }

  twVec3f VertexPosition(int v) const { return *Mesh(mesh)->GetPointSetSlot(0)->GetPoint(v); }

  // Press on the start vertex (from the surface just beside it) and drag
  // into the hole to `to`, without releasing.
  void TouchAndDrag(const twVec3f& to)
  {
    const twVec2f at = Pixel({-0.32f, 0.01f, 0.0f});
    host->Press(MeshToolHost::kLeft, at.x, at.y);
    DragTo(to);
  }
  void DragTo(const twVec3f& to)
  {
    const twVec2f at = Pixel(to);
    host->Drag(at.x, at.y);
  }
  void ReleaseAt(const twVec3f& to)
  {
    const twVec2f at = Pixel(to);
    host->Release(MeshToolHost::kLeft, at.x, at.y);
  }

  // The ring as laid: the probe list in pairs, each boundary vertex of the
  // hole (a vertex point of the mesh) followed by its offset point on the
  // reference surface, finite and `width` away from the vertex across the
  // surface, into the hole.  The vertices of the pairs found.
  std::vector<int> CheckRing(float width)
  {
    const std::vector<int> probes = Probes();
    std::vector<int> paired;
    EXPECT_EQ(probes.size() % 2, 0u);
    for (size_t i = 0; i + 1 < probes.size(); i += 2) {
      SCOPED_TRACE(testing::Message() << "pair " << i / 2);
      const ConstrainedPoint rim = Point(probes[i]);
      const ConstrainedPoint offset = Point(probes[i + 1]);
      EXPECT_EQ(rim.kind, ConstrainedPoint::kVertex);
      EXPECT_EQ(rim.meshId, mesh);
      EXPECT_EQ(offset.kind, ConstrainedPoint::kFace);
      EXPECT_EQ(offset.meshId, reference);
      const twVec3f r = Position(probes[i]);
      const twVec3f o = Position(probes[i + 1]);
      EXPECT_TRUE(Finite(o));
      EXPECT_LT((r - VertexPosition(rim.element)).Length(), 1e-6f);
      EXPECT_NEAR(o.z, kBelow, 1e-5f);
      EXPECT_NEAR(Distance2D(o, r), width, 2e-3f);
      EXPECT_LE(std::max(std::fabs(o.x), std::fabs(o.y)), 0.3f + 1e-4f) << "into the hole";
      paired.push_back(rim.element);
    }
    return paired;
  }

  std::vector<twVec3f> Positions(const std::vector<int>& list, size_t first, size_t step) const
  {
    std::vector<twVec3f> out;
    for (size_t i = first; i < list.size(); i += step)
      out.push_back(Position(list[i]));
    return out;
  }

  int mesh = -1;
  int reference = -1;
  std::vector<int> hole;
  int start = -1;
};

// One touch and one drag lay the ring: the touched vertex and the dragged
// point, then every other loop vertex with its offset point, round the
// loop.  Dragging on re-offsets the ring to the new width; dragging another
// offset point smooths the rest, the last one with the first as its next
// neighbour; the boundary vertices never move.  The middle button closes
// the band, and the next touch starts a ring of its own.
TEST(HoleExtender, TheRingIsLaidInPairsOnTheReferenceSurfaceAndClosedIntoABand)
{
  HoleExtenderScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.HasHole());
  ASSERT_TRUE(scene.Enter(kHoleExtender));

  scene.TouchAndDrag({-0.2f, 0.0f, kBelow});
  std::vector<int> probes = scene.Probes();
  ASSERT_EQ(probes.size(), 48u);
  const float width = Distance2D(scene.Position(probes[1]), scene.Position(probes[0]));
  EXPECT_NEAR(width, 0.1f, 0.01f);
  {
    SCOPED_TRACE("laid");
    const std::vector<int> paired = scene.CheckRing(width);
    // Round the loop from the touched vertex.
    const auto startAt = std::find(scene.hole.begin(), scene.hole.end(), scene.start);
    std::vector<int> loop(startAt, scene.hole.end());
    loop.insert(loop.end(), scene.hole.begin(), startAt);
    EXPECT_EQ(paired, loop);
  }
  const std::vector<twVec3f> boundary = scene.Positions(probes, 0, 2);

  scene.DragTo({-0.15f, 0.0f, kBelow});
  EXPECT_EQ(scene.Probes(), probes);
  const float wider = Distance2D(scene.Position(probes[1]), scene.Position(probes[0]));
  EXPECT_NEAR(wider, 0.15f, 0.01f);
  {
    SCOPED_TRACE("re-offset");
    scene.CheckRing(wider);
  }
  scene.ReleaseAt({-0.15f, 0.0f, kBelow});

  // The offset point of the ninth pair dragged a little: every other
  // offset point but the second probe moves halfway to the mean of its
  // neighbours.
  ASSERT_TRUE(scene.Refresh());
  const std::vector<twVec3f> before = scene.Positions(probes, 1, 2);
  const int dragged = probes[17];
  const twVec3f from = scene.Position(dragged);
  const twVec3f to{from.x, from.y + 0.03f, kBelow};
  scene.host->Gesture(MeshToolHost::kLeft, {scene.Pixel(from), scene.Pixel(to)});
  EXPECT_EQ(scene.Probes(), probes);
  EXPECT_LT(Distance2D(scene.Position(dragged), to), 0.01f);
  EXPECT_EQ(scene.Positions(probes, 0, 2), boundary) << "the boundary vertices stay";
  EXPECT_EQ(scene.Position(probes[1]), before[0]) << "the second probe is not smoothed";
  const size_t last = probes.size() - 1;
  const twVec3f p = before.back();
  const twVec3f a = scene.Position(probes[last - 2]);
  const twVec3f b = scene.Position(probes[1]);
  const twVec3f goal = p + ((a + b) * 0.5f - p) * 0.5f;
  EXPECT_LT(Distance2D(scene.Position(probes[last]), goal), 1e-4f) << "the last one's next is the first";
  EXPECT_NEAR(scene.Position(probes[last]).z, kBelow, 1e-5f);
  EXPECT_GT(Distance2D(scene.Position(probes[last]), p), 1e-3f);

  // Closed: the 24 quads of the band, their new corners the offset points,
  // and the hole left is the loop of the offset points.
  const int faces = scene.Faces(scene.mesh);
  const std::vector<twVec3f> offsets = scene.Positions(probes, 1, 2);
  scene.Middle();
  EXPECT_EQ(scene.Faces(scene.mesh), faces + 48);
  twTriSet* faceSet = scene.Mesh(scene.mesh)->GetTriSet();
  bool innerLoop = false;
  int id = -1;
  for (faceSet->GetFirstHoleId(&id); id != faceSet->GetHoleEndId(); faceSet->GetNextHoleId(&id)) {
    const twHole* hole = faceSet->GetHole(id);
    if (hole->vertices.size() != 24)
      continue;
    innerLoop = std::all_of(hole->vertices.begin(), hole->vertices.end(), [&](int v) {
      const twVec3f at = scene.VertexPosition(v);
      return std::any_of(offsets.begin(), offsets.end(), [&](const twVec3f& o) { return (o - at).Length() < 1e-6f; });
    });
  }
  EXPECT_TRUE(innerLoop);

  // The hole is let go: a touch on the outer boundary starts a new ring
  // with a list of its own.
  ASSERT_TRUE(scene.Refresh());
  scene.Touch({-0.98f, 0.01f, 0.0f});
  probes = scene.Probes();
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(scene.Point(probes[0]).kind, ConstrainedPoint::kVertex);
  EXPECT_EQ(scene.Point(probes[0]).element, scene.VertexAt(scene.mesh, -1.0f, 0.0f));
}

// A boundary vertex whose offset point has no direction is left out with
// its pair: the list stays in pairs, the vertex is not left behind as a
// marker, no target is a non-number, and the ring steps move no boundary
// vertex.  Two such vertices round the loop (one kernel per test process):
// the fourth after the touched one, whose two loop neighbours lie at one
// place (no tangent), and the tenth, whose normal lies along the loop (no
// direction across the surface).
TEST(HoleExtender, AVertexWithoutADirectionIsLeftOutWithItsPair)
{
  HoleExtenderScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.HasHole());
  const auto startAt = std::find(scene.hole.begin(), scene.hole.end(), scene.start);
  const size_t s = static_cast<size_t>(startAt - scene.hole.begin());
  const auto loop = [&](size_t k) { return scene.hole[(s + k) % 24]; };
  twPointSet* vertices = scene.Mesh(scene.mesh)->GetPointSetSlot(0);
  const twVec3f merged = scene.VertexPosition(loop(5));
  vertices->SetPointXYZ(loop(3), merged.x, merged.y, merged.z);
  const twVec3f along = (scene.VertexPosition(loop(11)) - scene.VertexPosition(loop(9))).Normalized();
  vertices->SetNormal(loop(10), &along);
  ASSERT_TRUE(scene.Enter(kHoleExtender));

  scene.TouchAndDrag({-0.2f, 0.0f, kBelow});
  const std::vector<int> probes = scene.Probes();
  ASSERT_EQ(probes.size(), 44u);
  const float width = Distance2D(scene.Position(probes[1]), scene.Position(probes[0]));
  const std::vector<int> paired = scene.CheckRing(width);
  EXPECT_EQ(std::count(paired.begin(), paired.end(), loop(4)), 0);
  EXPECT_EQ(std::count(paired.begin(), paired.end(), loop(10)), 0);
  EXPECT_EQ(scene.markers->GetNumMarkers(), 44);

  const std::vector<twVec3f> boundary = scene.Positions(probes, 0, 2);
  scene.DragTo({-0.15f, 0.0f, kBelow});
  scene.ReleaseAt({-0.15f, 0.0f, kBelow});
  ASSERT_TRUE(scene.Refresh());
  const twVec3f from = scene.Position(probes[5]);
  scene.host->Gesture(MeshToolHost::kLeft, {scene.Pixel(from), scene.Pixel({from.x, from.y - 0.02f, kBelow})});
  EXPECT_EQ(scene.Probes(), probes);
  EXPECT_EQ(scene.Positions(probes, 0, 2), boundary);
  for (const twVec3f& o : scene.Positions(probes, 1, 2))
    EXPECT_TRUE(Finite(o));
}

}  // namespace touch_prober_test
