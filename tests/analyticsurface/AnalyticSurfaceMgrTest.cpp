// The analytic-surface manager on a stand-in kernel: get-or-create by kind
// with its notices, replacement and deletion, boxes and marks, saved
// states, Clear, the disk information texts and the scene box.

#include "AnalyticKernel.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSphereImpl.h"
#include "twAnalyticTrapezoid.h"
#include "twPlane3d.h"
#include "twSphere3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

enum class Kind { Plane, Disk, Trapezoid, Sphere, Cylinder };

// Cylinder is served by the default branch, here and in Is, so both functions return on every
// path. A kind added to the enum without its own case in both would silently be treated as a
// cylinder. A null answer is passed on as it is, since the table below counts a refusal as a valid
// result.
twAnalyticObject* Get(twAnalyticSurfaceMgr& m, Kind kind, int index)
{
  switch (kind) {
    case Kind::Plane: return m.GetPlane(index);
    case Kind::Disk: return m.GetDisk(index);
    case Kind::Trapezoid: return m.GetTrapezoid(index);
    case Kind::Sphere: return m.GetSphere(index);
    default: return m.GetCylinder(index);
  }
}

bool Is(twAnalyticSurfaceMgr& m, Kind kind, int index)
{
  switch (kind) {
    case Kind::Plane: return m.IsPlane(index);
    case Kind::Disk: return m.IsDisk(index);
    case Kind::Trapezoid: return m.IsTrapezoid(index);
    case Kind::Sphere: return m.IsSphere(index);
    default: return m.IsCylinder(index);
  }
}

// A sphere that tells when it is destroyed.
class CountedSphere : public twAnalyticSphereImpl {
public:
  // The counter is borrowed and written from the destructor, so it must outlive the sphere. The
  // tests keep it in a local while the fixture's kernel lives on past the test body, so each
  // counted sphere has to be destroyed before the body ends.
  CountedSphere(twApp* app, int* destroyed) : twAnalyticSphereImpl(app, 0x1B000000, 0x1B000000), destroyed_(destroyed)
  {
  }
  ~CountedSphere() override { ++*destroyed_; }

private:
  int* destroyed_;
};

class AnalyticSurfaceMgrTest : public ::testing::Test {
protected:
  AnalyticKernel kernel;
  // Bound to a member of kernel, so it has to stay declared after it.
  twAnalyticSurfaceMgr& api = kernel.manager;
};

