// The multi-plane widgets (widgets 8, 9 and 10 with 2, 3 and 20 plane
// widgets) on the real kernel: the current member, its emphasis, the
// forwarding of picks and drags with the record's dragging flag following
// the member, the range checks, and a drag through the input path.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "twApp.h"
#include "twMultiPlaneWidgetData.h"
#include "twMultiWidget.h"
#include "twPlaneWidgetData.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using widget_scene::kCube;
using widget_scene::kFlagPlane;

// Facing the front view: x 1..9, y 2..8 at z 5.
twPlane3d FrontFacingPatch()
{
  twPlane3d plane = twPlane3d::FromOriginAndAxes({5, 5, 5}, {1, 0, 0}, {0, 1, 0});
  // The extents are measured from the origin (5, 5, 5), so umin -4 gives x 1 and vmax 3 gives y 8.
  // They differ in u and v, so exchanging the two axes would show in the results.
  plane.umin = -4, plane.umax = 4, plane.vmin = -3, plane.vmax = 3;
  return plane;
}

// Tests act on the group and then look in three places: the group's record, the current member,
// and the plane that the long flag names.
class MultiPlaneWidgetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    app_ = host_.App();
    // The id is kept apart from the flag, so a test can point the flag at another plane and still
    // check the first one.
    planeId_ = app_->GetLongFlag(kFlagPlane);
    host_.SetPlane(planeId_, FrontFacingPatch());
    ASSERT_TRUE(host_.FrontView(kCube));
    multi_ = dynamic_cast<twMultiWidget*>(host_.Widget(8));
    ASSERT_NE(multi_, nullptr);
    record_ = dynamic_cast<twMultiPlaneWidgetData*>(multi_->GetWidgetData());
    ASSERT_NE(record_, nullptr);
  }

  twVec2d Mouse(const twVec3d& p, double dx = 0, double dy = 0) { return host_.Mouse(p, dx, dy); }
  // Takes a plain twWidget, so the press on a group goes through the same virtual interface as one
  // on a single plane widget.
  bool Begin(twWidget* widget, const twVec3d& p, double dx = 0, double dy = 0)
  {
    const twVec2d m = Mouse(p, dx, dy);
    return widget->BeginDrag(float(m.x), float(m.y));
  }
  bool DragTo(twWidget* widget, const twVec3d& p)
  {
    const twVec2d m = Mouse(p);
    return widget->Drag(float(m.x), float(m.y));
  }
  // Reads the flag of whichever member is current at the moment of the call, to be compared with
  // record_->dragging.
  bool MemberDragging() { return multi_->GetCurrentWidget()->GetWidgetData()->dragging; }

  WidgetHost host_;
  twApp* app_ = nullptr;
  int planeId_ = 0;
  twMultiWidget* multi_ = nullptr;
  twMultiPlaneWidgetData* record_ = nullptr;
};

TEST_F(MultiPlaneWidgetTest, RegisteredGroupsAndTheirMembers)
{
  // Shared by the three groups, so a member may not turn up twice within one group or in two of
  // them: 2 + 3 + 20 = 25 separate widgets.
  std::set<twWidget*> seen;
  for (auto [id, count] : {std::pair{8, 2}, std::pair{9, 3}, std::pair{10, 20}}) {
    SCOPED_TRACE(id);
    auto* multi = dynamic_cast<twMultiWidget*>(host_.Widget(id));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetID(), id);
    EXPECT_EQ(multi->GetApp(), app_);
    EXPECT_EQ(multi->GetCount(), count);
    auto* record = dynamic_cast<twMultiPlaneWidgetData*>(multi->GetWidgetData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, count);
    ASSERT_EQ(int(record->members.size()), count);
    for (int i = 0; i < count; ++i) {
      twWidget* member = multi->GetWidgetAt(i);
      ASSERT_NE(member, nullptr);
      EXPECT_EQ(record->members[i], member);
      EXPECT_TRUE(seen.insert(member).second) << "members are distinct";
      EXPECT_NE(dynamic_cast<twPlaneWidgetData*>(member->GetWidgetData()), nullptr);
      EXPECT_FALSE(member->IsPartEnabled(9)) << "plain plane widgets";
      EXPECT_EQ(member->GetApp(), app_);
      // After SetApp member 0 is current and the only one emphasised.
      EXPECT_EQ(member->IsHighlighted(), i == 0) << i;
    }
    EXPECT_EQ(multi->GetCurrentIndex(), 0);
    EXPECT_EQ(multi->GetCurrentWidget(), multi->GetWidgetAt(0));
  }
}

