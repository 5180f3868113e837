// The weighted face brush (0x3059) through the kernel's input path on a
// sphere: the weights a stroke writes are those of the selection task run
// directly at the same hit with the brush's fall-off table, and the table
// follows the profile curve of the screen box (with a flat lead-in when
// the curve's first key leaves the box corner, and the last good table
// when the curve cannot be tabulated).  A press on a handle of the box
// edits the profile and selects nothing; while it drags, the view shows
// the picture taken at the press, not a fresh render.  P fits the weighted
// vertices onto the analytic base plane by their weights; with the plane
// widget on they keep their plane coordinates and follow a widget drag,
// also one ended by F5, Alt or leaving the tool before its release.  On
// constrained meshes (0xC000A) P moves the constrained vertices.

#include "MeshToolHost.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twBezier2D.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twScreenBoxWidgetData.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twToolFaceWeightedBrush.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace weighted_brush {

constexpr int kWeightedBrush = 0x3059;
constexpr int kConstrainedWeightedBrush = 0xC000A;
constexpr int kSelectionTool = 0x3000;
constexpr int kAltKey = 0x12, kAKey = 'A';
constexpr int kWeights = 31;
constexpr int kPlaneCoordinates = 352;
constexpr int kSphereRadiusFlag = 0x44002;  // float
constexpr int kWeightScaleFlag = 0x41000;   // float
constexpr int kCursorKindFlag = 0x22002;    // long
constexpr int kAnalyticIdFlag = 0x27000;    // long
constexpr int kColourModeFlag = 0x20071;    // long
constexpr int kBasePlane = 0x100000, kWidgetPlane = 0x130000;
constexpr int kPlaneWidget = 5, kScreenBoxWidget = 7;
constexpr int kF5 = 0x74, kPKey = 'P';
constexpr int kTableSize = 1024;
constexpr float kBrushRadius = 0.45f;
constexpr float kScale = 0.8f;

class WeightedBrushTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    sphere = host.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    ASSERT_GE(sphere, 0);
    app->SetFloatFlag(kSphereRadiusFlag, kBrushRadius, false);
    app->SetFloatFlag(kWeightScaleFlag, kScale, false);
    ASSERT_TRUE(host.SetTool(kWeightedBrush));
    ASSERT_TRUE(Frame());
  }

  bool Frame()
  {
    if (!host.SetViewType(MeshToolHost::kFrontView))
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }

  twToolFaceWeightedBrush* Tool()
  {
    twTool* tool = app->GetToolMgr()->GetCurrentTool();
    return tool ? static_cast<twToolFaceWeightedBrush*>(dynamic_cast<void*>(tool)) : nullptr;
  }
  twWidget* Box() { return app->GetToolMgr()->GetWidget(kScreenBoxWidget); }
  twScreenBoxWidgetData* BoxData() { return static_cast<twScreenBoxWidgetData*>(Box()->GetWidgetData()); }
  twWidgetData* PlaneWidgetData() { return app->GetToolMgr()->GetWidget(kPlaneWidget)->GetWidgetData(); }
  twAnalyticSurfaceMgr* Analytics() { return app->GetDataBaseMgr()->GetAnalyticSurfaceMgr(); }
  twTriMesh* Mesh() { return app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(sphere); }
  twPointSet* Vertices() { return Mesh()->GetPointSetSlot(0); }

  // Window pixel (y down) of a kernel screen point (y up).
  static twVec2f FromScreen(float x, float y) { return {x, MeshToolHost::kHeight - y}; }
  twVec2f Pixel(const twVec3d& p) const
  {
    const twVec2d w = oracle->Window(p);
    return {static_cast<float>(w.x), static_cast<float>(w.y)};
  }

  std::vector<float> Weights()
  {
    std::vector<float> out;
    twPointSet* vertices = Vertices();
    if (!vertices->HasAttribute(kWeights))
      return out;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      out.push_back(vertices->GetValueFloat(kWeights, v));
    return out;
  }
  std::vector<twVec3d> Positions()
  {
    std::vector<twVec3d> out;
    for (int v = 0; v < Vertices()->GetNumElements(); ++v)
      out.push_back(twVec3d(*Vertices()->GetPoint(v)));
    return out;
  }
  std::set<int> SelectedFaces() { return oracle->SelectedFaces(sphere); }

  // The kernel's pick at a window pixel, as the brush picks.
  bool PickAt(twVec2f pixel, twVec3d& point)
  {
    twTaskData* made = app->GetTaskMgr()->CreateTaskData(twTaskDataTriangleInfo::kTaskId);
    auto* pick = dynamic_cast<twTaskDataTriangleInfo*>(made);
    if (!pick)
      return false;
    pick->AddRef();
    pick->x = pixel.x;
    pick->y = MeshToolHost::kHeight - pixel.y;
    pick->targetKind = 0x12000000;
    app->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, pick);
    const bool hit = pick->hit;
    point = pick->point;
    pick->Release();
    return hit;
  }

  // The selection task run directly with what a plain weighted sphere
  // stroke at `pixel` sends: add the faces, collect weights from `table`
  // scaled by the weight scale.
  void RunWeightedSelection(twVec2f pixel, const twVec3d& centre, const std::vector<float>& table)
  {
    twTaskData* made = app->GetTaskMgr()->CreateTaskData(twTaskDataMeshSelection::kTaskId);
    auto* record = dynamic_cast<twTaskDataMeshSelection*>(made);
    ASSERT_NE(record, nullptr);
    record->AddRef();
    record->targetKind = 0x12000000;
    record->opCode = 6;
    record->brushMode = 2;
    record->shape = 3;
    record->x0 = pixel.x;
    record->y0 = MeshToolHost::kHeight - pixel.y;
    record->centre = twVec3f(centre);
    record->useWeightScale = true;
    record->weightProfile = table;
    app->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, record);
    record->Release();
  }

  void ClearWeightsAndSelection()
  {
    Vertices()->FillAttribute(kWeights, 0);
    Mesh()->GetTriSet()->ClearElementSelection();
  }

  twPlane3d Plane(int id)
  {
    twPlane3d plane;
    Analytics()->GetPlane(id)->GetPlane3d(plane);
    return plane;
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int sphere = -1;
  std::unique_ptr<MeshOracle> oracle;
};

twBezierKey Key(float x, float y, float in_x, float in_y, float out_x, float out_y)
{
  return {x, y, in_x, in_y, out_x, out_y, 1};
}

std::vector<float> Tabulated(const twBezier2D& curve)
{
  std::vector<float> table(kTableSize, -1.0f);
  EXPECT_TRUE(curve.Tabulate(1, kTableSize, table.data()));
  return table;
}

::testing::AssertionResult TablesMatch(const std::vector<float>& got, const std::vector<float>& want)
{
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " entries instead of " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i] - want[i]) > 1e-6f)
      return ::testing::AssertionFailure() << "entry " << i << ": " << got[i] << " instead of " << want[i];
  return ::testing::AssertionSuccess();
}

// Each weighted vertex within the brush carries the table's entry at its
// squared relative distance from the centre, scaled; the count of them.
int ExpectProfileWeights(twPointSet* vertices, const std::vector<float>& weights, const twVec3d& centre, float radius,
                         const std::vector<float>& table)
{
  int weighted = 0;
  for (int v = 0; v < static_cast<int>(weights.size()); ++v) {
    if (!vertices->IsElementUsed(v) || weights[v] == 0.0f)
      continue;
    ++weighted;
    const double d = (twVec3d(*vertices->GetPoint(v)) - centre).Length() / radius;
    EXPECT_LE(d, 1.0 + 1e-5) << "vertex " << v;
    const double at = std::min(d * d, 1.0) * (kTableSize - 1);
    const float lo = table[static_cast<size_t>(std::floor(at))] * kScale;
    const float hi = table[static_cast<size_t>(std::ceil(at))] * kScale;
    EXPECT_LE(weights[v], std::max(lo, hi) + 1e-6f) << "vertex " << v << " at " << d;
    EXPECT_GE(weights[v], std::min(lo, hi) - 1e-6f) << "vertex " << v << " at " << d;
  }
  return weighted;
}

