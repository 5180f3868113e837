// The projection tools as the desktop program drives them: the plane
// projection (0x600E), the cylinder and sphere projections (0x6018,
// 0x601E), their output-layer variants (0x600F, 0x6019, 0x601F) and the
// image-layer projection (0x600D), on a box from (0, 0, 0) to (2, 4, 10)
// in the front view.  The texture-coordinate task (0x2029) is the test
// module's spy, which notes the operation and channel word of every run;
// the per-vertex layer task (0x2033) is the test module's too, registered
// only where a test asks for it, and the image manager with images a test
// module of its own (ImageShelfMgr.h), placed where a test wants images.

#include "ImageShelfMgr.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "ScopedEnv.h"
#include "SnapCurveMgr.h"
#include "tw2DImageMgr.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twMsg.h"
#include "twPointSet.h"
#include "twSphere3d.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPVLAttribute.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace projection_tools_test {

constexpr int kPlaneProjection = 0x600E;
constexpr int kInputProjection = 0x600C;
constexpr int kInputLayerProjection = 0x600D;
constexpr int kPlaneOutput = 0x600F;
constexpr int kCylinderProjection = 0x6018;
constexpr int kCylinderOutput = 0x6019;
constexpr int kSphereProjection = 0x601E;
constexpr int kSphereOutput = 0x601F;

constexpr int kTextureTask = 0x2029;
constexpr int kLayerTask = 0x2033;
constexpr int kMeshes = 0x12000000;

constexpr int kFlagPlaneId = 0x27000;
constexpr int kFlagCylinderId = 0x27004;
constexpr int kFlagSphereId = 0x27006;
constexpr int kFlagActiveLayer = 0x27003;
constexpr int kFlagAnalyticsShown = 0x10144;
constexpr int kFlagColourSubMode = 0x20072;

constexpr int kPlaneWidget = 5;
constexpr int kSphereWidget = 12;
constexpr int kCylinderWidget = 13;

constexpr int kColours = 33;
constexpr int kLayerMasks = 8;

// The projection's factor in single precision, each product a double.
double Fit(float extent) { return static_cast<double>(0.6f * extent); }

// Placed to load after twImageMgr, whose manager it takes over.
constexpr const char* kImageShelfPlace = "Plugins/twzImageShelfTest.so";

class ProjectionScene {
public:
  explicit ProjectionScene(bool withImages = false)
      : host(true, withImages ? std::vector<std::pair<std::string, std::string>>{{TW_IMAGE_SHELF_PLUGIN,
                                                                                   kImageShelfPlace}}
                              : std::vector<std::pair<std::string, std::string>>{})
  {
  }

  const twVec3f boxLow{0.0f, 0.0f, 0.0f}, boxHigh{2.0f, 4.0f, 10.0f};

  // The box, and a sphere beside it when asked.
  bool SetUp(bool withSphere = false)
  {
    if (!host.Ready())
      return false;
    app = host.App();
    box = host.Import("box", MeshFixtures::Box(boxLow, boxHigh));
    if (box < 0)
      return false;
    if (withSphere && (sphere = host.Import("sphere", MeshFixtures::Sphere({6.0f, 2.0f, 5.0f}, 1.0f))) < 0)
      return false;
    return Frame();
  }
  bool Frame()
  {
    if (!host.SetViewType(MeshToolHost::kFrontView))
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }

  twSurfaceMgr* Meshes() { return app->GetDataBaseMgr()->GetSurfaceMgr(); }
  twPointSet* Vertices(int mesh) { return Meshes()->GetMesh(mesh)->GetPointSetSlot(0); }
  void Select(int mesh)
  {
    Meshes()->ClearSelection();
    Meshes()->SelectObject(mesh, false);
  }
  // The box selected and the tool entered with it, so that the tool fits
  // its primitive on entry.
  bool EnterWithBox(int tool)
  {
    if (!host.SetTool(0))
      return false;
    Select(box);
    host.Probe()->Clear();
    return host.SetTool(tool) && Frame();
  }

