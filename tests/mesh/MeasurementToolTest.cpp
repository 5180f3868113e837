// The measurement tool (0x8002) through the kernel's input path on a flat
// grid seen from the front: a click fixes the surface point under the
// cursor, a move reports the distance to the point under it with the three
// axis components, the rubber line shows while measuring and leaves the
// picture as it was once taken away.  The points come from the oracle's
// ray hits, never from the pick task.

#include "MeshToolHost.h"
#include "twApi.h"
#include "twApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kAltKey = 0x12;
// Positions are floats in the messages; the grid spans a few units.
constexpr double kTolerance = 1e-4;

class MeasurementToolTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    ASSERT_GE(host.Import("grid", MeshFixtures::Grid({-2.0f, -2.0f, 0.0f}, 0.25f, 16, 16)), 0);
    ASSERT_TRUE(host.SetTool(MeshToolHost::kMeasurementTool));
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    const MeshOracle oracle = host.Oracle();
    centre = oracle.Window({0, 0, 0});
    a = centre + twVec2d(-60, 40);
    b = centre + twVec2d(70, -30);
    background = {5, 5};
    hitA = oracle.Hit(a);
    hitB = oracle.Hit(b);
    ASSERT_TRUE(hitA && hitB);
    ASSERT_FALSE(oracle.Hit(background));
    host.Drain();
  }

  static void ExpectPoint(const twMsg& msg, const twVec3d& p)
  {
    EXPECT_NEAR(msg.GetFloat(0), p.x, kTolerance);
    EXPECT_NEAR(msg.GetFloat(1), p.y, kTolerance);
    EXPECT_NEAR(msg.GetFloat(2), p.z, kTolerance);
  }

  static void ExpectDistance(const twMsg& msg, const twVec3d& from, const twVec3d& to)
  {
    const twVec3d d = to - from;
    EXPECT_NEAR(msg.GetFloat(0), d.Length(), kTolerance);
    EXPECT_NEAR(msg.GetFloat(1), std::fabs(d.x), kTolerance);
    EXPECT_NEAR(msg.GetFloat(2), std::fabs(d.y), kTolerance);
    EXPECT_NEAR(msg.GetFloat(3), std::fabs(d.z), kTolerance);
  }

  void MoveTo(const twVec2d& p) { host.Move(float(p.x), float(p.y)); }
  void Click(int button, const twVec2d& p) { host.Click(button, float(p.x), float(p.y)); }

  MeshToolHost host;
  twVec2d centre, a, b, background;
  std::optional<twVec3d> hitA, hitB;
};

TEST_F(MeasurementToolTest, AMoveAfterAClickReportsTheDistanceBetweenTheSurfacePoints)
{
  // Before any click only the coordinates under the cursor are shown.
  MoveTo(b);
  std::vector<twMsg> msgs = host.Drain();
  ASSERT_EQ(MeshToolHost::Of(msgs, 0, 15).size(), 1u);
  ExpectPoint(MeshToolHost::Of(msgs, 0, 15)[0], *hitB);
  EXPECT_TRUE(MeshToolHost::Of(msgs, 0, 27).empty());

  Click(MeshToolHost::kLeft, a);
  msgs = host.Drain();
  ASSERT_FALSE(MeshToolHost::Of(msgs, 0, 15).empty());
  ExpectPoint(MeshToolHost::Of(msgs, 0, 15).back(), *hitA);

  MoveTo(b);
  msgs = host.Drain();
  ASSERT_EQ(MeshToolHost::Of(msgs, 0, 15).size(), 1u);
  ExpectPoint(MeshToolHost::Of(msgs, 0, 15)[0], *hitB);
  const std::vector<twMsg> distances = MeshToolHost::Of(msgs, 0, 27);
  ASSERT_EQ(distances.size(), 1u);
  ExpectDistance(distances[0], *hitA, *hitB);

  // On the fixed point itself the distance is nothing.
  MoveTo(a);
  const std::vector<twMsg> zero = MeshToolHost::Of(host.Drain(), 0, 27);
  ASSERT_EQ(zero.size(), 1u);
  ExpectDistance(zero[0], *hitA, *hitA);
}

TEST_F(MeasurementToolTest, AClickOnTheBackgroundKeepsTheFixedPoint)
{
  Click(MeshToolHost::kLeft, a);
  host.Drain();
  Click(MeshToolHost::kLeft, background);
  std::vector<twMsg> msgs = host.Drain();
  ASSERT_EQ(MeshToolHost::Of(msgs, 0, 15).size(), 1u);
  ExpectPoint(MeshToolHost::Of(msgs, 0, 15)[0], *hitA);

  // A move over the background finds no point and says nothing.
  MoveTo(background);
  EXPECT_TRUE(host.Drain().empty());

  MoveTo(b);
  const std::vector<twMsg> distances = MeshToolHost::Of(host.Drain(), 0, 27);
  ASSERT_EQ(distances.size(), 1u);
  ExpectDistance(distances[0], *hitA, *hitB);
}

