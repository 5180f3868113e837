// The rotate (0x301F) and scale (0x3020) tools through the kernel's input
// path: a turn is applied once by its whole amount whatever the widget
// reported on the way (a step back on the grab pixel, a trackball left and
// entered again), the frame turns by the same total, the rotate record's
// options, and a scale along the widget's turned axes that skips a step of
// factor 0 and is undone with the positions and normals.  Expected
// positions are the original ones under the expected matrix, in doubles
// (ManipulatorScene.h).

#include "ManipulatorScene.h"
#include "twTaskDataRotateMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace rotate_scale_tool_test {

constexpr int kRotationWidget = 1;
constexpr int kScaleWidget = 2;
const double kPi = std::acos(-1.0);

class ManipulatorToolFixture : public ::testing::Test {
protected:
  void Enter(int tool)
  {
    ASSERT_TRUE(scene.SetUp(tool));
    ASSERT_TRUE(scene.host.SetTool(0));
    scene.Select(scene.sphere);
    ASSERT_TRUE(scene.host.SetTool(tool));
    ASSERT_TRUE(scene.Frame());
  }

  twTaskDataRotateMesh* RotateOptions()
  {
    return dynamic_cast<twTaskDataRotateMesh*>(twApi_GetDefaultTaskData(twTaskDataRotateMesh::kTaskId));
  }

  ManipulatorScene scene;
};

using RotateToolTest = ManipulatorToolFixture;

// The z ring (60 pixels) from 45 degrees to 135, passing back over the
// grab pixel on the way: that step turns nothing, and the turn after it is
// not applied twice.
TEST_F(RotateToolTest, AZRingTurnBackOverTheGrabPixelTurnsByTheTotalOnce)
{
  Enter(ManipulatorScene::kRotateTool);
  ASSERT_TRUE(scene.Shown(kRotationWidget));
  const twVec2d o = scene.WidgetWindow(kRotationWidget);
  const twVec3d centre = scene.WidgetPosition(kRotationWidget);
  std::vector<twVec2d> path;
  for (const double degrees : {45.0, 60.0, 75.0, 45.0, 70.0, 100.0, 135.0})
    path.push_back(ManipulatorScene::OnCircle(o, 60, degrees));
  scene.Drag(path);

  const twMat4d turn = ManipulatorScene::TurnAbout(centre, {0, 0, 1}, kPi / 2);
  EXPECT_TRUE(scene.Near(scene.Transform(scene.sphere), turn, 1e-5));
  EXPECT_TRUE(scene.Near(scene.FrameMatrix(scene.sphere), ManipulatorScene::TurnAbout({0, 0, 0}, {0, 0, 1}, kPi / 2),
                         1e-5))
      << "the frame turned by the total, from where it was at the grab";
  scene.host.Click(MeshToolHost::kMiddle, 5, 5);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, turn));
}

// A trackball drag whose steps turn about changing axes, leaving the ball
// (a step that turns nothing) and entering it again: the meshes and the
// frame end turned from the grab point's direction to the last point's.
TEST_F(RotateToolTest, ATrackballDragOffTheBallAndBackTurnsFromTheGrabToTheEnd)
{
  Enter(ManipulatorScene::kRotateTool);
  const twVec2d o = scene.WidgetWindow(kRotationWidget);
  const twVec3d centre = scene.WidgetPosition(kRotationWidget);
  const std::vector<twVec2d> path = {
      {o.x + 20, o.y + 10}, {o.x + 32, o.y - 18}, {o.x + 70, o.y}, {o.x - 15, o.y - 25}, {o.x - 22, o.y + 12}};
  // Where the pixels meet the ball (60 pixels in radius), on the viewer's
  // side.
  const double radius = 60 * scene.Unit();
  const auto onBall = [&](const twVec2d& pixel) {
    const twVec3d p = scene.OnPlane(pixel, centre.z);
    const double d2 = (p - centre).Dot(p - centre);
    EXPECT_LT(d2, radius * radius);
    return twVec3d(p.x, p.y, centre.z + std::sqrt(radius * radius - d2));
  };
  scene.Drag(path);
  const twMat4d total =
      ManipulatorScene::TurnBetween(centre, onBall(path.front()) - centre, onBall(path.back()) - centre);
  EXPECT_TRUE(scene.Near(scene.Transform(scene.sphere), total, 1e-5));
  twMat4d frame = total;
  frame(0, 3) = frame(1, 3) = frame(2, 3) = 0;
  EXPECT_TRUE(scene.Near(scene.FrameMatrix(scene.sphere), frame, 1e-5));
  scene.host.Click(MeshToolHost::kMiddle, 5, 5);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, total));
}