// Entering points the plane tools at the widget's primitive and colours the
// meshes by weight; leaving gives the colour mode back and removes the
// weight field.
TEST_F(WeightedBrushTest, EnterAndExitSetAndRestoreTheFlags)
{
  ASSERT_TRUE(host.SetTool(0));
  app->SetLongFlag(kColourModeFlag, 5, true);
  app->SetLongFlag(kAnalyticIdFlag, 0x120000, true);
  ASSERT_TRUE(host.SetTool(kWeightedBrush));
  EXPECT_EQ(app->GetLongFlag(kAnalyticIdFlag), kWidgetPlane);
  EXPECT_EQ(app->GetLongFlag(kColourModeFlag), 18);
  EXPECT_TRUE(Vertices()->HasAttribute(kWeights));
  EXPECT_EQ(Tool()->FalloffTable().size(), static_cast<size_t>(kTableSize));
  ASSERT_TRUE(host.SetTool(0));
  EXPECT_EQ(app->GetLongFlag(kColourModeFlag), 5);
  EXPECT_FALSE(Vertices()->HasAttribute(kWeights));
}

// A stroke writes exactly what the selection task writes when run directly
// at the same hit with the tool's table, and each weight is the profile at
// the vertex's relative distance, scaled.  Weights are kept from stroke to
// stroke; a Ctrl stroke only lowers them.
TEST_F(WeightedBrushTest, StrokeWeightsAreTheProfileAtTheRelativeDistance)
{
  const twVec2f at = Pixel({0.2, 0.1, 1.0});
  twVec3d hit;
  ASSERT_TRUE(PickAt(at, hit));
  host.Click(MeshToolHost::kLeft, at.x, at.y);
  const std::vector<float> stroke = Weights();
  const std::set<int> faces = SelectedFaces();
  const std::vector<float> table = Tool()->FalloffTable();
  ASSERT_EQ(table.size(), static_cast<size_t>(kTableSize));
  EXPECT_TRUE(TablesMatch(table, Tabulated(BoxData()->profile)));

  const int weighted = ExpectProfileWeights(Vertices(), stroke, hit, kBrushRadius, table);
  EXPECT_GT(weighted, 10);
  EXPECT_FALSE(faces.empty());

  ClearWeightsAndSelection();
  RunWeightedSelection(at, hit, table);
  EXPECT_EQ(Weights(), stroke);
  EXPECT_EQ(SelectedFaces(), faces);

  // A second stroke elsewhere leaves the first one's weights in place.
  const twVec2f other = Pixel({-0.5, -0.3, 0.8});
  host.Click(MeshToolHost::kLeft, other.x, other.y);
  const std::vector<float> both = Weights();
  for (size_t v = 0; v < stroke.size(); ++v)
    EXPECT_GE(both[v], stroke[v]) << "vertex " << v;

  // A Ctrl stroke over the first lowers weights and raises none.
  host.Click(MeshToolHost::kLeft, at.x, at.y, MeshToolHost::kCtrl);
  const std::vector<float> lowered = Weights();
  int lower = 0;
  for (size_t v = 0; v < both.size(); ++v) {
    EXPECT_LE(lowered[v], both[v]) << "vertex " << v;
    lower += lowered[v] < both[v];
  }
  EXPECT_GT(lower, 0);
}

// Over the profile box's key the cursor becomes the handle cursor and the
// brush is not drawn; over the mesh it is the plain cursor.
TEST_F(WeightedBrushTest, CursorShowsTheHandleOverTheProfileBox)
{
  const twBezierKey first = BoxData()->profile.Keys().front();
  const twVec2f onKey = FromScreen(first.x, first.y);
  host.Move(onKey.x, onKey.y);
  EXPECT_EQ(app->GetLongFlag(kCursorKindFlag), 2);
  const twVec2f onMesh = Pixel({0, 0, 1});
  host.Move(onMesh.x, onMesh.y);
  EXPECT_EQ(app->GetLongFlag(kCursorKindFlag), 0);
}

