// The mesh-tool base through the kernel's input path: the test module
// registers it in every mode with the face codes of the selection task
// (Ctrl deselects, Shift adds, plain replaces), and its gestures are
// checked against the geometric oracle on imported meshes.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Flags.
constexpr int kVisibleOnly = 0x10D02;

using Shape = MeshOracle::Shape;
using Expected = MeshOracle::Expected;

// Returns 2 * corners points, pi / corners apart, alternating between `radius` and `radius *
// inner`. Star(c, 100, 5, 0.6) gives ten points 36 degrees apart, at distances 100, 60, 100 and so
// on. The ring is open: the first point isn't repeated at the end. The turn of 0.1 rad keeps the
// first corner off the horizontal through the centre.
std::vector<twVec2d> Star(twVec2d centre, double radius, int corners, double inner)
{
  std::vector<twVec2d> points;
  for (int i = 0; i < 2 * corners; ++i) {
    const double r = (i % 2) ? radius * inner : radius;
    const double a = std::numbers::pi * i / corners + 0.1;
    points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return points;
}

// Narrows the oracle's double window points to the floats the input path takes. Expected shapes
// are built from the doubles, so gesture and shape can differ by float rounding.
std::vector<twVec2f> Path(const std::vector<twVec2d>& points)
{
  std::vector<twVec2f> path;
  for (const twVec2d& p : points)
    path.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return path;
}

// Shared scene for the single-sphere tests. A test calls SphereScene before anything else, because
// mesh_, centre_ and outline_ hold placeholders until then and the helpers index the mesh by
// mesh_.
class SelectionBaseTest : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a host that isn't
  // ready.
  void SetUp() override { ASSERT_TRUE(host_.Ready()); }

  // A sphere in the middle of the view, the base's tool in `mode`.
  void SphereScene(int mode)
  {
    mesh_ = host_.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    ASSERT_GE(mesh_, 0);
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    ASSERT_TRUE(host_.Frame());
    const MeshOracle oracle = host_.Oracle();
    // Measured after the first frame and kept for the whole test. The values hold only while the
    // view stays as it is; a test that moved the camera would have to measure again.
    centre_ = oracle.Window({0, 0, 0});
    // (0, 1, 0) lies on the unit sphere, so its window distance from the centre serves as the
    // outline radius. It is one projected point, not a traced silhouette; the 1.3 scale of the
    // surrounding areas leaves room for the difference.
    const twVec2d top = oracle.Window({0, 1, 0});
    outline_ = std::hypot(top.x - centre_.x, top.y - centre_.y);
    ASSERT_GT(outline_, 60.0) << "the sphere fills too little of the view";
  }

  twTriSet* Faces() { return host_.Oracle().Mesh(mesh_)->GetTriSet(); }
  void ClearFaces()
  {
    Faces()->ClearElementSelection();
    ASSERT_TRUE(host_.Redraw());
  }
  void SetVisibleOnly(bool on)
  {
    // The redraw follows the flag so that the next gesture meets a picture drawn under the new
    // setting.
    twApi_SetBooleanFlag(kVisibleOnly, on ? 1 : 0);
    ASSERT_TRUE(host_.Redraw());
  }

  MeshToolHost host_;
  // Import gives an index of 0 or more on success, so -1 stands for no mesh yet.
  int mesh_ = -1;
  twVec2d centre_{0, 0};
  double outline_ = 0.0;
};

// --- Area gestures ------------------------------------------------------------------------------

struct AreaCase {
  const char* name;
  // Goes both to the kernel flag and to the oracle, so the two judge by the same rule.
  bool visibleOnly;
  double scale;  // of the outline radius: below 1 inside the outline, above 1 around it
};

// Crosses the two visibility settings with an area inside the sphere and one enclosing it.
const AreaCase kAreaCases[] = {
    {"visible inside the outline", true, 0.5},
    {"through inside the outline", false, 0.5},
    {"visible around the outline", true, 1.3},
    {"through around the outline", false, 1.3},
};