  twAnalyticSurfaceMgr* Analytic() { return app->GetDataBaseMgr()->GetAnalyticSurfaceMgr(); }
  twCylinder3d Cylinder()
  {
    twCylinder3d shape;
    if (twAnalyticCylinder* c = Analytic()->GetCylinder(app->GetLongFlag(kFlagCylinderId)))
      c->GetCylinder3d(shape);
    return shape;
  }
  twSphere3d Sphere()
  {
    twSphere3d shape;
    if (twAnalyticSphere* s = Analytic()->GetSphere(app->GetLongFlag(kFlagSphereId)))
      s->GetSphere3d(shape);
    return shape;
  }
  twTaskDataPlaneWidgetEditor* Editor()
  {
    return dynamic_cast<twTaskDataPlaneWidgetEditor*>(
        app->GetTaskMgr()->GetDefaultTaskData(twTaskDataPlaneWidgetEditor::kTaskId));
  }

  // The operation codes of the texture-coordinate runs, in order.
  std::vector<int> TextureOps()
  {
    std::vector<int> ops;
    for (const MeshToolProbe::Run& run : host.Probe()->RunsOf(kTextureTask))
      ops.push_back(run.opCode);
    return ops;
  }

  twVec2d Window(const twVec3d& p) const { return oracle->Window(p); }
  bool Shown(int widget)
  {
    twWidget* w = app->GetToolMgr()->GetWidget(widget);
    return w && w->GetWidgetData() && w->GetWidgetData()->shown;
  }
  // Grabs the patch of a plane-like frame (plane, cylinder, sphere) at a
  // point a third of the way to its u and v extents, and drags it in
  // `steps` steps of 4 pixels to the right, without releasing.
  twVec2f DragPatch(const twPlane3d& frame, int steps)
  {
    const twVec3d at = frame.origin + frame.uAxis * (frame.umax / 3) + frame.vAxis * (frame.vmax / 3);
    const twVec2d w = Window(at);
    twVec2f p{float(w.x), float(w.y)};
    host.Press(MeshToolHost::kLeft, p.x, p.y);
    for (int i = 0; i < steps; ++i) {
      p.x += 4;
      host.Drag(p.x, p.y);
    }
    return p;
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int box = -1, sphere = -1;
  std::unique_ptr<MeshOracle> oracle;
};

void ExpectAxis(const twVec3d& got, const twVec3d& want, const char* what)
{
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class ProjectionToolsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(scene.SetUp()); }
  ProjectionScene scene;
};

// --- The fit --------------------------------------------------------------------------------------

// Entering with the box selected fits the primitive of the active layer to
// the box by the projection's own table (0.6 of the extents, single
// precision) and runs the fit operation of the texture task once.
TEST_F(ProjectionToolsTest, EnteringFitsTheCylinderAndTheSphereToTheSelectionsBox)
{
  scene.Editor()->orientation = 0;
  ASSERT_TRUE(scene.EnterWithBox(kCylinderProjection));
  EXPECT_EQ(scene.app->GetLongFlag(kFlagCylinderId), 0x450000 + scene.app->GetLongFlag(kFlagActiveLayer));
  const twCylinder3d c = scene.Cylinder();
  ExpectAxis(c.origin, {1, 2, 5}, "centre");
  ExpectAxis(c.uAxis, {1, 0, 0}, "u");
  ExpectAxis(c.vAxis, {0, 1, 0}, "v");
  EXPECT_EQ(c.umax, Fit(2.0f));
  EXPECT_EQ(c.vmax, Fit(4.0f));
  EXPECT_EQ(c.wmax, Fit(10.0f));
  EXPECT_NEAR(c.umax, 1.2, 1e-6);
  EXPECT_NEAR(c.vmax, 2.4, 1e-6);
  EXPECT_NEAR(c.wmax, 6.0, 1e-6);
  EXPECT_TRUE(scene.Shown(kCylinderWidget));
  const std::vector<MeshToolProbe::Run> runs = scene.host.Probe()->RunsOf(kTextureTask);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].opCode, 7);
  EXPECT_EQ(runs[0].channel, 1);
  EXPECT_EQ(runs[0].targetKind, kMeshes);

  ASSERT_TRUE(scene.EnterWithBox(kSphereProjection));
  const twSphere3d s = scene.Sphere();
  ExpectAxis(s.origin, {1, 2, 5}, "centre");
  EXPECT_EQ(s.umax, Fit(10.0f));
  EXPECT_NEAR(s.umax, 6.0, 1e-6);
  EXPECT_EQ(s.vmax, s.umax);
  EXPECT_EQ(s.wmax, s.umax);
  EXPECT_EQ(scene.TextureOps(), std::vector<int>{6});
  EXPECT_TRUE(scene.Shown(kSphereWidget));
}