// A press on the first key's handle edits the profile: the curve follows
// the drag, the table is rebuilt from it at the release, no face is
// selected and no weight written.  While the handle drags, the view shows
// the picture taken at the press: a mesh hidden after the press still
// shows until the release redraws the scene.
TEST_F(WeightedBrushTest, ProfileEditChangesTheTableSelectsNothingAndDrawsNoScene)
{
  const std::vector<float> before = Tool()->FalloffTable();
  const twBezierKey first = BoxData()->profile.Keys().front();
  const twVec2f handle = FromScreen(first.out_x, first.out_y);
  const twVec2f centre = Pixel({0, 0, 1});
  ASSERT_TRUE(host.Redraw());
  const std::vector<unsigned char> withMesh = host.Pixels();

  host.Press(MeshToolHost::kLeft, handle.x, handle.y);
  EXPECT_TRUE(Tool()->IsEditingProfile());
  Mesh()->SetVisible(false, false);
  host.Drag(handle.x - 40, handle.y + 30);
  host.Drag(handle.x - 60, handle.y + 60);
  const std::vector<unsigned char> during = host.Pixels();
  const size_t at = (size_t(MeshToolHost::kHeight - 1 - int(centre.y)) * MeshToolHost::kWidth + size_t(centre.x)) * 3;
  EXPECT_TRUE(std::equal(during.begin() + at, during.begin() + at + 3, withMesh.begin() + at))
      << "the mesh shows from the picture";
  host.Release(MeshToolHost::kLeft, handle.x - 60, handle.y + 60);
  EXPECT_FALSE(Tool()->IsEditingProfile());
  const std::vector<unsigned char> after = host.Pixels();
  EXPECT_FALSE(std::equal(after.begin() + at, after.begin() + at + 3, withMesh.begin() + at))
      << "the release draws the scene without the mesh";
  Mesh()->SetVisible(true, false);

  const twBezierKey moved = BoxData()->profile.Keys().front();
  EXPECT_NEAR(moved.out_x, first.out_x - 60, 1e-3);
  EXPECT_NEAR(moved.out_y, first.out_y - 60, 1e-3);
  EXPECT_TRUE(TablesMatch(Tool()->FalloffTable(), Tabulated(BoxData()->profile)));
  EXPECT_FALSE(TablesMatch(Tool()->FalloffTable(), before));
  EXPECT_TRUE(SelectedFaces().empty());
  for (float w : Weights())
    ASSERT_EQ(w, 0.0f);
}

// Leaving the tool in the middle of a profile edit ends the edit: the
// widget no longer drags and the table follows the curve as the widget
// keeps it.
TEST_F(WeightedBrushTest, LeavingInTheMiddleOfAProfileEditEndsIt)
{
  const twBezierKey last = BoxData()->profile.Keys().back();
  const twVec2f handle = FromScreen(last.in_x, last.in_y);
  host.Press(MeshToolHost::kLeft, handle.x, handle.y);
  host.Drag(handle.x + 50, handle.y - 40);
  ASSERT_TRUE(Box()->IsDragging());
  ASSERT_TRUE(host.SetTool(0));
  EXPECT_FALSE(Box()->IsDragging());
  host.Release(MeshToolHost::kLeft, handle.x + 50, handle.y - 40);
  ASSERT_TRUE(host.SetTool(kWeightedBrush));
  EXPECT_FALSE(Tool()->IsEditingProfile());
  EXPECT_NEAR(BoxData()->profile.Keys().back().in_x, last.in_x + 50, 1e-3);
  EXPECT_TRUE(TablesMatch(Tool()->FalloffTable(), Tabulated(BoxData()->profile)));
}