TEST_F(SelectionBaseTest, ABoxSelectsTheFacesTheOracleFindsVisibleOrThroughTheModel)
{
  SphereScene(1);
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    SetVisibleOnly(c.visibleOnly);
    ClearFaces();
    // Taken before the gesture but asked for the selection after it, so SelectedFaces has to read
    // the mesh's present state, not a snapshot.
    const MeshOracle oracle = host_.Oracle();
    const double h = outline_ * c.scale;
    // The box is 0.8 times as high as wide. With an outline of 100, scale 1.3 gives half sizes of
    // 130 and 104, still around the sphere; a factor below about 0.77 would cut off its top and
    // bottom and break the count of every face. Scale 0.5 gives 50 and 40, with corners about 64
    // from the centre, well inside.
    const twVec2d a{centre_.x - h, centre_.y - h * 0.8}, b{centre_.x + h, centre_.y + h * 0.8};
    const Shape box = Shape::Rectangle(a, b);
    host_.Gesture(MeshToolHost::kLeft, Path({a, {centre_.x, centre_.y}, b}));
    const Expected expected = oracle.Faces(mesh_, box, c.visibleOnly);
    EXPECT_TRUE(MeshOracle::Matches(expected, oracle.SelectedFaces(mesh_)));
    if (c.scale > 1.0) {
      // Holds for the visible case as well: an area around the whole outline is expected to take
      // the faces at the back too, even with kVisibleOnly on.
      EXPECT_EQ(oracle.SelectedFaces(mesh_).size(), static_cast<size_t>(Faces()->GetNumElements()))
          << "around the outline every face";
    }
  }
  // The two variants differ where they should: inside the outline the
  // faces behind are taken only through the model.
  const MeshOracle oracle = host_.Oracle();
  const double h = outline_ * 0.5;
  const Shape inside = Shape::Rectangle({centre_.x - h, centre_.y - h}, {centre_.x + h, centre_.y + h});
  // Through the model the front and back faces both count, so about twice as many are expected.
  // The bound asks for more than one and a half times: with 100 visible faces, at least 151. This
  // guards against an oracle that ignores its visibility argument, which the comparisons above
  // couldn't show by themselves.
  EXPECT_GT(oracle.Faces(mesh_, inside, false).in.size(), oracle.Faces(mesh_, inside, true).in.size() * 3 / 2);
}

TEST_F(SelectionBaseTest, ALassoSelectsTheFacesTheOracleFindsVisibleOrThroughTheModel)
{
  SphereScene(4);
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    SetVisibleOnly(c.visibleOnly);
    ClearFaces();
    const MeshOracle oracle = host_.Oracle();
    // Around the outline the notches must stay outside the sphere too: 1.3 * 0.95 puts them at
    // about 1.24 outline radii, while 0.6 would put them at 0.78 and cut faces away. Inside the
    // outline the deeper notches make the area clearly concave, so a hull or bounding box would
    // give a different answer.
    const std::vector<twVec2d> star = Star(centre_, outline_ * c.scale, 5, c.scale > 1.0 ? 0.95 : 0.6);
    // Drops the messages and recorded calls of the setup and the previous case; the checks for
    // exactly one below would otherwise count them.
    host_.Drain();
    host_.Probe()->Clear();
    host_.Gesture(MeshToolHost::kLeft, Path(star));
    // One call for the whole ten-point path: the end of the stroke reports, not its single steps.
    EXPECT_EQ(host_.Probe()->CallsOf(kModeTool + 4, "OnStrokeFinished").size(), 1u);
    const auto counts = MeshToolHost::Of(host_.Drain(), 0, 32);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].GetInt(0), static_cast<int>(oracle.SelectedFaces(mesh_).size()));
    const Expected expected = oracle.Faces(mesh_, Shape::Polygon(star), c.visibleOnly);
    EXPECT_TRUE(MeshOracle::Matches(expected, oracle.SelectedFaces(mesh_)));
    if (c.scale > 1.0) {
      EXPECT_EQ(oracle.SelectedFaces(mesh_).size(), static_cast<size_t>(Faces()->GetNumElements()))
          << "around the outline every face";
    }
    EXPECT_TRUE(host_.Tool(kModeTool + 4)->polygon.empty()) << "the release clears the lasso";
  }
}