// The rotate record's options: the meshes follow (rotateGeometry), the
// frame turns (rotateFrame), the widget sits at the origin (pivotSource 1).
TEST_F(RotateToolTest, TheRecordsOptionsChooseWhatTurnsAndAboutWhere)
{
  ASSERT_TRUE(scene.SetUp(ManipulatorScene::kRotateTool));
  twTaskDataRotateMesh* options = RotateOptions();
  ASSERT_NE(options, nullptr);
  const struct {
    const char* name;
    bool geometry, frame, aboutOrigin;
  } rows[] = {{"only the widget turns", false, true, false},
              {"the frame stays", true, false, false},
              {"about the origin", true, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    options->rotateGeometry = row.geometry;
    options->rotateFrame = row.frame;
    options->pivotSource = row.aboutOrigin ? 1 : 0;
    ASSERT_TRUE(scene.host.SetTool(0));
    scene.Select(scene.sphere);
    ASSERT_TRUE(scene.host.SetTool(ManipulatorScene::kRotateTool));
    const twVec3d centre = scene.WidgetPosition(kRotationWidget);
    if (row.aboutOrigin) {
      EXPECT_EQ(centre, twVec3d(0, 0, 0));
    }
    const std::vector<twVec3d> before = scene.Positions(scene.sphere);
    const twXformf frameBefore = scene.FrameMatrix(scene.sphere);
    const twVec2d o = scene.WidgetWindow(kRotationWidget);
    scene.Drag({ManipulatorScene::OnCircle(o, 60, 30), ManipulatorScene::OnCircle(o, 60, 60),
                ManipulatorScene::OnCircle(o, 60, 90)});
    scene.host.Click(MeshToolHost::kMiddle, 5, 5);

    const twMat4d turn = ManipulatorScene::TurnAbout(centre, {0, 0, 1}, kPi / 3);
    EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before, row.geometry ? turn : twMat4d()));
    twMat4d frameTurn = ManipulatorScene::TurnAbout({0, 0, 0}, {0, 0, 1}, kPi / 3) * twMat4d(ToMat4f(frameBefore));
    EXPECT_TRUE(scene.Near(scene.FrameMatrix(scene.sphere), row.frame ? frameTurn : twMat4d(ToMat4f(frameBefore))));
    scene.Mesh(scene.sphere)->ResetMatrices();
  }
  options->rotateGeometry = options->rotateFrame = 1;
  options->pivotSource = 0;
}

using ScaleToolTest = ManipulatorToolFixture;

// The x handle of a widget turned with the sphere's frame, to twice its
// distance from the centre and then onto the centre itself (factor 0, no
// inverse: skipped with gaussj's message): the sphere is scaled by (2, 1,
// 1) along the turned axes; undo gives back its positions and normals.
TEST_F(ScaleToolTest, ScalingAlongTheWidgetsAxesSkipsFactorZeroAndIsUndone)
{
  ASSERT_TRUE(scene.SetUp(ManipulatorScene::kScaleTool));
  const double turn = kPi / 6;
  const twMat4d frame = ManipulatorScene::TurnAbout({0, 0, 0}, {0, 0, 1}, turn);
  const twXformf frameXf = ToXformf(twMat4f(frame));
  scene.Mesh(scene.sphere)->SetMatrix(0, frameXf.m);
  ASSERT_TRUE(scene.host.SetTool(0));
  scene.Select(scene.sphere);
  ASSERT_TRUE(scene.host.SetTool(ManipulatorScene::kScaleTool));
  ASSERT_TRUE(scene.Shown(kScaleWidget));
  twPointSet* vertices = scene.Mesh(scene.sphere)->GetPointSetSlot(0);
  std::vector<twVec3f> normals;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    normals.push_back(vertices->GetNormal(v, 0));

  const twVec2d o = scene.WidgetWindow(kScaleWidget);
  const twVec3d centre = scene.WidgetPosition(kScaleWidget);
  const twVec2d along(std::cos(turn), -std::sin(turn));  // the turned x handle, window y down
  testing::internal::CaptureStdout();
  scene.Drag({o + along * 40, o + along * 60, o + along * 80, o});
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("gaussj: Singular Matrix-"), std::string::npos) << out;
  scene.host.Click(MeshToolHost::kMiddle, 5, 5);

  const twMat4d scaled = ManipulatorScene::Translation(centre) * frame *
                         ManipulatorScene::ScaleAlongAxes({0, 0, 0}, {2, 1, 1}) * frame.Transposed() *
                         ManipulatorScene::Translation(-centre);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, scaled));
  EXPECT_TRUE(scene.Under(scene.Positions(scene.box), scene.boxAtStart, twMat4d())) << "not selected";

  ASSERT_EQ(twApi_Undo(0), 1);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, twMat4d()));
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f n = vertices->GetNormal(v, 0);
    EXPECT_NEAR((n - normals[size_t(v)]).Length(), 0.0f, 1e-6f) << v;
  }
}

}  // namespace rotate_scale_tool_test