// Every orientation of the plane editor's record picks its axes and the
// extents of the radii; 'c' refits to the selection's box, not to the unit
// box the plane tool's reset passes, and runs the fit operation.
TEST_F(ProjectionToolsTest, TheResetKeyRefitsByEachOrientationsAxes)
{
  ASSERT_TRUE(scene.EnterWithBox(kCylinderProjection));
  const struct {
    int orientation;
    twVec3d u, v;
    float radiusU, radiusV, halfHeight;
  } rows[] = {
      {0, {1, 0, 0}, {0, 1, 0}, 2, 4, 10},  {1, {0, 1, 0}, {0, 0, 1}, 4, 10, 2},
      {2, {1, 0, 0}, {0, 0, -1}, 2, 10, 4}, {3, {1, 0, 0}, {0, -1, 0}, 2, 4, 10},
      {4, {0, 1, 0}, {0, 0, -1}, 4, 10, 2}, {5, {1, 0, 0}, {0, 0, 1}, 2, 10, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.orientation);
    scene.Editor()->orientation = row.orientation;
    scene.host.Probe()->Clear();
    scene.host.KeyStroke('C');
    const twCylinder3d c = scene.Cylinder();
    ExpectAxis(c.origin, {1, 2, 5}, "centre");
    ExpectAxis(c.uAxis, row.u, "u");
    ExpectAxis(c.vAxis, row.v, "v");
    EXPECT_EQ(c.umax, Fit(row.radiusU));
    EXPECT_EQ(c.vmax, Fit(row.radiusV));
    EXPECT_EQ(c.wmax, Fit(row.halfHeight));
    EXPECT_EQ(scene.TextureOps(), std::vector<int>{7});
  }
  scene.Editor()->orientation = 0;
}

// An orientation outside 0-5 keeps the shape and puts its centre at the
// widget (which stands at the primitive's centre); showing the widget
// again without a refit keeps the primitive but still runs the fit
// operation.
TEST_F(ProjectionToolsTest, OtherOrientationsAndShowingAgainKeepTheShape)
{
  scene.Editor()->orientation = 0;
  ASSERT_TRUE(scene.EnterWithBox(kCylinderProjection));
  twAnalyticCylinder* object = scene.Analytic()->GetCylinder(scene.app->GetLongFlag(kFlagCylinderId));
  ASSERT_NE(object, nullptr);
  // The user's own cylinder.
  const twCylinder3d own({3, 1, 2}, {0, 1, 0}, {0, 0, 1}, 0.5, 0.7, 1.5);
  for (const int orientation : {6, -1}) {
    SCOPED_TRACE(orientation);
    object->SetCylinder3d(own);
    scene.Editor()->orientation = orientation;
    twVec3d widgetAt;
    scene.app->GetToolMgr()->GetWidget(kCylinderWidget)->GetPosition(&widgetAt);
    scene.host.KeyStroke('C');
    const twCylinder3d c = scene.Cylinder();
    ExpectAxis(c.origin, widgetAt, "centre at the widget");
    ExpectAxis(c.uAxis, own.uAxis, "u");
    ExpectAxis(c.vAxis, own.vAxis, "v");
    EXPECT_EQ(c.umax, own.umax);
    EXPECT_EQ(c.vmax, own.vmax);
    EXPECT_EQ(c.wmax, own.wmax);
  }

  scene.Editor()->orientation = 0;
  object->SetCylinder3d(own);
  ASSERT_TRUE(scene.EnterWithBox(kCylinderProjection));
  const twCylinder3d kept = scene.Cylinder();
  ExpectAxis(kept.origin, own.origin, "kept");
  EXPECT_EQ(kept.umax, own.umax);
  EXPECT_EQ(scene.TextureOps(), std::vector<int>{7});
}