TEST_F(SelectionBaseTest, AClickPolygonClosedByTheRightButtonSelectsLikeALasso)
{
  SphereScene(5);
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    SetVisibleOnly(c.visibleOnly);
    ClearFaces();
    const MeshOracle oracle = host_.Oracle();
    // Four corners give eight clicks. As with the lasso, 0.95 keeps the notches of the outer star
    // clear of the sphere.
    const std::vector<twVec2d> corners = Star(centre_, outline_ * c.scale, 4, c.scale > 1.0 ? 0.95 : 0.7);
    for (const twVec2d& p : corners) {
      host_.Move(static_cast<float>(p.x), static_cast<float>(p.y));
      host_.Click(MeshToolHost::kLeft, static_cast<float>(p.x), static_cast<float>(p.y));
    }
    EXPECT_TRUE(oracle.SelectedFaces(mesh_).empty()) << "nothing before the polygon is closed";
    const twVec2d last = corners.back();
    // Closing on the last corner keeps the expected shape the same whether or not the closing
    // press adds a point of its own, since a repeated corner doesn't change the area.
    host_.Press(MeshToolHost::kRight, static_cast<float>(last.x), static_cast<float>(last.y));
    host_.Release(MeshToolHost::kRight, static_cast<float>(last.x), static_cast<float>(last.y));
    const Expected expected = oracle.Faces(mesh_, Shape::Polygon(corners), c.visibleOnly);
    EXPECT_TRUE(MeshOracle::Matches(expected, oracle.SelectedFaces(mesh_)));
    if (c.scale > 1.0) {
      EXPECT_EQ(oracle.SelectedFaces(mesh_).size(), static_cast<size_t>(Faces()->GetNumElements()))
          << "around the outline every face";
    }
    EXPECT_TRUE(host_.Tool(kModeTool + 5)->polygon.empty()) << "closing clears the polygon";
  }
}

// Fewer than three points give no area: nothing is selected, the points go.
TEST_F(SelectionBaseTest, LassoAndClickPolygonOfFewerThanThreePointsSelectNothing)
{
  SphereScene(4);
  // Through the model, so an empty selection can't be put down to hidden faces.
  SetVisibleOnly(false);
  const float x = static_cast<float>(centre_.x), y = static_cast<float>(centre_.y);
  // Half the outline radius keeps the points over the sphere: the farthest, (x + d, y + d), is
  // about 0.71 radii out. Nothing selected then means too few points, not a miss.
  const float d = static_cast<float>(outline_ * 0.5);
  // Lasso: a click, and a press with one drag step.
  host_.Click(MeshToolHost::kLeft, x, y);
  EXPECT_TRUE(host_.Oracle().SelectedFaces(mesh_).empty());
  host_.Gesture(MeshToolHost::kLeft, {{x - d, y}, {x + d, y + d}});
  EXPECT_TRUE(host_.Oracle().SelectedFaces(mesh_).empty());
  EXPECT_TRUE(host_.Tool(kModeTool + 4)->polygon.empty());

  // Click polygon: one and two points, then closed.
  ASSERT_TRUE(host_.SetTool(kModeTool + 5));
  ASSERT_TRUE(host_.Redraw());
  for (int points : {1, 2}) {
    SCOPED_TRACE(points);
    // Two points fall at (x - d, y) and (x, y + d).
    for (int i = 0; i < points; ++i)
      host_.Click(MeshToolHost::kLeft, x - d + i * d, y + i * d);
    // Closes at the centre, away from the clicked points. If this press counted as a corner, the
    // second pass would have a triangle with a real area over the sphere and would select faces.
    host_.Click(MeshToolHost::kRight, x, y);
    EXPECT_TRUE(host_.Oracle().SelectedFaces(mesh_).empty());
    // The second pass relies on this: a point left over from the first would join its two and make
    // three.
    EXPECT_TRUE(host_.Tool(kModeTool + 5)->polygon.empty());
  }
}