// The first key on the box corner gives the curve's own table; moved off
// it, the table starts with a flat lead-in at full weight from the box's
// left edge to the key, joined into the rest of the curve; a stroke
// weights by that table, with full (scaled) weight around its centre.
TEST_F(WeightedBrushTest, FirstKeyOffTheCornerGivesAFlatLeadIn)
{
  twScreenBoxWidgetData* box = BoxData();
  ASSERT_EQ(box->profile.Keys().front().x, box->box[0]);
  ASSERT_EQ(box->profile.Keys().front().y, box->box[3]);
  EXPECT_TRUE(TablesMatch(Tool()->FalloffTable(), Tabulated(box->profile)));

  const float x0 = box->box[0], width = box->box[2] - box->box[0];
  twBezierKey* first = box->profile.KeyAt(0);
  first->x = x0 + width / 4;
  first->out_x = first->x + width / 4;
  // Re-entered, the tool tabulates the profile afresh.
  ASSERT_TRUE(host.SetTool(0));
  ASSERT_TRUE(host.SetTool(kWeightedBrush));
  const std::vector<float> table = Tool()->FalloffTable();

  const float m = (first->x - x0) / 2 + x0;
  twBezier2D lead;
  lead.AddKey(Key(x0, first->y, x0, first->y, m, first->y));
  twBezierKey joined = *first;
  joined.in_x = m;
  joined.in_y = first->y;
  lead.AddKey(joined);
  lead.AddKey(box->profile.Keys().back());
  EXPECT_TRUE(TablesMatch(table, Tabulated(lead)));
  for (int i = 0; i < kTableSize; ++i) {
    if (std::sqrt(double(i) / (kTableSize - 1)) > 0.249)
      break;
    ASSERT_NEAR(table[i], 1.0f, 1e-5) << "entry " << i;
  }
  EXPECT_LT(table[kTableSize / 2], 1.0f);

  // A wide brush: several vertices lie in the lead-in.
  const float radius = 0.7f;
  app->SetFloatFlag(kSphereRadiusFlag, radius, false);
  ASSERT_TRUE(Frame());
  const twVec2f at = Pixel({0.05, 0.1, 1});
  twVec3d hit;
  ASSERT_TRUE(PickAt(at, hit));
  host.Click(MeshToolHost::kLeft, at.x, at.y);
  const std::vector<float> weights = Weights();
  EXPECT_GT(ExpectProfileWeights(Vertices(), weights, hit, radius, table), 10);
  int inner = 0;
  for (int v = 0; v < static_cast<int>(weights.size()); ++v)
    if (Vertices()->IsElementUsed(v) && (twVec3d(*Vertices()->GetPoint(v)) - hit).Length() < 0.24 * radius) {
      ++inner;
      EXPECT_NEAR(weights[v], kScale, 1e-6) << "vertex " << v;
    }
  EXPECT_GE(inner, 3);
}

// A curve that cannot be tabulated (fewer than two keys) keeps the table
// the tool had: at first the linear fall-off, later the last curve's.  The
// brush keeps working with it; the table is never empty.
TEST_F(WeightedBrushTest, ACurveOfOneKeyKeepsThePreviousTable)
{
  const twBezier2D original = BoxData()->profile;
  const std::vector<float> curveTable = Tool()->FalloffTable();
  twBezier2D single;
  single.AddKey(original.Keys().front());

  // A brush entered for the first time with such a curve falls off
  // linearly with the distance: the constrained-mesh brush has not been
  // entered yet.
  ASSERT_TRUE(host.SetTool(0));
  BoxData()->profile = single;
  ASSERT_TRUE(host.SetTool(0xC000A));
  std::vector<float> linear(kTableSize);
  for (int i = 0; i < kTableSize; ++i)
    linear[i] = static_cast<float>(1.0 - std::sqrt(double(i) / (kTableSize - 1)));
  EXPECT_TRUE(TablesMatch(Tool()->FalloffTable(), linear));

  ASSERT_TRUE(host.SetTool(kWeightedBrush));
  EXPECT_TRUE(TablesMatch(Tool()->FalloffTable(), curveTable));
  ASSERT_TRUE(Frame());
  const twVec2f at = Pixel({0, 0, 1});
  host.Click(MeshToolHost::kLeft, at.x, at.y);
  const std::vector<float> weights = Weights();
  EXPECT_GT(*std::max_element(weights.begin(), weights.end()), 0.5f * kScale);
  BoxData()->profile = original;
}

