// The one-step edits of the wheel and key editors: which index ranges they
// reach, how the modifier keys scale a step, and what each step does to a
// plane's, a sphere's and a cylinder's frame.

#include "AnalyticKernel.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twCylinder3d.h"
#include "twPlane3d.h"
#include "twSphere3d.h"
#include "twVirtualKeys.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kPlane = 0x150000;
constexpr int kSphere = 0x300002;
constexpr int kCylinder = 0x4000003;

using Slot = bool (twAnalyticSurfaceMgr::*)(int, float);
// The tests pick the steps by position: 0 to 2 move along u, v and the normal, 3 to 5 turn, and 6
// to 8 change the extents, with 8 a twin of 7.
constexpr Slot kSlots[9] = {
    &twAnalyticSurfaceMgr::EditStepAlongU,  &twAnalyticSurfaceMgr::EditStepAlongV,
    &twAnalyticSurfaceMgr::EditStepAlongNormal, &twAnalyticSurfaceMgr::EditStepTurnU,
    &twAnalyticSurfaceMgr::EditStepTurnV,   &twAnalyticSurfaceMgr::EditStepTurnNormal,
    &twAnalyticSurfaceMgr::EditStepExtentU, &twAnalyticSurfaceMgr::EditStepExtentV,
    &twAnalyticSurfaceMgr::EditStepExtentVEx,
};

// Axes of different lengths in no axis-aligned order, so that a step along
// the wrong axis or a normalised one shows.
twPlane3d StartFrame()
{
  twPlane3d p;
  p.origin = {1, 2, 3};
  p.uAxis = {0, 2, 0};
  p.vAxis = {0, 0, 3};
  p.normal = {4, 0, 0};
  p.umin = -2, p.umax = 2, p.vmin = -1, p.vmax = 1, p.wmin = -5, p.wmax = 5;
  return p;
}

struct Modifiers {
  const char* name;
  bool shift;
  bool ctrl;
  double factor;
};
// The Shift factor is 0.1 as a float widened to double; a plain 0.1 would not match in the exact
// comparisons below. With both keys held, Shift wins.
const Modifiers kModifiers[] = {
    {"none", false, false, 1.0},
    {"Shift", true, false, 0.10000000149011612},
    {"Ctrl", false, true, 10.0},
    {"Shift and Ctrl", true, true, 0.10000000149011612},
};

class AnalyticEditStepTest : public ::testing::Test {
protected:
  AnalyticKernel kernel;
  twAnalyticSurfaceMgr& api = kernel.manager;

  void Hold(const Modifiers& m)
  {
    // State 0 stands for a held key, 1 for one that is up.
    kernel.tools.modifierStates[twModifierKey::Shift] = m.shift ? 0 : 1;
    kernel.tools.modifierStates[twModifierKey::Ctrl] = m.ctrl ? 0 : 1;
  }
  void Place(int index, const twPlane3d& frame)
  {
    if (index == kPlane)
      api.GetPlane(index)->SetPlane3d(frame);
    else if (index == kSphere)
      api.GetSphere(index)->SetSphere3d(twSphere3d(frame));
    else
      api.GetCylinder(index)->SetCylinder3d(twCylinder3d(frame));
  }
  // Reduces each kind to its plane frame, so that one expected value serves all three.
  twPlane3d FrameOf(int index)
  {
    twPlane3d out;
    if (index == kPlane) {
      api.GetPlane(index)->GetPlane3d(out);
    } else if (index == kSphere) {
      twSphere3d s;
      out = api.GetSphere(index)->GetSphere3d(s);
    } else {
      twCylinder3d c;
      out = api.GetCylinder(index)->GetCylinder3d(c);
    }
    return out;
  }
  twPlane3d PlaneFrame()
  {
    twPlane3d out;
    api.GetPlane(kPlane)->GetPlane3d(out);
    return out;
  }
};

