// The widget tools in a texture-coordinate layout (0x3088-0x308A on the
// first UV set, as the desktop program drives them): the layout is shown
// while the tool is current, an edit moves coordinates and never
// positions, the widget keeps only the handles of the layout's plane, and
// leaving gives back the display flags, the handles and the rotate task's
// frame switch.
//
// The mesh: a 10 x 10 grid at z = 1 over [2, 4]^2 whose first UV set maps
// it onto [0, 1]^2 (u, v = (x - 2) / 2, (y - 2) / 2), shown flat in z = 0.

#include "MeshToolHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twShaderDataBasicGrid.h"
#include "twSurfaceMgr.h"
#include "twTaskDataRotateMesh.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Named: the tests of this program share unity batches.
namespace uv_domain_manipulator_test {

constexpr int kUVTranslate = 0x3088;
constexpr int kUVRotate = 0x3089;
constexpr int kUVScale = 0x308A;
constexpr int kFlagFrameKey = 0x20081;
constexpr int kFlagFlat = 0x10100;
constexpr int kFlagCurveSnap = 0x10123;
constexpr int kUVs = 352;
constexpr int kCorners = 40;
constexpr int kViewLayout = 72;

class UVDomainManipulatorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    index = host.Import("grid", MeshFixtures::Grid({2, 2, 1}, 0.2f, 10, 10));
    ASSERT_GE(index, 0);
    mesh = app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(index);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twPointMgr* points = app->GetDataBaseMgr()->GetPointMgr();
    const int setIndex = points->GetNewObjectIndex();
    uvs = points->CreatePointSet(twPointSetRequest{setIndex, 0x12000000, nullptr, nullptr});
    ASSERT_NE(uvs, nullptr);
    const int n = vertices->GetNumElements();
    uvs->SetNumElements(static_cast<uint32_t>(n));
    uvs->CreateAttribute(kUVs);
    for (int v = 0; v < n; ++v) {
      const twVec3f& p = *vertices->GetPoint(v);
      uvs->SetValueVec2f(kUVs, v, twVec2f((p.x - 2.0f) / 2.0f, (p.y - 2.0f) / 2.0f));
    }
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(kCorners);
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* c = faces->GetFaceVertices(f);
      faces->SetValueLong3(kCorners, f, twLong3{{c[0], c[1], c[2]}});
    }
    mesh->SetExtraPointSetA(setIndex);
    positions = Positions();
    layout = Layout();
  }

  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> out;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      out.push_back(*vertices->GetPoint(v));
    return out;
  }
  std::vector<twVec2f> Layout()
  {
    std::vector<twVec2f> out;
    for (int v = 0; v < uvs->GetNumElements(); ++v)
      out.push_back(*uvs->GetValueVec2f(kUVs, v));
    return out;
  }

  // The grid selected, the tool entered, the layout framed in the front
  // view.
  void Enter(int tool)
  {
    app->GetDataBaseMgr()->GetSurfaceMgr()->SelectObject(index, false);
    ASSERT_TRUE(host.SetTool(tool));
    ASSERT_EQ(app->GetLongFlag(kFlagFrameKey), 5);
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twWidget* Widget(int id) { return app->GetToolMgr()->GetWidget(id); }
  int LayoutMessages(int value, const std::vector<twMsg>& messages)
  {
    int n = 0;
    for (const twMsg& m : MeshToolHost::Of(messages, twMsg::kNotice, kViewLayout))
      n += m.GetInt(0) == value;
    return n;
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int index = -1;
  twTriMesh* mesh = nullptr;
  twPointSet* uvs = nullptr;
  std::vector<twVec3f> positions;
  std::vector<twVec2f> layout;
  std::unique_ptr<MeshOracle> oracle;
};

// A drag of the u handle moves the layout by what the cursor moved, once
// the edit is finished at the exit; the positions and the layout's own
// transform are as before; the layout, the flags and the z handle come back.
TEST_F(UVDomainManipulatorTest, TranslateMovesTheLayoutNotThePositionsAndGivesEverythingBack)
{
  app->SetBooleanFlag(kFlagFlat, true, true);
  app->SetBooleanFlag(kFlagCurveSnap, true, true);
  host.Drain();
  Enter(kUVTranslate);
  std::vector<twMsg> messages = host.Drain();
  EXPECT_EQ(LayoutMessages(4, messages), 1);
  EXPECT_FALSE(app->GetBooleanFlag(kFlagFlat));
  EXPECT_FALSE(app->GetBooleanFlag(kFlagCurveSnap));
  twWidget* widget = Widget(0);
  ASSERT_TRUE(widget->GetWidgetData()->shown);
  EXPECT_FALSE(widget->IsPartEnabled(4)) << "no handle out of the layout's plane";
  twVec3d centre;
  widget->GetPosition(&centre);
  EXPECT_NEAR(centre.x, 0.5, 1e-6);
  EXPECT_NEAR(centre.y, 0.5, 1e-6);
  EXPECT_NEAR(centre.z, 0.0, 1e-6);
  // The grid of the layout is drawn in its second style.
  bool gridFound = false;
  for (twShaderData* record : *app->GetDisplayMgr()->GetPassList(app->GetDisplayMgr()->GetRedrawMode()))
    if (record->shaderId == 11) {
      gridFound = true;
      EXPECT_EQ(static_cast<twShaderDataBasicGrid*>(record)->gridStyle, 1);
    }
  EXPECT_TRUE(gridFound);

  const twVec2d o = oracle->Window(centre);
  const double unit = 1.0 / (oracle->Window({1, 0, 0}).x - oracle->Window({0, 0, 0}).x);
  host.Gesture(MeshToolHost::kLeft, {{float(o.x + 40), float(o.y)}, {float(o.x + 55), float(o.y)},
                                     {float(o.x + 70), float(o.y)}});
  twXformf moving;
  mesh->GetTransform(moving.m, 5);
  EXPECT_NEAR(moving.m[12], 30 * unit, 1e-6);
  EXPECT_EQ(Layout(), layout) << "shown moved, not yet written";

  ASSERT_TRUE(host.SetTool(0));
  const std::vector<twVec2f> moved = Layout();
  ASSERT_EQ(moved.size(), layout.size());
  for (size_t v = 0; v < moved.size(); ++v) {
    EXPECT_NEAR(moved[v].x, layout[v].x + 30 * unit, 1e-5) << v;
    EXPECT_NEAR(moved[v].y, layout[v].y, 1e-6) << v;
  }
  EXPECT_EQ(Positions(), positions);
  twXformf left;
  mesh->GetTransform(left.m, 5);
  EXPECT_TRUE(left.IsIdentity());
  messages = host.Drain();
  EXPECT_EQ(LayoutMessages(1, messages), 1);
  EXPECT_EQ(app->GetLongFlag(kFlagFrameKey), 0);
  EXPECT_TRUE(app->GetBooleanFlag(kFlagFlat));
  EXPECT_TRUE(app->GetBooleanFlag(kFlagCurveSnap));
  EXPECT_TRUE(widget->IsPartEnabled(4));
}

// The rotate tool keeps only its z ring while current and turns the rotate
// task's frame switch off, giving it back as it found it; the scale tool
// keeps its handles in the plane.
TEST_F(UVDomainManipulatorTest, EachToolKeepsTheHandlesOfThePlaneAndGivesBackWhatItChanged)
{
  auto* options = dynamic_cast<twTaskDataRotateMesh*>(twApi_GetDefaultTaskData(twTaskDataRotateMesh::kTaskId));
  ASSERT_NE(options, nullptr);
  for (const uint8_t switchAtEntry : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(switchAtEntry));
    options->rotateFrame = switchAtEntry;
    Enter(kUVRotate);
    twWidget* rings = Widget(1);
    for (int part = 0; part <= 3; ++part)
      EXPECT_FALSE(rings->IsPartEnabled(part)) << part;
    EXPECT_TRUE(rings->IsPartEnabled(4));
    EXPECT_EQ(options->rotateFrame, 0);
    ASSERT_TRUE(host.SetTool(0));
    for (int part = 0; part <= 4; ++part)
      EXPECT_TRUE(rings->IsPartEnabled(part)) << part;
    EXPECT_EQ(options->rotateFrame, switchAtEntry);
  }
  Enter(kUVScale);
  EXPECT_FALSE(Widget(2)->IsPartEnabled(4));
  EXPECT_TRUE(Widget(2)->IsPartEnabled(2));
  ASSERT_TRUE(host.SetTool(0));
  EXPECT_TRUE(Widget(2)->IsPartEnabled(4));
}

// The cameras frame the layout when the tool changes what is shown, not
// when the layout is shown already; leaving always asks them.
TEST_F(UVDomainManipulatorTest, EnteringOnTheLayoutAlreadyShownAsksNoFraming)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  const auto fitAsked = [&] { return display->GetCamera(0)->IsFitRequested(); };
  ASSERT_TRUE(host.Frame());
  ASSERT_FALSE(fitAsked());
  ASSERT_TRUE(host.SetTool(kUVTranslate));
  EXPECT_TRUE(fitAsked()) << "from the scene to the layout";
  ASSERT_TRUE(host.SetTool(0));
  ASSERT_TRUE(host.Frame());

  app->SetLongFlag(kFlagFrameKey, 5, true);
  ASSERT_TRUE(host.Frame());
  ASSERT_FALSE(fitAsked());
  ASSERT_TRUE(host.SetTool(kUVTranslate));
  EXPECT_FALSE(fitAsked()) << "the layout was shown already";
  ASSERT_TRUE(host.SetTool(0));
  EXPECT_TRUE(fitAsked());
  EXPECT_EQ(app->GetLongFlag(kFlagFrameKey), 5) << "given back as it was found";
}

}  // namespace uv_domain_manipulator_test
