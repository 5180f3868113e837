// The manipulator manager (0x301D) through the kernel's input path: Tab
// steps translate -> rotate -> scale -> translate, each switch finishing
// the open edit of the tool it leaves; Shift+Tab steps back; a Tab's
// release alone switches nothing; entering again starts with translate.
// Which tool is current shows by the widget a box selection brings.

#include "ManipulatorScene.h"
#include "twTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Named: the tests of this program share unity batches.
namespace manipulator_mgr_test {

constexpr int kTabKey = 0x09;
const double kPi = std::acos(-1.0);

class ManipulatorMgrTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(scene.SetUp(ManipulatorScene::kManagerTool));
    manager = scene.app->GetToolMgr()->GetCurrentTool();
    ASSERT_NE(manager, nullptr);
  }

  // The sphere selected by a box where it is now; answers which widget
  // came (-1 for none).
  int SelectSphere()
  {
    // The frame the timer would have drawn since the switch: the box
    // selects by the pick picture it leaves.
    EXPECT_TRUE(scene.host.Redraw());
    twVec3f centre;
    scene.Mesh(scene.sphere)->GetVector(centre, 0);
    scene.BoxSelect(centre, 1.6f);
    for (const int id : {0, 1, 2})
      if (scene.Shown(id))
        return id;
    return -1;
  }

  ManipulatorScene scene;
  twTool* manager = nullptr;
};

TEST_F(ManipulatorMgrTest, TabStepsThroughTheToolsEachFinishingItsEdit)
{
  const double unit = scene.Unit();
  ASSERT_EQ(SelectSphere(), 0) << "translate first";

  // Translate: 30 pixels along x, left open.
  std::vector<twVec3d> before = scene.Positions(scene.sphere);
  twVec2d o = scene.WidgetWindow(0);
  scene.Drag({{o.x + 40, o.y}, {o.x + 55, o.y}, {o.x + 70, o.y}});
  scene.host.KeyStroke(kTabKey);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before, ManipulatorScene::Translation({30 * unit, 0, 0})));
  EXPECT_TRUE(scene.Transform(scene.sphere).IsIdentity());
  EXPECT_FALSE(scene.Shown(0));
  ASSERT_EQ(SelectSphere(), 1) << "rotate next";

  // Rotate: the z ring a sixth of a turn, left open.
  before = scene.Positions(scene.sphere);
  o = scene.WidgetWindow(1);
  const twVec3d centre = scene.WidgetPosition(1);
  const auto onRing = [&](double degrees) { return ManipulatorScene::OnCircle(o, 60, degrees); };
  scene.Drag({onRing(10), onRing(40), onRing(70)});
  scene.host.KeyStroke(kTabKey);
  EXPECT_TRUE(
      scene.Under(scene.Positions(scene.sphere), before, ManipulatorScene::TurnAbout(centre, {0, 0, 1}, kPi / 3)));
  EXPECT_TRUE(scene.Transform(scene.sphere).IsIdentity());
  ASSERT_EQ(SelectSphere(), 2) << "scale next";

  // Scale: the x handle from 40 to 60 pixels, left open.
  before = scene.Positions(scene.sphere);
  o = scene.WidgetWindow(2);
  const twVec3d scaleCentre = scene.WidgetPosition(2);
  twXformf axes;
  scene.Widget(2)->GetMatrix(axes.m);
  const twMat4d frame(ToMat4f(axes));
  const twVec3d x = TransformPointMat4d(frame, {1, 0, 0});
  const twVec2d along(x.x, -x.y);
  scene.Drag({o + along * 40, o + along * 50, o + along * 60});
  scene.host.KeyStroke(kTabKey);
  const twMat4d scaled = ManipulatorScene::Translation(scaleCentre) * frame *
                         ManipulatorScene::ScaleAlongAxes({0, 0, 0}, {1.5, 1, 1}) * frame.Transposed() *
                         ManipulatorScene::Translation(-scaleCentre);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before, scaled));
  EXPECT_TRUE(scene.Transform(scene.sphere).IsIdentity());
  ASSERT_EQ(SelectSphere(), 0) << "and translate again";

  // Shift+Tab steps back to scale (the only one with an undo backup); the
  // release of a Tab alone switches nothing.
  scene.host.KeyStroke(kTabKey, MeshToolHost::kShift);
  EXPECT_FALSE(scene.Shown(0));
  EXPECT_EQ(manager->GetBackupMode(), 9);
  scene.host.Key(kTabKey, false);
  EXPECT_EQ(manager->GetBackupMode(), 9);

  // Entered again, the manager starts with translate.
  ASSERT_TRUE(scene.host.SetTool(0));
  ASSERT_TRUE(scene.host.SetTool(ManipulatorScene::kManagerTool));
  EXPECT_EQ(manager->GetBackupMode(), -1);
  EXPECT_EQ(SelectSphere(), 0);
}

}  // namespace manipulator_mgr_test