// For the turns: the cosine of 90 degrees does not come out as an exact zero in floating point.
void ExpectNear(const twVec3d& a, const twVec3d& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

// A step adds axis times amount times factor to the origin, without normalising the axis. With u =
// (0, 2, 0) and an amount of -2.5, the origin's y goes from 2 to -3, and with Ctrl to -48.
TEST_F(AnalyticEditStepTest, MovesGoAlongTheStoredAxesScaledByTheModifiers)
{
  const twPlane3d start = StartFrame();
  const float amount = -2.5f;
  for (int index : {kPlane, kSphere, kCylinder}) {
    for (int slot = 0; slot < 3; ++slot) {
      for (const Modifiers& m : kModifiers) {
        SCOPED_TRACE(testing::Message() << std::hex << index << " slot " << slot << " " << m.name);
        Place(index, start);
        Hold(m);
        EXPECT_TRUE((api.*kSlots[slot])(index, amount));
        const twVec3d& axis = slot == 0 ? start.uAxis : slot == 1 ? start.vAxis : start.normal;
        twPlane3d expected = start;
        expected.origin = start.origin + axis * (double(amount) * m.factor);
        EXPECT_TRUE(FrameOf(index) == expected);
      }
    }
  }
  // The tool base's numbering reaches the same slots.
  Hold(kModifiers[0]);
  Place(kPlane, start);
  // EditStep3 is the third slot, along the normal of length 4, so x goes from 1 to 5.
  api.EditStep3(kPlane, 1.0f);
  EXPECT_EQ(PlaneFrame().origin, twVec3d(5, 2, 3));
}

TEST_F(AnalyticEditStepTest, TurnsRotateAPlaneAboutItsAxesThroughItsOrigin)
{
  twPlane3d unit;
  unit.origin = {1, 2, 3};
  struct Row {
    const char* name;
    int slot;
    twVec3d u, v, n;
  };
  // Right-handed turns of 90 degrees: about u, the v axis goes to (0, 0, 1) and the normal to (0,
  // -1, 0), while u itself stays.
  const Row rows[] = {
      {"about u", 3, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {"about v", 4, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {"about the normal", 5, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Row& row : rows) {
    for (const Modifiers& m : {kModifiers[0], kModifiers[2]}) {
      SCOPED_TRACE(testing::Message() << row.name << " " << m.name);
      Place(kPlane, unit);
      Hold(m);
      // 90 degrees either way: Ctrl takes ten times 9.
      EXPECT_TRUE((api.*kSlots[row.slot])(kPlane, m.ctrl ? 9.0f : 90.0f));
      const twPlane3d turned = PlaneFrame();
      EXPECT_EQ(turned.origin, unit.origin);
      ExpectNear(turned.uAxis, row.u);
      ExpectNear(turned.vAxis, row.v);
      ExpectNear(turned.normal, row.n);
      EXPECT_EQ(turned.umax, unit.umax);
    }
  }
  // Spheres and cylinders keep their frame for the plane-only steps.
  Hold(kModifiers[0]);
  for (int index : {kSphere, kCylinder}) {
    for (int slot = 3; slot < 9; ++slot) {
      Place(index, StartFrame());
      // The step reports true although nothing changes: the index is within reach, but the step
      // does not apply to this kind.
      EXPECT_TRUE((api.*kSlots[slot])(index, 1.0f));
      EXPECT_TRUE(FrameOf(index) == StartFrame());
    }
  }
}

TEST_F(AnalyticEditStepTest, ExtentStepsWorkInFloatAndNeverLeaveAnExtentAtOrBelowZero)
{
  twPlane3d start = StartFrame();
  start.umax = 1.0000000001;  // not a float: the rounding shows
  start.vmax = 0.5;
  start.symmetricV = false;
  struct Row {
    const char* name;
    int slot;
    int modifiers;
    float amount;
    bool written;
    double umax, umin, vmax, vmin;
  };
  // The new extent is rounded to float, so the plain step ends at 2.0 and not 2.0000000001. The
  // symmetric u axis gets the negated maximum as its minimum, while v, not mirrored here, keeps
  // -1. The twin slot with both keys held adds 10 times 0.1 to 0.5 and gives 1.5. In the refused
  // rows umax would become -9 and vmax exactly 0, so zero is refused too.
  const Row rows[] = {
      {"umax, plain", 6, 0, 1.0f, true, 2.0, -2.0, 0.5, -1},
      {"umax, Shift", 6, 1, 1.0f, true, double(float(1.0000000001 + double(0.1f))),
       -double(float(1.0000000001 + double(0.1f))), 0.5, -1},
      {"umax, Ctrl", 6, 2, -0.05f, true, double(float(1.0000000001 - 0.5)), -double(float(1.0000000001 - 0.5)),
       0.5, -1},
      {"vmax, unmirrored", 7, 0, 2.0f, true, 1.0000000001, -2, 2.5, -1},
      {"vmax through the twin slot", 8, 3, 10.0f, true, 1.0000000001, -2, 1.5, -1},
      {"umax below zero", 6, 2, -1.0f, false, 1.0000000001, -2, 0.5, -1},
      {"vmax to zero", 7, 0, -0.5f, false, 1.0000000001, -2, 0.5, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Place(kPlane, start);
    Hold(kModifiers[row.modifiers]);
    EXPECT_EQ((api.*kSlots[row.slot])(kPlane, row.amount), row.written);
    // After a refused step, and on the axis a step does not touch, the unrounded start values must
    // still be there.
    const twPlane3d after = PlaneFrame();
    EXPECT_EQ(after.umax, row.umax);
    EXPECT_EQ(after.umin, row.umin);
    EXPECT_EQ(after.vmax, row.vmax);
    EXPECT_EQ(after.vmin, row.vmin);
    EXPECT_EQ(after.origin, start.origin);
  }
}

TEST_F(AnalyticEditStepTest, ExtentStepsKeepTheSelectedImagesAspectWhenAsked)
{
  TestImage wide(200, 100);
  kernel.images.images[7] = &wide;
  twPlane3d start = StartFrame();
  start.umax = 4, start.umin = -4, start.vmax = 2, start.vmin = -2;

  // The flag alone, or the image alone, keeps nothing.
  kernel.app.SetBooleanFlag(0x19004, true, false);
  Place(kPlane, start);
  api.EditStepExtentU(kPlane, 2.0f);
  EXPECT_EQ(PlaneFrame().vmax, 2.0);
  kernel.images.Select(7);
  kernel.app.SetBooleanFlag(0x19004, false, false);
  Place(kPlane, start);
  api.EditStepExtentU(kPlane, 2.0f);
  EXPECT_EQ(PlaneFrame().vmax, 2.0);

  // Height over width 0.5: a step of umax carries half of it to vmax, a
  // step of vmax twice it to umax.
  kernel.app.SetBooleanFlag(0x19004, true, false);
  Place(kPlane, start);
  // The step of 2 takes umax from 4 to 6 and vmax from 2 to 3; the mirrored minimum follows.
  EXPECT_TRUE(api.EditStepExtentU(kPlane, 2.0f));
  EXPECT_EQ(PlaneFrame().umax, 6.0);
  EXPECT_EQ(PlaneFrame().vmax, 3.0);
  EXPECT_EQ(PlaneFrame().vmin, -3.0);
  Place(kPlane, start);
  // The step of -1 takes vmax from 2 to 1 and umax, by twice as much, from 4 to 2.
  EXPECT_TRUE(api.EditStepExtentVEx(kPlane, -1.0f));
  EXPECT_EQ(PlaneFrame().vmax, 1.0);
  EXPECT_EQ(PlaneFrame().umax, 2.0);

  // A rectangle of another aspect would turn inside out along v: the whole
  // step is refused.
  start.vmax = 0.5, start.vmin = -0.5;
  Place(kPlane, start);
  // By itself umax could go to 2, but vmax would go from 0.5 to -0.5, so neither is written.
  EXPECT_FALSE(api.EditStepExtentU(kPlane, -2.0f));
  EXPECT_TRUE(PlaneFrame() == start);

  // An image without pixels has no aspect.
  TestImage empty(0, 100);
  kernel.images.images[7] = &empty;
  Place(kPlane, start);
  // With a width of 0 there is no ratio to keep, so the step changes vmax and leaves umax at 4.
  EXPECT_TRUE(api.EditStepExtentV(kPlane, 1.0f));
  EXPECT_EQ(PlaneFrame().umax, 4.0);
}

TEST_F(AnalyticEditStepTest, OtherIndexRangesAndOtherKindsAreLeftAlone)
{
  // The last index, 0x400003, has one digit fewer than the cylinder index 0x4000003.
  for (int index : {0x250000, 0x400000, 0x450000, 0x500000, 0x200000, 5, 0x400000 + 3}) {
    for (Slot slot : kSlots) {
      SCOPED_TRACE(testing::Message() << std::hex << index);
      EXPECT_FALSE((api.*slot)(index, 1.0f));
    }
  }
  EXPECT_EQ(kernel.manager.GetNumObjects(), 0) << "nothing was created";
  EXPECT_TRUE(kernel.Events().empty());

  // A sphere or cylinder index holding another kind: nothing happens.
  api.GetPlane(0x300001)->SetPlane3d(StartFrame());
  api.GetDisk(0x4000001);
  // Discards the events of the two creations, so that the empty list below speaks for the refused
  // steps alone.
  kernel.Events();
  EXPECT_FALSE(api.EditStepAlongU(0x300001, 1.0f));
  EXPECT_FALSE(api.EditStepAlongU(0x4000001, 1.0f));
  twPlane3d frame;
  api.GetPlane(0x300001)->GetPlane3d(frame);
  EXPECT_TRUE(frame == StartFrame());
  EXPECT_TRUE(api.IsDisk(0x4000001));
  EXPECT_TRUE(kernel.Events().empty());

  // A plane index that holds nothing yet gets its plane.
  EXPECT_TRUE(api.EditStepAlongV(0x160004, 1.0f));
  // The creation is reported before the change, and the name carries the index in decimal:
  // 0x160004 is 1441796.
  EXPECT_EQ(kernel.Events(), (std::vector<std::string>{"created 1b160004", "changed 1b160004 1003 Plane_1441796"}));
  api.GetPlane(0x160004)->GetPlane3d(frame);
  // The new plane starts at the zero origin with (0, 1, 0) as its v axis, so one step of 1 along v
  // ends here.
  EXPECT_EQ(frame.origin, twVec3d(0, 1, 0));
}

}  // namespace