// A synchronisation without a selection fits nothing: the primitive stays.
TEST_F(ProjectionToolsTest, AnEmptySelectionLeavesThePrimitiveAlone)
{
  scene.Editor()->orientation = 0;
  ASSERT_TRUE(scene.EnterWithBox(kCylinderProjection));
  const twCylinder3d before = scene.Cylinder();
  scene.Meshes()->ClearSelection();
  scene.host.Probe()->Clear();
  scene.host.KeyStroke('C');
  const twCylinder3d after = scene.Cylinder();
  EXPECT_EQ(after.origin, before.origin);
  EXPECT_EQ(after.umax, before.umax);
  EXPECT_EQ(after.vmax, before.vmax);
  EXPECT_EQ(after.wmax, before.wmax);
  EXPECT_TRUE(scene.TextureOps().empty());
}

// The cylinder and sphere projections draw the cylinder and sphere tools'
// widget records, not the plane's.
TEST_F(ProjectionToolsTest, ThePrimitivesWidgetRecordIsInTheMainList)
{
  const struct {
    int tool;
    int shown, absent;
  } rows[] = {{kCylinderProjection, 0xA0006, 0xA0005}, {kSphereProjection, 0xA0007, 0xA0005},
              {kPlaneProjection, 0xA0005, 0xA0006}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.tool);
    ASSERT_TRUE(scene.EnterWithBox(row.tool));
    bool enabled = false, absent = true;
    for (const auto& [shader, on] : MeshToolHost::ListContents(scene.app->GetDisplayMgr()->GetRedrawMode())) {
      if (shader == row.shown)
        enabled = enabled || on;
      if (shader == row.absent)
        absent = false;
    }
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(absent);
  }
}

// --- Drags and drops ------------------------------------------------------------------------------

// Every drag step of the primitive runs the moving operation; the drop
// (middle button) runs the fit operation once, and only the cylinder's
// drop refreshes the object managers.
TEST_F(ProjectionToolsTest, DragStepsProjectAndTheDropFinishes)
{
  const struct {
    int tool;
    int moving, fit;
    bool refreshes;
  } rows[] = {{kCylinderProjection, 10, 7, true}, {kSphereProjection, 9, 6, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tool);
    scene.Editor()->orientation = 0;
    ASSERT_TRUE(scene.EnterWithBox(row.tool));
    const twPlane3d frame = row.tool == kCylinderProjection ? twPlane3d(scene.Cylinder()) : twPlane3d(scene.Sphere());
    scene.host.Probe()->Clear();
    const twVec2f at = scene.DragPatch(frame, 5);
    scene.host.Release(MeshToolHost::kLeft, at.x, at.y);
    EXPECT_EQ(scene.TextureOps(), std::vector<int>(5, row.moving));

    scene.host.Probe()->Clear();
    const int updates = scene.host.Curves()->Updates();
    scene.host.Click(MeshToolHost::kMiddle, at.x, at.y);
    EXPECT_EQ(scene.TextureOps(), std::vector<int>{row.fit});
    EXPECT_EQ(scene.host.Curves()->Updates() > updates, row.refreshes);
  }
}