TEST_F(MeasurementToolTest, TheMiddleButtonForgetsThePoint)
{
  Click(MeshToolHost::kLeft, a);
  Click(MeshToolHost::kMiddle, b);
  std::vector<twMsg> msgs = host.Drain();
  // The notice {1, 0} carries no value: its code is the whole message.
  EXPECT_EQ(MeshToolHost::Of(msgs, 1, 0).size(), 1u);

  MoveTo(b);
  msgs = host.Drain();
  EXPECT_EQ(MeshToolHost::Of(msgs, 0, 15).size(), 1u);
  EXPECT_TRUE(MeshToolHost::Of(msgs, 0, 27).empty());
  // Nor does a click on the background bring it back.
  Click(MeshToolHost::kLeft, background);
  EXPECT_TRUE(MeshToolHost::Of(host.Drain(), 0, 15).empty());
}

// Other tools switch display flags on the function keys and act on
// letters; measuring keeps the picture and the display flags as they are
// and goes on measuring from the same point.
TEST_F(MeasurementToolTest, KeysAndCommandsDoNothing)
{
  // Wire frame, smooth shading, texture switch, pick check and the meshes
  // shown, each switched by one of the keys below in other tools.
  const std::vector<int> flags = {0x10108, 0x10107, 0x10113, 0x1220F, 0x10105, 0x10110, 0x10106, 0x1010D};
  std::vector<int> before;
  for (int flag : flags)
    before.push_back(twApi_GetBooleanFlag(flag));
  ASSERT_TRUE(host.Redraw());
  Click(MeshToolHost::kLeft, a);
  const std::vector<unsigned char> shown = host.Pixels();
  host.Drain();

  constexpr int kF2 = 0x71, kF3 = 0x72, kF4 = 0x73, kF9 = 0x78;
  for (const int modifiers : {MeshToolHost::kNone, MeshToolHost::kShift, MeshToolHost::kCtrl})
    for (int key : {kF2, kF3, kF4, kF9, int('A'), int('H'), int('X'), MeshToolHost::kDeleteKey, MeshToolHost::kUpKey})
      host.KeyStroke(key, modifiers);
  for (size_t i = 0; i < flags.size(); ++i)
    EXPECT_EQ(twApi_GetBooleanFlag(flags[i]), before[i]) << std::hex << flags[i];
  EXPECT_EQ(MeshToolHost::Differences(shown, host.Pixels()), 0) << "nothing drawn";
  EXPECT_EQ(host.Oracle().MeshIndices().size(), 1u);
  host.Drain();

  MoveTo(b);
  const std::vector<twMsg> distances = MeshToolHost::Of(host.Drain(), 0, 27);
  ASSERT_EQ(distances.size(), 1u);
  ExpectDistance(distances[0], *hitA, *hitB);
}

TEST_F(MeasurementToolTest, TheLineShowsWhileMeasuringAndLeavesNoTrace)
{
  ASSERT_TRUE(host.Redraw());
  const std::vector<unsigned char> clean = host.Pixels();
  Click(MeshToolHost::kLeft, a);
  MoveTo(b);
  const std::vector<unsigned char> measuring = host.Pixels();
  EXPECT_GT(MeshToolHost::Differences(clean, measuring), 50);

  // The line follows the cursor: the old one goes with the move.
  MoveTo(centre);
  MoveTo(b);
  EXPECT_EQ(MeshToolHost::Differences(measuring, host.Pixels()), 0);

  // A frame in between takes the line with it: the next move draws it
  // anew instead of inverting it back out of the new picture.
  ASSERT_TRUE(host.Redraw());
  EXPECT_EQ(MeshToolHost::Differences(clean, host.Pixels()), 0);
  MoveTo(b);
  EXPECT_EQ(MeshToolHost::Differences(measuring, host.Pixels()), 0);

  Click(MeshToolHost::kMiddle, b);
  EXPECT_EQ(MeshToolHost::Differences(clean, host.Pixels()), 0);
}

TEST_F(MeasurementToolTest, ALineShownAgainAfterATemporaryToolCanStillBeTakenAway)
{
  ASSERT_TRUE(host.Redraw());
  const std::vector<unsigned char> clean = host.Pixels();
  Click(MeshToolHost::kLeft, a);
  MoveTo(b);
  const std::vector<unsigned char> measuring = host.Pixels();

  // Alt pushes the navigation tool over this one and its release brings
  // this one back: the line is shown again after.
  host.Key(kAltKey, true);
  host.Key(kAltKey, false);
  EXPECT_EQ(MeshToolHost::Differences(measuring, host.Pixels()), 0);

  // The line shown by the return is the one the middle button takes away.
  Click(MeshToolHost::kMiddle, b);
  EXPECT_EQ(MeshToolHost::Differences(clean, host.Pixels()), 0);
}

}  // namespace