// The modifier rule of the area gestures: plain replaces, Shift adds, Ctrl
// takes away; a brush adds plain and takes away with Ctrl.
TEST_F(SelectionBaseTest, ModifiersChooseReplaceAddOrRemoveForBoxesAndBrushes)
{
  SphereScene(1);
  SetVisibleOnly(true);
  const MeshOracle oracle = host_.Oracle();
  // In outline radii the left box spans -0.75 to -0.05 and the right one 0.05 to 0.75, so they
  // don't overlap. The centre box, -0.35 to 0.35, reaches 0.3 into both, so removing it takes
  // faces from each side and leaves some.
  const double h = outline_ * 0.35;
  const twVec2d left{centre_.x - outline_ * 0.4, centre_.y}, right{centre_.x + outline_ * 0.4, centre_.y};
  const auto boxAt = [&](twVec2d c) { return Shape::Rectangle({c.x - h, c.y - h}, {c.x + h, c.y + h}); };
  // Uses the same h as boxAt, so the dragged box and the expected one are the same rectangle. Two
  // points are enough for a box.
  const auto drag = [&](twVec2d c, int modifiers) {
    host_.Gesture(MeshToolHost::kLeft,
                  {{static_cast<float>(c.x - h), static_cast<float>(c.y - h)},
                   {static_cast<float>(c.x + h), static_cast<float>(c.y + h)}},
                  modifiers);
  };
  // Worked out before the first drag; they depend on mesh and view, not on what is selected.
  const Expected l = oracle.Faces(mesh_, boxAt(left), true), r = oracle.Faces(mesh_, boxAt(right), true);
  const Expected mid = oracle.Faces(mesh_, boxAt(centre_), true);

  // The drags build on one another without clearing in between: left, then right alone, both, both
  // without the middle, and the middle back again. Changing the order changes each later
  // expectation.
  drag(left, MeshToolHost::kNone);
  EXPECT_TRUE(MeshOracle::Matches(l, oracle.SelectedFaces(mesh_))) << "plain";
  drag(right, MeshToolHost::kNone);
  EXPECT_TRUE(MeshOracle::Matches(r, oracle.SelectedFaces(mesh_))) << "plain again replaces";
  drag(left, MeshToolHost::kShift);
  EXPECT_TRUE(MeshOracle::Matches(Added(r, l), oracle.SelectedFaces(mesh_))) << "Shift adds";
  drag(centre_, MeshToolHost::kCtrl);
  EXPECT_TRUE(MeshOracle::Matches(Removed(Added(r, l), mid), oracle.SelectedFaces(mesh_))) << "Ctrl removes";
  drag(centre_, MeshToolHost::kCtrl | MeshToolHost::kShift);
  EXPECT_TRUE(MeshOracle::Matches(Added(Removed(Added(r, l), mid), mid), oracle.SelectedFaces(mesh_)))
      << "Shift wins over Ctrl";

  // The circle brush: plain adds, Ctrl removes.
  ClearFaces();
  ASSERT_TRUE(host_.SetTool(kModeTool + 2));
  twApi_SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 30.0f);
  ASSERT_TRUE(host_.Redraw());
  const Expected dl = oracle.Faces(mesh_, Shape::Disc(left, 30.0), true);
  const Expected dr = oracle.Faces(mesh_, Shape::Disc(right, 30.0), true);
  host_.Click(MeshToolHost::kLeft, static_cast<float>(left.x), static_cast<float>(left.y));
  host_.Click(MeshToolHost::kLeft, static_cast<float>(right.x), static_cast<float>(right.y));
  EXPECT_TRUE(MeshOracle::Matches(Added(dl, dr), oracle.SelectedFaces(mesh_))) << "the brush adds";
  host_.Click(MeshToolHost::kLeft, static_cast<float>(left.x), static_cast<float>(left.y), MeshToolHost::kCtrl);
  EXPECT_TRUE(MeshOracle::Matches(Removed(Added(dl, dr), dl), oracle.SelectedFaces(mesh_))) << "Ctrl removes";
}

// --- Circle brush -------------------------------------------------------------------------------

TEST_F(SelectionBaseTest, TheCircleBrushSelectsTheFacesWithinItsRadiusFlag)
{
  SphereScene(2);
  for (const float radius : {12.0f, 40.0f}) {
    SCOPED_TRACE(radius);
    ClearFaces();
    // No redraw follows, so the click itself has to pick up the new radius.
    twApi_SetFloatFlag(MeshToolHost::kCircleRadiusFlag, radius);
    const MeshOracle oracle = host_.Oracle();
    const twVec2d at{centre_.x + outline_ * 0.3, centre_.y - outline_ * 0.2};
    host_.Drain();
    host_.Click(MeshToolHost::kLeft, static_cast<float>(at.x), static_cast<float>(at.y));
    EXPECT_TRUE(MeshOracle::Matches(oracle.Faces(mesh_, Shape::Disc(at, radius), true), oracle.SelectedFaces(mesh_)));
    // The release tells the count of selected faces.
    const auto counts = MeshToolHost::Of(host_.Drain(), 0, 32);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].GetInt(0), static_cast<int>(oracle.SelectedFaces(mesh_).size()));
  }
  // A stroke paints along its path.
  ClearFaces();
  twApi_SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 15.0f);
  const MeshOracle oracle = host_.Oracle();
  // The centres lie one outline radius apart, more than 60, while two discs of 15 reach only 30
  // together. A gap remains between them, and the expected union leaves its faces out: the brush
  // dabs at the path's points and doesn't fill the stretch between.
  const twVec2d a{centre_.x - outline_ * 0.5, centre_.y}, b{centre_.x + outline_ * 0.5, centre_.y};
  host_.Probe()->Clear();
  host_.Gesture(MeshToolHost::kLeft, Path({a, b}));
  // Each dab and the end of the stroke reach the subclass's hooks.
  const int tool = kModeTool + 2;
  // The two points give one press dab and one drag dab, each with its own hook, and the release
  // adds the finish.
  EXPECT_EQ(host_.Probe()->CallsOf(tool, "OnStrokeApplied").size(), 1u);
  EXPECT_EQ(host_.Probe()->CallsOf(tool, "OnDragStrokeApplied").size(), 1u);
  EXPECT_EQ(host_.Probe()->CallsOf(tool, "OnStrokeFinished").size(), 1u);
  EXPECT_TRUE(
      MeshOracle::Matches(Added(oracle.Faces(mesh_, Shape::Disc(a, 15.0), true),
                                oracle.Faces(mesh_, Shape::Disc(b, 15.0), true)),
                          oracle.SelectedFaces(mesh_)));
}