// The plane projection: the fit on entry runs operation 5, each drag step
// operation 8, the drop operation 5, all with channel word 1.
TEST_F(ProjectionToolsTest, ThePlaneProjectionsDragAndDrop)
{
  scene.Editor()->orientation = 0;
  ASSERT_TRUE(scene.EnterWithBox(kPlaneProjection));
  EXPECT_EQ(scene.app->GetLongFlag(kFlagPlaneId), 0x160000 + scene.app->GetLongFlag(kFlagActiveLayer));
  EXPECT_EQ(scene.TextureOps(), std::vector<int>{5});
  ASSERT_TRUE(scene.Shown(kPlaneWidget));
  twPlane3d plane;
  scene.Analytic()->GetPlane(scene.app->GetLongFlag(kFlagPlaneId))->GetPlane(plane);

  scene.host.Probe()->Clear();
  const twVec2f at = scene.DragPatch(plane, 4);
  scene.host.Release(MeshToolHost::kLeft, at.x, at.y);
  scene.host.Click(MeshToolHost::kMiddle, at.x, at.y);
  EXPECT_EQ(scene.TextureOps(), (std::vector<int>{8, 8, 8, 8, 5}));
  for (const MeshToolProbe::Run& run : scene.host.Probe()->RunsOf(kTextureTask))
    EXPECT_EQ(run.channel, 1);
}

// --- The output-layer variants --------------------------------------------------------------------

// Leaving an output-layer variant gives back the colours of before its
// Enter, bool flag 0x10144 as it was and the plain colour source.
TEST_F(ProjectionToolsTest, LeavingAnOutputLayerVariantPutsBackWhatItChanged)
{
  twPointSet* vertices = scene.Vertices(scene.box);
  ASSERT_TRUE(vertices->CreateAttribute(kColours));
  const int count = vertices->GetNumElements();
  std::vector<uint32_t> colours(count);
  for (int v = 0; v < count; ++v) {
    TData32 c;
    c.word = 0xFF000000u | uint32_t(v * 0x010203);
    vertices->SetColour(v, &c);
    colours[v] = c.word;
  }
  for (const int tool : {kPlaneOutput, kCylinderOutput, kSphereOutput})
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::hex << tool << (shown ? " shown" : " hidden"));
      ASSERT_TRUE(scene.host.SetTool(0));
      scene.app->SetBooleanFlag(kFlagAnalyticsShown, shown, true);
      ASSERT_TRUE(scene.EnterWithBox(tool));
      EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagAnalyticsShown));
      // What a projection previews in the colours.
      for (int v = 0; v < count; ++v) {
        TData32 c;
        c.word = 0xFF00FF00u;
        vertices->SetColour(v, &c);
      }
      ASSERT_TRUE(scene.host.SetTool(0));
      EXPECT_EQ(scene.app->GetBooleanFlag(kFlagAnalyticsShown), shown);
      EXPECT_EQ(scene.app->GetLongFlag(kFlagColourSubMode), 0);
      for (int v = 0; v < count; ++v)
        ASSERT_EQ(vertices->GetColour(v)->word, colours[v]) << "vertex " << v;
    }
}