// P with the plane widget off pulls every weighted vertex toward the
// analytic base plane by its weight; vertices of weight 0 stay.
TEST_F(WeightedBrushTest, PFitsWeightedVerticesTowardTheBasePlane)
{
  twPlane3d base(twVec3d(0, 0, 0.3), twVec3d(1, 0, 0.3), twVec3d(0, 1, 0.3));
  Analytics()->GetPlane(kBasePlane)->SetPlane3d(base);
  base = Plane(kBasePlane);
  const twVec2f at = Pixel({0.1, 0.2, 1.0});
  host.Click(MeshToolHost::kLeft, at.x, at.y);
  ASSERT_FALSE(PlaneWidgetData()->shown);
  const std::vector<float> weights = Weights();
  const std::vector<twVec3d> before = Positions();
  host.KeyStroke(kPKey);
  const std::vector<twVec3d> after = Positions();
  int moved = 0;
  for (size_t v = 0; v < before.size(); ++v) {
    if (!Vertices()->IsElementUsed(int(v)))
      continue;
    if (weights[v] == 0.0f) {
      ASSERT_EQ(after[v], before[v]) << "vertex " << v;
      continue;
    }
    ++moved;
    const twVec3d p = before[v];
    const twVec3d onPlane = p - base.normal * (p - base.origin).Dot(base.normal);
    const twVec3d want = p + (onPlane - p) * double(weights[v]);
    EXPECT_LT((after[v] - want).Length(), 1e-5) << "vertex " << v;
  }
  EXPECT_GT(moved, 10);
}

// With the plane widget on, P fits the weighted vertices onto the widget's
// plane keeping their plane coordinates; a drag of the widget (Shift: within
// its plane) then moves them along with the plane by their weights at the
// release, and selects nothing new.
TEST_F(WeightedBrushTest, WeightedVerticesFollowADraggedPlaneWidget)
{
  twPlane3d plane(twVec3d(0, 0, 0.5), twVec3d(1, 0, 0.5), twVec3d(0, 1, 0.5));
  plane.SetHandleValue(twPlane3d::kHandleUMin, -1.5f);
  plane.SetHandleValue(twPlane3d::kHandleUMax, 1.5f);
  plane.SetHandleValue(twPlane3d::kHandleVMin, -1.5f);
  plane.SetHandleValue(twPlane3d::kHandleVMax, 1.5f);
  Analytics()->GetPlane(kWidgetPlane)->SetPlane3d(plane);
  const twVec2f at = Pixel({0.1, 0.1, 1.0});
  host.Click(MeshToolHost::kLeft, at.x, at.y);
  const std::set<int> faces = SelectedFaces();
  const std::vector<float> weights = Weights();

  host.KeyStroke(kF5);
  ASSERT_TRUE(PlaneWidgetData()->shown);
  host.KeyStroke(kPKey);
  ASSERT_TRUE(Vertices()->HasAttribute(kPlaneCoordinates));
  const std::vector<twVec3d> fitted = Positions();
  const twPlane3d start = Plane(kWidgetPlane);

  // The body of the plane, away from its axes and the profile box.
  const twVec2f grab = Pixel(start.Evaluate(0.5, -0.5));
  // Shift drags the plane within itself.
  host.Gesture(MeshToolHost::kLeft, {grab, {grab.x + 15, grab.y}, {grab.x + 30, grab.y + 10}}, MeshToolHost::kShift);
  const twPlane3d moved = Plane(kWidgetPlane);
  ASSERT_GT((moved.origin - start.origin).Length(), 1e-3) << "the drag moved the plane";
  EXPECT_EQ(SelectedFaces(), faces);

  const std::vector<twVec3d> after = Positions();
  int followed = 0;
  for (size_t v = 0; v < fitted.size(); ++v) {
    if (!Vertices()->IsElementUsed(int(v)))
      continue;
    if (weights[v] == 0.0f) {
      ASSERT_EQ(after[v], fitted[v]) << "vertex " << v;
      continue;
    }
    ++followed;
    const twVec2f uv = Vertices()->GetAttributeArrayVec2f(kPlaneCoordinates)[v];
    const twVec3d target = moved.Evaluate(uv.x, uv.y);
    const twVec3d want = fitted[v] + (target - fitted[v]) * double(weights[v]);
    EXPECT_LT((after[v] - want).Length(), 1e-4) << "vertex " << v;
  }
  EXPECT_GT(followed, 10);
}