// One wheel step from the unset radius (read as 20): 5 % or, with Shift,
// a factor of two; a step towards the user grows it.
TEST_F(SelectionBaseTest, TheWheelStepsTheCircleRadiusFromTwenty)
{
  SphereScene(2);
  struct Step {
    int delta;
    int modifiers;
    float radius;
  };
  // From 20: 20 * 1.05 = 21, 20 * 2 = 40, 20 * 0.95 = 19 and 20 / 2 = 10. Shrinking takes off 5 %;
  // it doesn't divide by 1.05, which would give about 19.05.
  const Step steps[] = {{-120, MeshToolHost::kNone, 21.0f},
                        {-120, MeshToolHost::kShift, 40.0f},
                        {120, MeshToolHost::kNone, 19.0f},
                        {120, MeshToolHost::kShift, 10.0f}};
  host_.Move(static_cast<float>(centre_.x), static_cast<float>(centre_.y));
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.delta << " modifiers " << s.modifiers);
    // Back to unset before each step, so each starts from 20 and the steps don't build on one
    // another.
    twApi_SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 0.0f);
    host_.Wheel(s.delta, s.modifiers);
    EXPECT_FLOAT_EQ(twApi_GetFloatFlag(MeshToolHost::kCircleRadiusFlag), s.radius);
    // The drawn circle has to follow the flag, or the user would see another size than the brush
    // applies.
    EXPECT_FLOAT_EQ(host_.Tool(kModeTool + 2)->overlay.radius, s.radius);
  }
}

}  // namespace

namespace {

// The sphere brush takes the faces within the sphere radius (model units)
// around the surface point under the cursor; Ctrl takes them away.
TEST_F(SelectionBaseTest, TheSphereBrushSelectsTheFacesWithinItsRadiusOfThePick)
{
  SphereScene(3);
  const MeshOracle oracle = host_.Oracle();
  twTriMesh* mesh = oracle.Mesh(mesh_);
  twTriSet* faces = mesh->GetTriSet();
  const float radius = 0.35f;
  const twVec2d at{centre_.x + outline_ * 0.2, centre_.y + outline_ * 0.1};
  int hitMesh = -1, hitFace = -1;
  // Also gives the face under the cursor, which the loop below needs as a case of its own.
  const auto hit = oracle.Hit(at, &hitMesh, &hitFace);
  ASSERT_TRUE(hit);
  Expected expected;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* c = faces->GetFaceVertices(f);
    double nearest = 1e9, farthest = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = (oracle.Vertex(mesh_, c[k]) - *hit).Length();
      nearest = std::min(nearest, d);
      farthest = std::max(farthest, d);
    }
    // One corner within the radius is enough to take a face. The picked face counts even if its
    // corners are all too far away, as on a coarse mesh. Corners between 0.343 and 0.357 put a
    // face in neither set, since the picked point is not exact: a nearest corner at 0.30 is in, at
    // 0.40 out, at 0.35 left open.
    if (nearest < radius * 0.98 || f == hitFace)
      expected.in.insert(f);
    else if (nearest > radius * 1.02)
      expected.out.insert(f);
  }
  // The order matters: the Ctrl pass takes away what the plain pass selected, so nothing is
  // cleared between them.
  for (const int modifiers : {MeshToolHost::kNone, MeshToolHost::kCtrl}) {
    SCOPED_TRACE(modifiers);
    twApi_SetBooleanFlag(0x10D00, 0);
    twApi_SetFloatFlag(0x44002, radius);
    host_.Move(static_cast<float>(at.x), static_cast<float>(at.y));
    host_.Click(MeshToolHost::kLeft, static_cast<float>(at.x), static_cast<float>(at.y), modifiers);
    if (modifiers == MeshToolHost::kNone) {
      EXPECT_TRUE(MeshOracle::Matches(expected, oracle.SelectedFaces(mesh_)));
    } else {
      Expected none;
      // With `in` empty and the sure faces in `out`, none of them may stay selected; faces in the
      // tolerance band aren't judged.
      none.out = expected.in;
      EXPECT_TRUE(MeshOracle::Matches(none, oracle.SelectedFaces(mesh_)));
    }
  }
}

}  // namespace