// The output-layer cylinder on an empty active layer puts the selected
// mesh's unlocked vertices on the layer (vertex attribute 8, made where
// absent, other bits kept) before it fits; the unselected mesh is left
// alone.
TEST(ProjectionOutputLayer, AnEmptyLayerTakesTheSelectedMeshsUnlockedVertices)
{
  ProjectionScene scene;
  ASSERT_TRUE(scene.SetUp(true));
  constexpr int kLayer = 5;
  scene.app->SetLongFlag(kFlagActiveLayer, kLayer, true);
  twPointSet* vertices = scene.Vertices(scene.box);
  ASSERT_GE(vertices->GetNumElements(), 3);
  vertices->SetElementLocked(0, true);
  ASSERT_TRUE(scene.EnterWithBox(kCylinderOutput));

  ASSERT_TRUE(vertices->HasAttribute(kLayerMasks));
  const uint64_t bit = uint64_t{1} << kLayer;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    if (!vertices->IsElementUsed(v))
      continue;
    const uint64_t mask = static_cast<uint64_t>(vertices->GetValueInt64(kLayerMasks, v));
    EXPECT_EQ(mask, v == 0 ? 0u : bit) << "vertex " << v;
  }
  EXPECT_FALSE(scene.Vertices(scene.sphere)->HasAttribute(kLayerMasks)) << "not selected";
  ExpectAxis(scene.Cylinder().origin, {1, 2, 5}, "fitted to the vertices put on the layer");

  // A mask that exists keeps its other bits.
  ASSERT_TRUE(scene.host.SetTool(0));
  vertices->SetValueInt64(kLayerMasks, 1, int64_t{1} << 2);
  scene.app->SetLongFlag(kFlagActiveLayer, kLayer + 1, true);
  ASSERT_TRUE(scene.EnterWithBox(kCylinderOutput));
  EXPECT_EQ(static_cast<uint64_t>(vertices->GetValueInt64(kLayerMasks, 1)), (uint64_t{1} << 2) | (bit << 1));
  EXPECT_EQ(static_cast<uint64_t>(vertices->GetValueInt64(kLayerMasks, 2)), bit | (bit << 1));
}

// With a layer task registered: the output-layer fit makes its projection
// final (operation 1, value 18), a close (7) is sent as the cylinder's
// own 19, and the drop (2) of a vertex-layer projection runs nothing and
// answers false.
TEST(ProjectionOutputLayer, TheLayerRequestsCarryTheCylindersValues)
{
  ScopedEnv offer{"TW_TEST_PVL_TASK", "1"};
  ProjectionScene scene;
  ASSERT_TRUE(scene.SetUp());
  ASSERT_TRUE(scene.EnterWithBox(kCylinderOutput));
  std::vector<MeshToolProbe::Run> runs = scene.host.Probe()->RunsOf(kLayerTask);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().opCode, 1);
  EXPECT_EQ(runs.back().value, 18);
  EXPECT_EQ(runs.back().switchWord, 0);

  auto* request = dynamic_cast<twTaskDataPVLAttribute*>(scene.app->GetTaskMgr()->CreateTaskData(kLayerTask));
  ASSERT_NE(request, nullptr);
  request->AddRef();
  const struct {
    int value;
    bool runs;
    int sent;
  } rows[] = {{7, true, 19}, {2, false, -1}, {12, true, 12}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    scene.host.Probe()->Clear();
    request->value = row.value;
    EXPECT_EQ(twApi_OnTaskRequest(kLayerTask, request, 0) != 0, row.runs);
    runs = scene.host.Probe()->RunsOf(kLayerTask);
    ASSERT_EQ(runs.size(), row.runs ? 1u : 0u);
    if (row.runs) {
      EXPECT_EQ(runs[0].value, row.sent);
    }
  }
  request->Release();
}

// --- The image layers -----------------------------------------------------------------------------

