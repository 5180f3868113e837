// The face picker, box and lasso tools as the desktop program drives them,
// checked against the geometric oracle on an imported sphere: each tool
// gives bool flag 0x10D02 its entry value, which decides whether a box or
// lasso takes the faces seen or every face inside; a plain box replaces,
// Shift adds and Ctrl removes; the dragged and the clicked lasso; the
// picker's single faces; and the lasso's outline, shown while it is drawn
// and taken off again pixel for pixel.

#include "MeshToolHost.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace face_box_lasso_test {

constexpr int kCollectFlag = 0x10D02;
using Expected = MeshOracle::Expected;
using Shape = MeshOracle::Shape;

class FaceBoxLasso : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    mesh = host.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    ASSERT_GE(mesh, 0);
  }

  void Enter(int toolId)
  {
    ASSERT_TRUE(host.SetTool(toolId));
    ASSERT_TRUE(host.Frame());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    centre = oracle->Window({0, 0, 0});
    radius = oracle->Window({1, 0, 0}).x - centre.x;
    ASSERT_GT(radius, 50.0);
  }

  // A point given in sphere radii from the sphere's picture centre.
  twVec2d At(double u, double v) const { return {centre.x + u * radius, centre.y + v * radius}; }
  std::set<int> Selected() const { return oracle->SelectedFaces(mesh); }
  void Box(twVec2d a, twVec2d b, int modifiers = MeshToolHost::kNone)
  {
    host.Gesture(MeshToolHost::kLeft, {twVec2f(a), twVec2f((a.x + b.x) / 2, (a.y + b.y) / 2), twVec2f(b)},
                 modifiers);
  }

  MeshToolHost host;
  int mesh = -1;
  std::unique_ptr<MeshOracle> oracle;
  twVec2d centre;
  double radius = 0.0;
};

// Every registration sets the flag to its entry value on entry, whatever
// the flag was.
TEST_F(FaceBoxLasso, EachToolGivesTheCollectFlagItsEntryValue)
{
  const struct {
    int id;
    bool value;
  } rows[] = {
      {0x3022, true},   {0x3027, true},   {0x3028, true},   {0x3029, true},   {0x302C, true},   {0x302D, false},
      {0x302E, false},  {0x302F, false},  {0x3030, true},   {0x3031, true},   {0x3032, true},   {0x3035, true},
      {0x3036, false},  {0x3037, false},  {0x303A, false},  {0x303B, true},   {0x303C, true},   {0x303D, true},
      {0x3040, true},   {0x3041, false},  {0x3042, false},  {0x3045, false},  {0xC0001, true},  {0xC000B, true},
      {0xC000C, false}, {0xC000D, true},  {0xC000E, false}, {0xC000F, true},  {0xC0010, false},
  };
  twApp* app = host.App();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.id);
    ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
    app->SetBooleanFlag(kCollectFlag, !row.value, true);
    ASSERT_TRUE(host.SetTool(row.id));
    EXPECT_EQ(app->GetBooleanFlag(kCollectFlag), row.value);
  }
}

// With the entry value 1 a box takes the faces it sees; with 0 every face
// inside it, the far side of the sphere too.  Shift adds, Ctrl removes.
TEST_F(FaceBoxLasso, BoxesReplaceAddAndRemoveTheFacesSeenOrAllInside)
{
  for (const auto& [id, visibleOnly] : {std::pair{0x3027, true}, std::pair{0x302D, false}}) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    Enter(id);
    const Shape a = Shape::Rectangle(At(-0.6, -0.5), At(0.1, 0.3));
    const Shape b = Shape::Rectangle(At(-0.1, -0.2), At(0.7, 0.6));
    Box(At(-0.6, -0.5), At(0.1, 0.3));
    const Expected inA = oracle->Faces(mesh, a, visibleOnly);
    EXPECT_TRUE(MeshOracle::Matches(inA, Selected())) << "plain replaces";

    Box(At(-0.1, -0.2), At(0.7, 0.6), MeshToolHost::kShift);
    const Expected inB = oracle->Faces(mesh, b, visibleOnly);
    for (const int face : inA.in)
      EXPECT_EQ(Selected().count(face), 1u) << "Shift keeps " << face;
    EXPECT_TRUE(MeshOracle::Matches({inB.in, {}}, Selected())) << "Shift adds";

    Box(At(-0.1, -0.2), At(0.7, 0.6), MeshToolHost::kCtrl);
    for (const int face : inB.in)
      EXPECT_EQ(Selected().count(face), 0u) << "Ctrl removes " << face;

    Box(At(-0.1, -0.2), At(0.7, 0.6));
    EXPECT_TRUE(MeshOracle::Matches(inB, Selected())) << "plain replaces the whole selection";
  }
}