namespace {

// Two meshes side by side: a box across the gap takes on each mesh what
// the oracle finds on it, and nothing of a mesh it does not reach.
TEST(SelectionBaseTwoMeshes, ABoxAcrossTwoMeshesSelectsOnEachWhatItCovers)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  // Radius 1 around x = -1.2 and 1.2 leaves a gap from -0.2 to 0.2 between the spheres.
  const int left = host.Import("left", MeshFixtures::Sphere({-1.2f, 0, 0}, 1.0f));
  const int right = host.Import("right", MeshFixtures::Sphere({1.2f, 0, 0}, 1.0f));
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  ASSERT_TRUE(host.SetTool(kModeTool + 1));
  ASSERT_TRUE(host.Frame());
  for (const bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    twApi_SetBooleanFlag(kVisibleOnly, visible ? 1 : 0);
    ASSERT_TRUE(host.Redraw());
    const MeshOracle oracle = host.Oracle();
    // Corners at x = -0.6 and 0.6 bridge the gap and reach about 0.4 into each sphere. They are
    // projected from z = 1, level with the spheres' front.
    const twVec2d a = oracle.Window({-0.6, 0.5, 1.0}), b = oracle.Window({0.6, -0.5, 1.0});
    host.Gesture(MeshToolHost::kLeft, Path({a, b}));
    const Shape box = Shape::Rectangle(a, b);
    EXPECT_TRUE(MeshOracle::Matches(oracle.Faces(left, box, visible), oracle.SelectedFaces(left)));
    EXPECT_TRUE(MeshOracle::Matches(oracle.Faces(right, box, visible), oracle.SelectedFaces(right)));
    // A box over the left mesh alone replaces the selection there and
    // clears it on the right.
    const twVec2d c = oracle.Window({-1.6, 0.3, 1.0}), d = oracle.Window({-1.0, -0.3, 1.0});
    // Plain again, with the right mesh still selected from the drag before, so the replacing has
    // to reach a mesh outside the box.
    host.Gesture(MeshToolHost::kLeft, Path({c, d}));
    EXPECT_TRUE(MeshOracle::Matches(oracle.Faces(left, Shape::Rectangle(c, d), visible), oracle.SelectedFaces(left)));
    EXPECT_TRUE(oracle.SelectedFaces(right).empty());
  }
}

}  // namespace

namespace {

// Moving over the mesh in the box and lasso modes reports the surface point
// under the cursor; over the background nothing.
TEST_F(SelectionBaseTest, MovingOverTheMeshReportsThePointUnderTheCursor)
{
  SphereScene(1);
  for (const int mode : {0, 1, 4, 5}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    ASSERT_TRUE(host_.Redraw());
    const MeshOracle oracle = host_.Oracle();
    // About 0.39 outline radii from the centre, so over the sphere, with unequal x and y offsets
    // that would expose swapped or mirrored axes.
    const twVec2d at{centre_.x - 0.3 * outline_, centre_.y + 0.25 * outline_};
    const auto hit = oracle.Hit(at);
    ASSERT_TRUE(hit);
    // Leaves only the messages of the next move, so exactly one report is expected.
    host_.Drain();
    host_.Move(static_cast<float>(at.x), static_cast<float>(at.y));
    const auto status = MeshToolHost::Of(host_.Drain(), 0, 15);
    ASSERT_EQ(status.size(), 1u);
    // Within a hundredth of the radius: the pick reads the drawn picture.
    EXPECT_NEAR(status[0].GetFloat(0), hit->x, 0.01);
    EXPECT_NEAR(status[0].GetFloat(1), hit->y, 0.01);
    EXPECT_NEAR(status[0].GetFloat(2), hit->z, 0.01);
    // Near the window's corner, off the sphere. The drain above has already taken the first
    // report, so an empty result speaks for this move alone.
    host_.Move(10, 10);
    EXPECT_TRUE(MeshToolHost::Of(host_.Drain(), 0, 15).empty());
  }
}

}  // namespace