// The image-layer projection reports, under the cursor, the image of the
// first UV layer that holds the whole face and whose image exists; a click
// selects it while no image is selected.
TEST(ProjectionImageLayers, HoverReportsTheFirstLayersImageAndAClickSelectsIt)
{
  ProjectionScene scene(true);
  ASSERT_TRUE(scene.SetUp());
  auto* shelf = reinterpret_cast<ImageShelfMgr* (*)()>(scene.host.ModuleSymbol(kImageShelfPlace, "ImageShelf"));
  ASSERT_NE(shelf, nullptr);
  ImageShelfMgr* images = shelf();
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(static_cast<tw2DImageMgr*>(images), scene.app->GetDataBaseMgr()->Get2DImageMgr());
  const int third = images->AddImage(L"third", L"layer three", 8, 8);
  const int fifth = images->AddImage(L"fifth", L"layer five", 8, 8);
  twPointSet* vertices = scene.Vertices(scene.box);
  const auto onLayer = [&](int layer, int image) {
    ASSERT_TRUE(vertices->CreateAttribute(352 + layer));
    ASSERT_TRUE(vertices->CreateAttribute(413 + layer));
    vertices->FillAttribute(413 + layer, 1);
    vertices->SetLayerTextureId(352 + layer, image);
  };
  const twVec2d centre = scene.Window({1, 2, 10});
  const auto reported = [&]() -> std::wstring {
    scene.host.Drain();
    scene.host.Move(float(centre.x), float(centre.y));
    const std::vector<twMsg> notices = MeshToolHost::Of(scene.host.Drain(), 1, 12);
    if (notices.size() != 1)
      return notices.empty() ? L"(none)" : L"(several)";
    return static_cast<const wchar_t*>(notices[0].GetPointer(0));
  };

  ASSERT_TRUE(scene.host.SetTool(kInputLayerProjection));
  ASSERT_TRUE(scene.Frame());
  EXPECT_EQ(reported(), L"(none)") << "no layer yet";
  onLayer(5, fifth);
  EXPECT_EQ(reported(), L"fifth");
  onLayer(3, third);
  EXPECT_EQ(reported(), L"third") << "layer 3 comes first";
  vertices->SetLayerTextureId(352 + 3, 99);
  EXPECT_EQ(reported(), L"fifth") << "layer 3's image does not exist";
  vertices->SetLayerTextureId(352 + 3, third);
  // One corner of the face under the cursor off layer 3.
  int face = -1;
  ASSERT_TRUE(scene.oracle->Hit(centre, nullptr, &face));
  const int* corners = scene.Meshes()->GetMesh(scene.box)->GetTriSet()->GetFaceVertices(face);
  vertices->SetValueUChar(413 + 3, corners[1], 0);
  EXPECT_EQ(reported(), L"fifth") << "the face is not wholly on layer 3";
  vertices->FillAttribute(413 + 3, 1);

  images->ClearSelection();
  scene.host.Click(MeshToolHost::kLeft, float(centre.x), float(centre.y));
  EXPECT_EQ(*images->GetSelectionList(), std::list<int>{third});
  vertices->SetLayerTextureId(352 + 3, fifth);
  scene.host.Click(MeshToolHost::kMiddle, float(centre.x), float(centre.y));
  scene.host.Click(MeshToolHost::kLeft, float(centre.x), float(centre.y));
  EXPECT_EQ(*images->GetSelectionList(), std::list<int>{third}) << "an image was selected already";
}