TEST_F(FaceBoxLasso, TheDraggedAndTheClickedLassoSelectTheFacesInside)
{
  const std::vector<twVec2d> corners = {At(-0.7, -0.6), At(0.5, -0.7), At(0.6, 0.2), At(0.0, 0.7), At(-0.5, 0.3)};
  const Shape lasso = Shape::Polygon(corners);

  // Mode 4: the outline is the path of the drag.
  Enter(0x3030);
  std::vector<twVec2f> path;
  for (size_t k = 0; k <= corners.size(); ++k) {
    const twVec2d p = corners[k % corners.size()], q = corners[(k + 1) % corners.size()];
    path.push_back(twVec2f(p));
    if (k < corners.size())
      path.push_back(twVec2f((p.x + q.x) / 2, (p.y + q.y) / 2));
  }
  host.Gesture(MeshToolHost::kLeft, path);
  const Expected inside = oracle->Faces(mesh, lasso, true);
  EXPECT_TRUE(MeshOracle::Matches(inside, Selected()));

  // Mode 5: a click per corner, the right button closes it.
  host.Click(MeshToolHost::kMiddle, 5, 5);
  ASSERT_TRUE(Selected().empty());
  Enter(0x303B);
  for (const twVec2d& p : corners)
    host.Click(MeshToolHost::kLeft, static_cast<float>(p.x), static_cast<float>(p.y));
  host.Click(MeshToolHost::kRight, static_cast<float>(corners.back().x), static_cast<float>(corners.back().y));
  EXPECT_TRUE(MeshOracle::Matches(inside, Selected()));

  // With the entry value 0 the far side comes too.
  Enter(0x3036);
  host.Gesture(MeshToolHost::kLeft, path);
  EXPECT_TRUE(MeshOracle::Matches(oracle->Faces(mesh, lasso, false), Selected()));
}

// Off the sphere, so that the selection paints nothing: the outline shows
// while dragged, within the lasso's points, and the release gives back the
// picture as it was.
TEST_F(FaceBoxLasso, TheLassoOutlineShowsAndIsErasedPixelForPixel)
{
  Enter(0x3030);
  const std::vector<unsigned char> picture = host.Pixels();
  const std::vector<twVec2f> path = {{20, 20}, {120, 30}, {140, 110}, {60, 130}, {25, 90}};
  ASSERT_LT(140, centre.x - radius);
  host.Press(MeshToolHost::kLeft, path[0].x, path[0].y);
  for (size_t k = 1; k < path.size(); ++k)
    host.Drag(path[k].x, path[k].y);
  const MeshToolHost::ChangedPixels outline = MeshToolHost::Changed(picture, host.Pixels());
  EXPECT_GT(outline.count, 100);
  EXPECT_NEAR(outline.left, 20, 2.5);
  EXPECT_NEAR(outline.right, 140, 2.5);
  EXPECT_NEAR(outline.top, 20, 2.5);
  EXPECT_NEAR(outline.bottom, 130, 2.5);
  // An outline, not a filled polygon.
  EXPECT_LT(outline.count, 3 * 500);
  host.Release(MeshToolHost::kLeft, path.back().x, path.back().y);
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(FaceBoxLasso, ThePickerSelectsTheFaceUnderTheCursorCtrlDeselectsIt)
{
  Enter(0x3022);
  int hitMesh = -1, hitFace = -1;
  const twVec2d p = At(0.2, -0.3);
  ASSERT_TRUE(oracle->Hit(p, &hitMesh, &hitFace));
  ASSERT_EQ(hitMesh, mesh);
  host.Click(MeshToolHost::kLeft, static_cast<float>(p.x), static_cast<float>(p.y));
  EXPECT_EQ(Selected(), std::set<int>{hitFace});
  host.Click(MeshToolHost::kLeft, static_cast<float>(p.x), static_cast<float>(p.y), MeshToolHost::kCtrl);
  EXPECT_TRUE(Selected().empty());
}

}  // namespace face_box_lasso_test