// A widget drag the tool does not see the release of ends as the release
// would: the weighted vertices follow the plane as it stands, and the
// shared plane widget is not left dragging.  F5 pressed during the drag
// ends it and then switches the widget off; a release that follows does
// nothing more.  Suspended (Alt) or left for another tool, the brush ends
// it first too.
enum class DragEnd { F5, AltSuspends, LeaveTool };

class WidgetDragEndedEarly : public WeightedBrushTest, public ::testing::WithParamInterface<DragEnd> {};

TEST_P(WidgetDragEndedEarly, AppliesThePlaneAsTheReleaseWould)
{
  twPlane3d plane(twVec3d(0, 0, 0.5), twVec3d(1, 0, 0.5), twVec3d(0, 1, 0.5));
  plane.SetHandleValue(twPlane3d::kHandleUMin, -1.5f);
  plane.SetHandleValue(twPlane3d::kHandleUMax, 1.5f);
  plane.SetHandleValue(twPlane3d::kHandleVMin, -1.5f);
  plane.SetHandleValue(twPlane3d::kHandleVMax, 1.5f);
  Analytics()->GetPlane(kWidgetPlane)->SetPlane3d(plane);
  const twVec2f at = Pixel({0.1, 0.1, 1.0});
  host.Click(MeshToolHost::kLeft, at.x, at.y);
  const std::vector<float> weights = Weights();
  host.KeyStroke(kF5);
  ASSERT_TRUE(PlaneWidgetData()->shown);
  host.KeyStroke(kPKey);
  const std::vector<twVec3d> fitted = Positions();
  const twPlane3d start = Plane(kWidgetPlane);

  const twVec2f grab = Pixel(start.Evaluate(0.5, -0.5));
  host.Press(MeshToolHost::kLeft, grab.x, grab.y, MeshToolHost::kShift);
  host.Drag(grab.x + 15, grab.y, MeshToolHost::kShift);
  host.Drag(grab.x + 30, grab.y + 10, MeshToolHost::kShift);
  ASSERT_TRUE(PlaneWidgetData()->dragging);
  const std::vector<twVec2f> uv(Vertices()->GetAttributeArrayVec2f(kPlaneCoordinates),
                                Vertices()->GetAttributeArrayVec2f(kPlaneCoordinates) + fitted.size());
  ASSERT_EQ(Positions(), fitted) << "the vertices wait for the drag's end";

  switch (GetParam()) {
    case DragEnd::F5:
      host.KeyStroke(kF5);
      EXPECT_FALSE(PlaneWidgetData()->shown) << "F5 still switches the widget";
      break;
    case DragEnd::AltSuspends: host.Key(kAltKey, true); break;
    case DragEnd::LeaveTool: ASSERT_TRUE(host.SetTool(kSelectionTool)); break;
  }
  EXPECT_FALSE(PlaneWidgetData()->dragging) << "the drag ended";
  const twPlane3d moved = Plane(kWidgetPlane);
  ASSERT_GT((moved.origin - start.origin).Length(), 1e-3) << "the drag moved the plane";
  const std::vector<twVec3d> after = Positions();
  int followed = 0;
  for (size_t v = 0; v < fitted.size(); ++v) {
    if (!Vertices()->IsElementUsed(int(v)) || weights[v] == 0.0f)
      continue;
    ++followed;
    const twVec3d want = fitted[v] + (moved.Evaluate(uv[v].x, uv[v].y) - fitted[v]) * double(weights[v]);
    EXPECT_LT((after[v] - want).Length(), 1e-4) << "vertex " << v;
  }
  EXPECT_GT(followed, 10);

  if (GetParam() == DragEnd::AltSuspends)
    host.Key(kAltKey, false);
  host.Drag(grab.x + 60, grab.y + 20, MeshToolHost::kShift);
  host.Release(MeshToolHost::kLeft, grab.x + 60, grab.y + 20, MeshToolHost::kShift);
  EXPECT_EQ(Positions(), after) << "the release that follows does nothing more";
  EXPECT_LT((Plane(kWidgetPlane).origin - moved.origin).Length(), 1e-9) << "nor does the drag";
}