TEST_F(MultiPlaneWidgetTest, CurrentMemberAndRangeChecks)
{
  // Uses the group of three rather than the fixture's group of two, because index 2 has to be
  // valid here.
  auto* multi = dynamic_cast<twMultiWidget*>(host_.Widget(9));
  ASSERT_NE(multi, nullptr);
  multi->SetCurrent(2);
  EXPECT_EQ(multi->GetCurrentIndex(), 2);
  EXPECT_EQ(multi->GetCurrentWidget(), multi->GetWidgetAt(2));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(multi->GetWidgetAt(i)->IsHighlighted(), i == 2) << i;

  // Valid indices are 0 to 2, so 3 is the first one past the end. A bad index leaves the current
  // member and its emphasis as they were, while GetWidgetAt answers null.
  for (int bad : {-1, 3, 100}) {
    SCOPED_TRACE(bad);
    multi->SetCurrent(bad);
    EXPECT_EQ(multi->GetCurrentIndex(), 2);
    EXPECT_TRUE(multi->GetWidgetAt(2)->IsHighlighted());
    EXPECT_EQ(multi->GetWidgetAt(bad), nullptr);
    EXPECT_EQ(static_cast<const twMultiWidget*>(multi)->GetWidgetAt(bad), nullptr);
  }

  // The group's own answers.
  multi->SetHighlight(false);
  // The group does not pass these on: it still reports itself highlighted after
  // SetHighlight(false), and hiding it leaves the current member visible.
  EXPECT_TRUE(multi->IsHighlighted());
  multi->SetVisible(false);
  EXPECT_FALSE(multi->IsVisible());
  EXPECT_TRUE(multi->GetCurrentWidget()->IsVisible());
  // Slots and user values are not kept by the group. Repeated allocation gives 0 again, and the 7
  // set below reads back as 0.
  EXPECT_EQ(multi->AllocateSlot(), 0);
  EXPECT_EQ(multi->AllocateSlot(), 0);
  multi->SetUserValue(7);
  EXPECT_EQ(multi->GetUserValue(), 0);

  // SetApp again selects member 0.
  multi->SetApp(app_);
  EXPECT_EQ(multi->GetCurrentIndex(), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(multi->GetWidgetAt(i)->IsHighlighted(), i == 0) << i;
}

TEST_F(MultiPlaneWidgetTest, DraggingFlagMirrorsTheCurrentMember)
{
  multi_->SetCurrent(1);
  twWidget* member = multi_->GetCurrentWidget();
  twWidget* other = multi_->GetWidgetAt(0);
  // With this flag off the corner is free to change the extents by unequal proportions: 0.5 on
  // both 4 and 3 would not keep their ratio.
  app_->SetBooleanFlag(0x19004, false, false);
  multi_->SetMode(1);
  EXPECT_EQ(member->GetMode(), 1);
  // The mode goes to the member that is current when it is set; member 0 keeps mode 0.
  EXPECT_EQ(other->GetMode(), 0);

  struct Row {
    const char* name;
    twVec3d point;
    double dx;
    bool grabbed;
    int part, subPart;
    bool widgetDragging;
  };
  // The rows run in order on one plane that is not reset. The corner row takes umax from 4 to 4.5,
  // and the body row then moves the resized plane. The last point, at x -0.5, lies to the left of
  // it, so nothing is grabbed.
  const Row rows[] = {
      {"corner", {9, 2, 5}, 0, true, 8, 2, true},
      {"body (the record drags, the widget not)", {7, 3.5, 5}, 0, true, 0, 6, false},
      {"nothing", {-0.5, 5, 5}, 0, false, 12, 12, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Begin(multi_, row.point, row.dx), row.grabbed);
    EXPECT_EQ(record_->dragging, row.grabbed);
    EXPECT_EQ(MemberDragging(), row.grabbed);
    // IsDragging is not the same as the record's flag. In the body row both records say dragging
    // while the widget answers false, so code that needs to know whether a press was taken should
    // look at the record.
    EXPECT_EQ(multi_->IsDragging(), row.widgetDragging);
    EXPECT_EQ(multi_->GetActivePart(), row.part);
    EXPECT_EQ(member->GetActivePart(), row.part);
    // The member's sub-part, and the group's own record's (never set).
    EXPECT_EQ(multi_->GetSubPart(), row.subPart);
    EXPECT_EQ(multi_->QuerySubPart(0), -1);
    EXPECT_EQ(other->GetActivePart(), -1) << "the other member is not touched";
    if (row.grabbed) {
      EXPECT_TRUE(DragTo(multi_, row.point + twVec3d(0.5, -0.5, 0)));
      EXPECT_TRUE(record_->dragging);
    } else {
      EXPECT_FALSE(DragTo(multi_, row.point + twVec3d(0.5, -0.5, 0)));
    }
    // The result is false in each row, even after a successful drag, so it can't be used to tell
    // whether a drag was in progress.
    EXPECT_FALSE(multi_->EndDrag());
    EXPECT_FALSE(record_->dragging);
    EXPECT_FALSE(MemberDragging());
  }
  // The corner drag resized and the body drag moved the plane of the flag.
  const twPlane3d plane = host_.Plane(planeId_);
  // The shift of (0.5, -0.5) is that of the body drag alone, from (5, 5) to (5.5, 4.5); the corner
  // drag before it left the origin in place.
  EXPECT_NEAR(plane.origin.x, 5.5, 1e-3);
  EXPECT_NEAR(plane.origin.y, 4.5, 1e-3);
  EXPECT_NEAR(plane.umax, 4.5, 1e-3);

  // SetActivePart and SetSubPart go to the member and bring its flag back.
  EXPECT_TRUE(multi_->SetActivePart(10));
  // No mouse press came before this: activating part 10 is enough to raise the member's flag, and
  // the group copies it to its own record.
  EXPECT_TRUE(record_->dragging);
  EXPECT_TRUE(multi_->IsDragging());
  EXPECT_TRUE(multi_->SetSubPart(1));
  EXPECT_EQ(member->GetSubPart(), 1);
  EXPECT_EQ(multi_->QuerySubPart(0), -1);
  // Part 12 is the value left by a press on nothing. Setting it answers false and clears the
  // dragging flag again.
  EXPECT_FALSE(multi_->SetActivePart(12));
  EXPECT_FALSE(record_->dragging);
}

TEST_F(MultiPlaneWidgetTest, MembersEditThePlaneTheFlagNames)
{
  multi_->SetCurrent(1);
  multi_->SetPosition(1, 2, 3);
  EXPECT_EQ(host_.Plane(planeId_).origin, twVec3d(1, 2, 3));
  twVec3d p;
  EXPECT_EQ(*multi_->GetPosition(&p), twVec3d(1, 2, 3));

  const int other = planeId_ + 1;
  host_.SetPlane(other, FrontFacingPatch());
  app_->SetLongFlag(kFlagPlane, other, false);
  multi_->SetCurrent(0);
  multi_->SetPosition(4, 4, 4);
  // Members hold no plane of their own. Member 0 writes to the plane the flag names now, and the
  // one edited earlier through member 1 keeps (1, 2, 3).
  EXPECT_EQ(host_.Plane(other).origin, twVec3d(4, 4, 4));
  EXPECT_EQ(host_.Plane(planeId_).origin, twVec3d(1, 2, 3));

  // Turning presets go to the member too.
  EXPECT_TRUE(multi_->StepOrientation(true));
  // Member 0 has not been stepped before, so its first forward step gives (0, 1, 0), as for the
  // cylinder and sphere widgets.
  EXPECT_EQ(host_.Plane(other).normal, twVec3d(0, 1, 0));
}

TEST_F(MultiPlaneWidgetTest, InputPathDragsTheCurrentMember)
{
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(8)));
  ASSERT_TRUE(record_->shown);
  // Member 1 is chosen so that the checks below can tell forwarding to the current member from
  // always using member 0, which must still show part -1.
  multi_->SetCurrent(1);
  app_->SetBooleanFlag(0x19004, false, false);
  // Shift resizes: the (umax, vmax) corner follows the mouse.
  const twVec2d a = host_.Window({9, 8, 5}), b = host_.Window({9.5, 8.5, 5});
  // The corner moves from (9, 8) to (9.5, 8.5), so umax goes from 4 to 4.5 and vmax from 3 to 3.5.
  // Shift reaches the current member as mode 1.
  host_.Gesture(MeshToolHost::kLeft, {{float(a.x), float(a.y)}, {float(b.x), float(b.y)}}, MeshToolHost::kShift);
  const twPlane3d plane = host_.Plane(planeId_);
  EXPECT_NEAR(plane.umax, 4.5, 1e-3);
  EXPECT_NEAR(plane.vmax, 3.5, 1e-3);
  EXPECT_EQ(multi_->GetWidgetAt(1)->GetActivePart(), 8);
  EXPECT_EQ(multi_->GetWidgetAt(1)->GetMode(), 1);
  EXPECT_EQ(multi_->GetWidgetAt(0)->GetActivePart(), -1);
  EXPECT_FALSE(record_->dragging);
}

}  // namespace