TEST_F(AnalyticSurfaceMgrTest, GetOrCreateByKind)
{
  struct Row {
    const char* name;
    Kind before;  // what index 5 holds first (nothing when same as asked and fresh)
    bool filled;
    Kind asked;
    bool answered;       // a non-null object of the asked kind
    bool made;           // a new object
    // The name held after the call, so a refused request expects the name of the object that was
    // there before.
    const char* objectName;
    Events events;       // after the index was filled
  };
  // The rows fix an uneven rule. Asking for a plane, disk or trapezoid replaces an object of
  // another kind, with the deletion announced before the creation, while asking for a sphere or
  // cylinder where another kind sits answers null and leaves that object in place with no notice.
  // The hexadecimal number in each notice is 0x1B000000 combined with the index, so index 5 reads
  // 1b000005.
  const Row rows[] = {
      {"plane on nothing", Kind::Plane, false, Kind::Plane, true, true, "Plane_5",
       {"created 1b000005", "changed 1b000005 1003 Plane_5"}},
      {"disk on nothing", Kind::Disk, false, Kind::Disk, true, true, "Disk_5",
       {"created 1b000005", "changed 1b000005 1003 Disk_5"}},
      {"trapezoid named as a disk", Kind::Trapezoid, false, Kind::Trapezoid, true, true, "Disk_5",
       {"created 1b000005", "changed 1b000005 1003 Disk_5"}},
      {"sphere on nothing", Kind::Sphere, false, Kind::Sphere, true, true, "Sphere_5",
       {"created 1b000005", "changed 1b000005 1003 Sphere_5"}},
      {"cylinder on nothing", Kind::Cylinder, false, Kind::Cylinder, true, true, "Cylinder_5",
       {"created 1b000005", "changed 1b000005 1003 Cylinder_5"}},
      {"plane again", Kind::Plane, true, Kind::Plane, true, false, "Plane_5", {}},
      {"sphere again", Kind::Sphere, true, Kind::Sphere, true, false, "Sphere_5", {}},
      {"sphere on a plane", Kind::Plane, true, Kind::Sphere, false, false, "Plane_5", {}},
      {"cylinder on a disk", Kind::Disk, true, Kind::Cylinder, false, false, "Disk_5", {}},
      {"plane on a sphere", Kind::Sphere, true, Kind::Plane, true, true, "Plane_5",
       {"deleted 1b000005", "created 1b000005", "changed 1b000005 1003 Plane_5"}},
      {"disk on a plane", Kind::Plane, true, Kind::Disk, true, true, "Disk_5",
       {"deleted 1b000005", "created 1b000005", "changed 1b000005 1003 Disk_5"}},
      {"trapezoid on a disk", Kind::Disk, true, Kind::Trapezoid, true, true, "Disk_5",
       {"deleted 1b000005", "created 1b000005", "changed 1b000005 1003 Disk_5"}},
      {"plane on a cylinder", Kind::Cylinder, true, Kind::Plane, true, true, "Plane_5",
       {"deleted 1b000005", "created 1b000005", "changed 1b000005 1003 Plane_5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh kernel for each row, because every row uses index 5 and must not find what the row
    // before left there.
    AnalyticKernel k;
    twBasicObject* first = nullptr;
    if (row.filled) {
      Get(k.manager, row.before, 5);
      first = k.manager.GetObject(5);
      // Reading the events also empties the list, so the comparison below sees just what the
      // second request caused.
      k.Events();
    }
    twAnalyticObject* answer = Get(k.manager, row.asked, 5);
    EXPECT_EQ(answer != nullptr, row.answered);
    EXPECT_EQ(k.Events(), row.events);
    twBasicObject* held = k.manager.GetObject(5);
    ASSERT_NE(held, nullptr);
    // On an unfilled index first is still null, so whatever is held counts as made. After a
    // refusal held is the old object, which gives false.
    EXPECT_EQ(held != first, row.made);
    if (answer) {
      EXPECT_EQ(static_cast<twBasicObject*>(answer), held);
      EXPECT_TRUE(Is(k.manager, row.asked, 5));
    }
    EXPECT_EQ(std::wstring(held->GetName()), std::wstring(row.objectName, row.objectName + std::strlen(row.objectName)));
    EXPECT_EQ(held->GetIndex(), 5);
    EXPECT_EQ(k.manager.GetNumObjects(), 1);
  }
}

TEST_F(AnalyticSurfaceMgrTest, TheToolsPlaneIsAnnouncedUnderItsId)
{
  api.GetPlane(0x130000);
  // The index shows up in two bases: hexadecimal in the id, where 0x1B000000 | 0x130000 is
  // 1b130000, and decimal in the name, where 0x130000 is 1245184.
  EXPECT_EQ(kernel.Events(), (Events{"created 1b130000", "changed 1b130000 1003 Plane_1245184"}));
  EXPECT_TRUE(api.HasPlane(0x130000));
  EXPECT_EQ(api.GetPlaneEx(0x130000), api.GetPlane(0x130000));
  EXPECT_TRUE(kernel.Events().empty());
  // A sphere's kind word carries its index.
  EXPECT_EQ(api.GetSphere(0x300007)->GetKind(), 0x1B300007u);
  // A plane's kind word stays the bare type code whatever its index, unlike the sphere's above,
  // where 0x1B000000 | 0x300007 gives 0x1B300007.
  EXPECT_EQ(api.GetPlane(3)->GetKind(), 0x1B000000u);
}

TEST_F(AnalyticSurfaceMgrTest, AReplacedObjectIsDestroyedOnceAndLeavesTheSelection)
{
  int destroyed = 0;
  // The manager takes ownership here: nothing in the test deletes the sphere, and the counter
  // shows when the manager does.
  EXPECT_EQ(api.SetObject(5, new CountedSphere(&kernel.app, &destroyed)), 5);
  EXPECT_EQ(kernel.manager.GetObject(5)->GetIndex(), 5) << "the key is the object's index";
  // Selected first, so that the empty selection list further down proves the replacement took the
  // index out and the new plane did not inherit the mark.
  kernel.manager.SelectObject(5, false);
  kernel.Events();

  twAnalyticPlane* plane = api.GetPlane(5);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(kernel.Events(), (Events{"deleted 1b000005", "created 1b000005", "changed 1b000005 1003 Plane_5"}));
  EXPECT_TRUE(kernel.manager.GetSelectionList()->empty());
  EXPECT_FALSE(plane->IsSelected());

  // Handed in under a second index, an object moves rather than being held
  // (and later destroyed) twice.
  auto* moved = new CountedSphere(&kernel.app, &destroyed);
  api.SetObject(6, moved);
  api.SetObject(8, moved);
  EXPECT_FALSE(kernel.manager.HasObject(6));
  EXPECT_EQ(moved->GetIndex(), 8);
  api.SetObject(8, moved);
  EXPECT_EQ(destroyed, 1) << "storing an object where it already is keeps it";
  EXPECT_EQ(api.SetObject(9, static_cast<twAnalyticObject*>(nullptr)), -1);
  EXPECT_FALSE(kernel.manager.HasObject(9));

  // Clearing inside the body destroys the moved sphere while the counter still exists. The count
  // goes from 1 to 2 and not 3, although that sphere was stored three times.
  kernel.manager.Clear();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(AnalyticSurfaceMgrTest, DeletingAlwaysDestroysAndTakesOnlyThePlanesActiveMark)
{
  int destroyed = 0;
  api.SetObject(4, new CountedSphere(&kernel.app, &destroyed));
  api.GetPlane(7);
  api.SetPlaneActive(7, true);
  api.SetBox(7, twBox3d({0, 0, 0}, {1, 1, 1}));
  api.SetBoxEnabled(7, true);
  EXPECT_TRUE(api.IsPlaneActive(7));
  kernel.Events();

  // The two deletions pass different flags, yet both destroy at once and announce the same way.
  // The repeated deletion of 7 answers false and adds no notice, and the later restore finds
  // nothing to bring back.
  EXPECT_TRUE(kernel.manager.DeleteObject(4, true)) << "no trash: kept or not, it goes";
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(kernel.manager.DeleteObject(7, false));
  EXPECT_FALSE(kernel.manager.DeleteObject(7, false));
  EXPECT_EQ(kernel.Events(), (Events{"deleted 1b000004", "deleted 1b000007"}));
  EXPECT_FALSE(kernel.manager.RestoreDeletedObjects());
  EXPECT_FALSE(kernel.manager.HasObject(4));

  // The plane has to be made again before asking, because an index without a plane answers false
  // even when its mark is set, which would prove nothing about the mark.
  api.GetPlane(7);
  EXPECT_FALSE(api.IsPlaneActive(7)) << "the active mark went with the plane";
  EXPECT_TRUE(api.HasBox(7)) << "boxes belong to the index";
  EXPECT_TRUE(api.IsBoxEnabled(7));
}

TEST_F(AnalyticSurfaceMgrTest, BoxesAndMarksBelongToIndices)
{
  const twBox3d absent = api.GetBox(3);
  // An absent box is inverted, with min at +1e20f and max at -1e20f. The float nearest 1e20 widens
  // to 100000002004087734272, so comparing with the double literal 1e20 fails and the cast in the
  // expectation is needed.
  EXPECT_EQ(absent.min.x, double(1e20f));
  EXPECT_NE(absent.min.x, 1e20) << "the float empty box, widened";
  EXPECT_EQ(absent.max.z, -double(1e20f));
  EXPECT_TRUE(absent.IsEmpty());
  EXPECT_FALSE(api.HasBox(3)) << "reading inserts nothing";

  const twBox3d box({-1, -2, -3}, {4, 5, 6});
  EXPECT_EQ(api.SetBox(3, box), 3);
  EXPECT_TRUE(api.HasBox(3));
  EXPECT_EQ(api.GetBox(3), box);
  twBox3d out;
  api.GetBox(&out, 3);
  EXPECT_EQ(out, box);
  // The result is the number of boxes taken away: 1 for the first call, 0 for the second, which
  // finds none left.
  EXPECT_EQ(api.RemoveBox(3), 1);
  EXPECT_EQ(api.DeleteBox(3), 0);
  EXPECT_FALSE(api.HasBox(3));

  // Set under one name and read under the other, then the reverse, which shows that active and
  // enabled are one mark. Index 3 has no box at this point, so the mark does not depend on one.
  api.SetBoxActive(3, true);
  EXPECT_TRUE(api.IsBoxEnabled(3));
  api.SetBoxEnabled(3, false);
  EXPECT_FALSE(api.IsBoxActive(3));

  // An active mark waits for its plane, and is a plane's only.
  api.SetActive(9, true);
  EXPECT_FALSE(api.IsActive(9));
  api.GetSphere(9);
  EXPECT_FALSE(api.IsPlaneActive(9));
  api.GetPlane(10);
  api.SetPlaneActive(10, true);
  EXPECT_TRUE(api.IsPlaneActive(10));
  api.SetPlaneActive(10, false);
  EXPECT_FALSE(api.IsPlaneActive(10));

  EXPECT_EQ(api.Reserved1(), 0);
  EXPECT_EQ(api.Reserved8(), -1);
  EXPECT_FALSE(api.IsOtherKind(9));
  EXPECT_EQ(api.Reserved36(1, 2), -1);
  EXPECT_FALSE(api.Reserved35(1));
  EXPECT_STREQ(kernel.manager.GetTypeName(), L"Primitive");
}

TEST_F(AnalyticSurfaceMgrTest, SavedStatesCarryTheBoxesAndTheirMarks)
{
  const twBox3d a({0, 0, 0}, {1, 1, 1});
  const twBox3d b({2, 2, 2}, {3, 3, 3});
  api.GetPlane(1);
  api.SetBox(1, a);
  api.SetBoxEnabled(1, true);
  kernel.manager.SelectObject(1, false);
  kernel.manager.SaveSelectionState(4);

  // Everything state 4 recorded is now changed: box 1 is different, box 2 is new, both marks are
  // flipped and the selection is empty. Each check after the restore therefore has something to
  // undo.
  api.SetBox(1, b);
  api.SetBox(2, b);
  api.SetBoxEnabled(1, false);
  api.SetBoxEnabled(2, true);
  kernel.manager.ClearSelection();

  // A state never saved has no copies: what is there stays.
  kernel.manager.RestoreSelectionState(5);
  EXPECT_EQ(api.GetBox(1), b);
  EXPECT_TRUE(api.IsBoxEnabled(2));

  // Restoring replaces the boxes and marks as a whole instead of merging them, which is why box 2
  // and its mark, unknown to state 4, disappear.
  kernel.manager.RestoreSelectionState(4);
  EXPECT_EQ(api.GetBox(1), a);
  EXPECT_FALSE(api.HasBox(2));
  EXPECT_TRUE(api.IsBoxEnabled(1));
  EXPECT_FALSE(api.IsBoxEnabled(2));
  EXPECT_TRUE(kernel.manager.IsObjectSelected(1)) << "the base state comes back too";

  // Once deleted, state 4 behaves like one never saved, and the box set afterwards stays.
  kernel.manager.DeleteSelectionState(4);
  api.SetBox(1, b);
  kernel.manager.RestoreSelectionState(4);
  EXPECT_EQ(api.GetBox(1), b);
}

TEST_F(AnalyticSurfaceMgrTest, ClearAnnouncesEveryObjectAndEmptiesEverything)
{
  api.GetPlane(3);
  api.GetSphere(0x300001);
  api.GetDisk(8);
  api.SetBox(3, twBox3d({0, 0, 0}, {1, 1, 1}));
  api.SetBoxEnabled(3, true);
  api.SetPlaneActive(3, true);
  kernel.manager.SaveSelectionState(1);
  kernel.Events();

  api.ClearAll();
  // The notices come in ascending index order, 3, 8, 0x300001, and not in the order of creation,
  // which was 3, 0x300001, 8.
  EXPECT_EQ(kernel.Events(), (Events{"deleted 1b000003", "deleted 1b000008", "deleted 1b300001"}));
  EXPECT_EQ(kernel.manager.GetNumObjects(), 0);
  EXPECT_FALSE(api.HasBox(3));
  EXPECT_FALSE(api.IsBoxEnabled(3));
  api.GetPlane(3);
  EXPECT_FALSE(api.IsPlaneActive(3));
  api.SetBox(3, twBox3d({5, 5, 5}, {6, 6, 6}));
  kernel.manager.RestoreSelectionState(1);
  EXPECT_TRUE(api.HasBox(3)) << "no saved state survived";
}

TEST_F(AnalyticSurfaceMgrTest, SelectingAVisibleDiskWritesItsTexts)
{
  twPlane3d frame;
  frame.origin = {1.5, -2, 3.25};
  frame.normal = {0, 0.6, 0.8};
  frame.umax = 4.125;
  api.GetDisk(2)->SetPlane3d(frame);
  api.GetPlane(3);
  api.GetDisk(4)->SetVisible(false, false);

  // The selections that must write nothing come first, while the strings are still empty, so any
  // text found could only be theirs. Index 99 holds no object at all.
  kernel.manager.SelectObject(3, true);
  kernel.manager.SelectObject(4, true);
  kernel.manager.SelectObject(99, true);
  EXPECT_TRUE(kernel.app.strings.empty()) << "a plane, a hidden disk and nothing write no text";
  EXPECT_FALSE(kernel.app.GetBooleanFlag(0x10159));

  kernel.manager.SelectObject(2, true);
  EXPECT_TRUE(kernel.app.GetBooleanFlag(0x10159));
  // The radius text takes its value from the frame's umax, 4.125, and the others from origin and
  // normal, all with six decimals and a closing newline. Comparing whole maps also catches a text
  // under an unexpected id.
  const std::map<int, std::wstring> expected = {
      {0x51000, L"Disk_2\n"},       {0x51001, L"Radius: 4.125000\n"}, {0x51002, L"CX: 1.500000\n"},
      {0x51003, L"CY: -2.000000\n"}, {0x51004, L"CZ: 3.250000\n"},     {0x51005, L"NX: 0.000000\n"},
      {0x51006, L"NY: 0.600000\n"},  {0x51007, L"NZ: 0.800000\n"},
  };
  EXPECT_EQ(kernel.app.strings, expected);
  for (const auto& [id, withMessage] : kernel.app.stringSets)
    EXPECT_TRUE(withMessage) << std::hex << id;
  EXPECT_TRUE(kernel.manager.IsObjectSelected(2));
}

TEST_F(AnalyticSurfaceMgrTest, TheSceneBoxHoldsTheVisiblePlanesOnly)
{
  twPlane3d frame;
  frame.origin = {1, 2, 3};
  frame.umin = -1, frame.umax = 2, frame.vmin = -3, frame.vmax = 4;
  api.GetPlane(1)->SetPlane3d(frame);
  frame.origin = {10, 0, -5};
  api.GetPlane(2)->SetPlane3d(frame);
  // The hidden plane 3 shares plane 2's frame but is selected while plane 2 is not, so counting it
  // would stretch the selection box out to x = 12.
  api.GetPlane(3)->SetPlane3d(frame);
  kernel.manager.GetObject(3)->SetVisible(false, false);
  frame.origin = {100, 100, 100};
  // Far from the planes, so a disk that was counted would pull the maximum to 100 or beyond.
  api.GetDisk(4)->SetPlane3d(frame);
  api.GetSphere(5);
  api.GetCylinder(6);
  api.GetTrapezoid(7);
  for (int index : {1, 3, 4, 5, 6, 7})
    kernel.manager.SelectObject(index, false);

  const twBox3f all = kernel.manager.GetBoundingBox(0, 0);
  // Plane 1 spans x 1-1 to 1+2, y 2-3 to 2+4 at z 3, and plane 2 spans x 9 to 12, y -3 to 4 at z
  // -5. Their union runs from (0, -3, -5) to (12, 6, 3).
  EXPECT_EQ(all.min, twVec3f(0, -3, -5));
  EXPECT_EQ(all.max, twVec3f(12, 6, 3));

  EXPECT_TRUE(kernel.manager.GetBoundingBox(1, 0).IsEmpty()) << "the selection box is switched off";
  kernel.app.SetBooleanFlag(0x19007, true, false);
  const twBox3f selected = kernel.manager.GetBoundingBox(1, 0);
  // Of the selected objects just plane 1 is a visible plane, so its own extent is the whole box,
  // flat at z 3.
  EXPECT_EQ(selected.min, twVec3f(0, -1, 3));
  EXPECT_EQ(selected.max, twVec3f(3, 6, 3));
  EXPECT_TRUE(kernel.manager.GetBoundingBox(2, 0).IsEmpty());
}

}  // namespace