// The per-vertex projection selects every image on entry, projects (23)
// when a click selects meshes, when the plane is fitted and at every drag
// step, and makes the projection final (25) when a drag ends (the redraw
// of every view) and when the plane is dropped.
TEST(ProjectionImageLayers, TheInputProjectionSendsItsValuesToThePerVertexTask)
{
  ProjectionScene scene(true);
  ASSERT_TRUE(scene.SetUp());
  auto* shelf = reinterpret_cast<ImageShelfMgr* (*)()>(scene.host.ModuleSymbol(kImageShelfPlace, "ImageShelf"));
  ASSERT_NE(shelf, nullptr);
  ImageShelfMgr* images = shelf();
  const int first = images->AddImage(L"first", L"", 4, 4);
  const int second = images->AddImage(L"second", L"", 4, 4);
  constexpr int kPerVertexTask = 0x2032;
  const auto values = [&] {
    std::vector<int> out;
    for (const MeshToolProbe::Run& run : scene.host.Probe()->RunsOf(kPerVertexTask)) {
      EXPECT_EQ(run.opCode, 1);
      out.push_back(run.value);
    }
    scene.host.Probe()->Clear();
    return out;
  };

  ASSERT_TRUE(scene.host.SetTool(kInputProjection));
  ASSERT_TRUE(scene.Frame());
  // Selecting every image leaves the last one selected: the image
  // manager keeps one selected image at most.
  EXPECT_EQ(*images->GetSelectionList(), (std::list<int>{second}));
  EXPECT_FALSE(images->GetImage(first)->IsSelected());
  EXPECT_FALSE(scene.Shown(kPlaneWidget));
  values();

  const twVec2d centre = scene.Window({1, 2, 10});
  scene.host.Click(MeshToolHost::kLeft, float(centre.x), float(centre.y));
  ASSERT_TRUE(scene.Shown(kPlaneWidget)) << "the click selected the box";
  EXPECT_EQ(values(), (std::vector<int>{23, 23}));

  twPlane3d plane;
  scene.Analytic()->GetPlane(scene.app->GetLongFlag(kFlagPlaneId))->GetPlane(plane);
  const twVec2f at = scene.DragPatch(plane, 3);
  scene.host.Release(MeshToolHost::kLeft, at.x, at.y);
  EXPECT_EQ(values(), (std::vector<int>{23, 23, 23, 25}));
  scene.host.Click(MeshToolHost::kMiddle, at.x, at.y);
  EXPECT_EQ(values(), std::vector<int>{25});
}

// The image-layer projection with a layer task registered: a fit with an
// image selected projects it (operation 1 with the layer value), and a
// change of the tree selection (bool flag 0x10192) first makes the pending
// projection final (operation 0, value 12, switch word 1), then restarts
// the layer (operation 0, value 3); without an image selected the widget
// and the mesh selection go.
TEST(ProjectionImageLayers, ATreeSelectionChangeMakesThePendingProjectionFinal)
{
  ScopedEnv offer{"TW_TEST_PVL_TASK", "1"};
  ProjectionScene scene(true);
  ASSERT_TRUE(scene.SetUp());
  auto* shelf = reinterpret_cast<ImageShelfMgr* (*)()>(scene.host.ModuleSymbol(kImageShelfPlace, "ImageShelf"));
  ASSERT_NE(shelf, nullptr);
  ImageShelfMgr* images = shelf();
  const int image = images->AddImage(L"picture", L"", 8, 8);
  images->SelectObject(image, false);
  scene.app->SetLongFlag(0x20071, 2, true);
  ASSERT_TRUE(scene.EnterWithBox(kInputLayerProjection));
  scene.host.KeyStroke('C');
  ASSERT_TRUE(scene.Shown(kPlaneWidget));
  std::vector<MeshToolProbe::Run> runs = scene.host.Probe()->RunsOf(kLayerTask);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().opCode, 1);
  EXPECT_EQ(runs.back().value, 9) << "layer set 2 projects with the second code";
  EXPECT_EQ(runs.back().switchWord, 1);

  const struct {
    bool imageSelected;
  } rows[] = {{true}, {false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.imageSelected);
    scene.host.KeyStroke('C');
    scene.host.Probe()->Clear();
    if (!row.imageSelected)
      images->ClearSelection();
    scene.app->SetBooleanFlag(0x10192, !scene.app->GetBooleanFlag(0x10192), true);
    runs = scene.host.Probe()->RunsOf(kLayerTask);
    std::vector<std::pair<int, int>> sent;
    for (const MeshToolProbe::Run& run : runs)
      sent.emplace_back(run.opCode, run.value);
    if (row.imageSelected) {
      EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0, 12}, {0, 3}}));
      EXPECT_TRUE(scene.Shown(kPlaneWidget));
    } else {
      EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0, 3}})) << "nothing pending without an image";
      EXPECT_FALSE(scene.Shown(kPlaneWidget));
      EXPECT_TRUE(scene.Meshes()->GetSelectionList()->empty());
    }
  }
}

}  // namespace projection_tools_test