std::string DragEndName(const ::testing::TestParamInfo<DragEnd>& info)
{
  static const char* const names[] = {"F5", "AltSuspends", "LeaveTool"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, WidgetDragEndedEarly,
                         ::testing::Values(DragEnd::F5, DragEnd::AltSuspends, DragEnd::LeaveTool), DragEndName);

// The weighted brush on constrained meshes (0xC000A) weights and selects
// the faces of constrained meshes: P pulls those vertices toward the base
// plane by their weights, as the brush on plain meshes does with its own.
TEST_F(WeightedBrushTest, PMovesTheConstrainedMeshesOfTheConstrainedBrush)
{
  const int grid = host.Import("grid", MeshFixtures::Grid({-1.0f, -1.0f, 0.0f}, 0.25f, 8, 8));
  const int reference = host.Import("reference", MeshFixtures::Grid({-1.2f, -1.2f, -0.1f}, 0.25f, 10, 10));
  ASSERT_GE(grid, 0);
  ASSERT_GE(reference, 0);
  const int constrained = host.BuildConstrainedMesh(grid, reference);
  ASSERT_GE(constrained, 0);
  ASSERT_TRUE(host.SetTool(kConstrainedWeightedBrush));
  twPlane3d base(twVec3d(0, 0, 0.3), twVec3d(1, 0, 0.3), twVec3d(0, 1, 0.3));
  Analytics()->GetPlane(kBasePlane)->SetPlane3d(base);
  base = Plane(kBasePlane);

  // Every constrained face selected (A), weights 0, 0.5 and 1 by turns.
  host.KeyStroke(kAKey);
  twPointSet* vertices = app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(constrained)->GetPointSetSlot(0);
  ASSERT_TRUE(vertices->HasAttribute(kWeights));
  std::vector<float> weights;
  std::vector<twVec3d> before;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const float w = 0.5f * float(v % 3);
    weights.push_back(w);
    vertices->SetValueFloat(kWeights, v, w);
    before.push_back(twVec3d(*vertices->GetPoint(v)));
  }
  const std::vector<twVec3d> sphereBefore = Positions();

  host.KeyStroke(kPKey);
  int moved = 0;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    if (!vertices->IsElementUsed(v))
      continue;
    const twVec3d p = before[v];
    const twVec3d after(*vertices->GetPoint(v));
    const twVec3d onPlane = p - base.normal * (p - base.origin).Dot(base.normal);
    const twVec3d want = p + (onPlane - p) * double(weights[v]);
    EXPECT_LT((after - want).Length(), 1e-5) << "vertex " << v;
    moved += weights[v] > 0.0f;
  }
  EXPECT_GT(moved, 10);
  EXPECT_EQ(Positions(), sphereBefore) << "the plain sphere is no mesh of the brush";
}

}  // namespace weighted_brush
