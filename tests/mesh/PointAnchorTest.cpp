// The point anchors (0xC0005, and the simple one 0xC0003) as the desktop
// program drives them.  The host has one view; the tests give it the rest
// or the working role through the view flags (0x2008B, 0x2008C), or
// neither.
//
// The scene: a reference plane z = 0 over [-1.2, 1.2]^2 and over it a
// constrained 20 x 20 grid over [-1, 1]^2 made by twMesh's morphing task
// (operation 9) from a plain grid at z = 0.3, so that the constrained
// mesh's rest shape (vertex attribute 28) is the grid at z = 0.3 and its
// vertices stand on the plane.  The plain grid is deleted: every pick of a
// plain mesh finds the reference.  Seen from the front (along -z).
//
// Double: the tests' marker manager (tests/support/twRecordingMarkerMgr),
// registered by the test module, since no module of the program registers
// one.

#include "MeshToolHost.h"
#include "ScopedEnv.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "tw2DImageMgr.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Named: the tests of this program share unity batches.
namespace point_anchor_test {

constexpr int kAnchor = 0xC0005;
constexpr int kAnchorSimple = 0xC0003;
constexpr int kRestViewFlag = 0x2008B, kWorkingViewFlag = 0x2008C;
constexpr int kDisplayModeFlag = 0x20070;
constexpr int kRingsFlag = 0x25000, kRelaxModeFlag = 0x24002;
constexpr int kRestPositions = 28;
constexpr float kRestHeight = 0.3f;

enum class Role { Rest, Working, Other };

class PointAnchor : public ::testing::Test {
protected:
  explicit PointAnchor(bool offerMarkers = true)
      : offer("TW_TEST_MARKER_MANAGER", offerMarkers ? "1" : nullptr), host(std::make_unique<MeshToolHost>())
  {
  }

  void SetUp() override
  {
    ASSERT_TRUE(host->Ready());
    reference = host->Import("reference", MeshFixtures::Grid({-1.2f, -1.2f, 0}, 0.05f, 48, 48));
    const int grid = host->Import("grid", MeshFixtures::Grid({-1, -1, kRestHeight}, 0.1f, 20, 20));
    ASSERT_GE(reference, 0);
    ASSERT_GE(grid, 0);
    constrained = host->BuildConstrainedMesh(grid, reference);
    ASSERT_GE(constrained, 0);
    ASSERT_TRUE(Meshes()->DeleteObject(grid, false));
    vertices = Meshes()->GetMesh(constrained)->GetPointSetSlot(0);
    ASSERT_TRUE(vertices->HasAttribute(kRestPositions));
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host->TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    twApi_SetLongFlag(kRingsFlag, 3);
  }

  twSurfaceMgr* Meshes() { return host->App()->GetDataBaseMgr()->GetSurfaceMgr(); }

  // Gives view 0 the role and draws the frame the next gesture acts on.
  void As(Role role)
  {
    twApi_SetLongFlag(kRestViewFlag, role == Role::Rest ? 0 : 2);
    twApi_SetLongFlag(kWorkingViewFlag, role == Role::Working ? 0 : 3);
    host->App()->GetDataBaseMgr()->Get2DImageMgr()->InvalidateMeshTextures(tw2DImageMgr::kAllChannels);
    ASSERT_TRUE(host->SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host->Oracle());
  }

  // The vertex whose rest position is the grid point (x, y).
  int RestVertex(float x, float y)
  {
    const twVec3f* rest = vertices->GetAttributeArrayVec3f(kRestPositions);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v) && (rest[v] - twVec3f(x, y, kRestHeight)).Length() < 1e-5f)
        return v;
    return -1;
  }
  twVec2f Pixel(const twVec3d& p) const { return twVec2f(oracle->Window(p)); }
  // A pixel of the rest shape a little off the grid point (x, y).
  twVec2f NearRest(float x, float y) const { return Pixel({x + 0.03, y - 0.02, kRestHeight}); }

  void Click(const twVec2f& p) { host->Click(MeshToolHost::kLeft, p.x, p.y); }

  // Anchors of the tool: the markers standing on a vertex of the mesh.
  std::map<int, int> AnchoredVertices()
  {
    std::map<int, int> out;
    int index = 0;
    for (bool more = markers->GetFirstObjectIndex(&index); more; more = markers->GetNextObjectIndex(&index)) {
      const ConstrainedPoint at = markers->GetMarkerPoint(index);
      if (at.kind == ConstrainedPoint::kVertex && at.meshId == constrained)
        out[index] = at.element;
    }
    return out;
  }

  twVec3f Position(int marker)
  {
    float p[3] = {0, 0, 0};
    markers->GetMarkerPosition(p, marker, 0);
    return twVec3f(p[0], p[1], p[2]);
  }

  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> out(static_cast<size_t>(vertices->GetNumElements()));
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v))
        out[static_cast<size_t>(v)] = *vertices->GetPoint(v);
    return out;
  }

  ScopedEnv offer;
  std::unique_ptr<MeshToolHost> host;
  int reference = -1, constrained = -1;
  twPointSet* vertices = nullptr;
  twRecordingMarkerMgr* markers = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

class PointAnchorWithoutMarkers : public PointAnchor {
protected:
  PointAnchorWithoutMarkers() : PointAnchor(false) {}
};

// --- The rest view ------------------------------------------------------------------------------

// The hover reports the rest position of the vertex nearest the cursor and
// draws the cross there; a click anchors that vertex: a marker standing on
// it, at its rest position.  A click on the anchor's marker makes no second
// anchor; a click elsewhere adds one.
TEST_F(PointAnchor, TheRestViewAnchorsTheNearestVertex)
{
  ASSERT_NE(markers, nullptr);
  ASSERT_TRUE(host->SetTool(kAnchor));
  As(Role::Rest);
  const int v = RestVertex(-0.4f, 0.2f), w = RestVertex(0.3f, -0.5f);
  ASSERT_GE(v, 0);
  ASSERT_GE(w, 0);

  host->Drain();
  const std::vector<unsigned char> before = host->Pixels();
  const twVec2f at = NearRest(-0.4f, 0.2f);
  host->Move(at.x, at.y);
  const std::vector<twMsg> coordinates = MeshToolHost::Of(host->Drain(), 0, 15);
  ASSERT_FALSE(coordinates.empty());
  EXPECT_NEAR(coordinates.back().GetFloat(0), -0.4f, 1e-5f);
  EXPECT_NEAR(coordinates.back().GetFloat(1), 0.2f, 1e-5f);
  EXPECT_NEAR(coordinates.back().GetFloat(2), kRestHeight, 1e-5f);
  const MeshToolHost::ChangedPixels cross = MeshToolHost::Changed(before, host->Pixels());
  const twVec2f centre = Pixel({-0.4, 0.2, kRestHeight});
  ASSERT_GT(cross.count, 0);
  EXPECT_NEAR((cross.left + cross.right) / 2.0, centre.x, 2.0);
  EXPECT_NEAR((cross.top + cross.bottom) / 2.0, centre.y, 2.0);

  Click(at);
  std::map<int, int> anchors = AnchoredVertices();
  ASSERT_EQ(anchors.size(), 1u);
  const int first = anchors.begin()->first;
  EXPECT_EQ(anchors.begin()->second, v);
  EXPECT_LT((Position(first) - twVec3f(-0.4f, 0.2f, kRestHeight)).Length(), 1e-6f);

  Click(Pixel({-0.4, 0.2, kRestHeight}));
  EXPECT_EQ(AnchoredVertices().size(), 1u) << "a click on an anchor places no second one";

  Click(NearRest(0.3f, -0.5f));
  anchors = AnchoredVertices();
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors.rbegin()->second, w);
}

// The simple tool keeps one anchor: the next click replaces it.
TEST_F(PointAnchor, TheSimpleToolReplacesItsAnchor)
{
  ASSERT_NE(markers, nullptr);
  ASSERT_TRUE(host->SetTool(kAnchorSimple));
  As(Role::Rest);
  Click(NearRest(-0.4f, 0.2f));
  Click(NearRest(0.3f, -0.5f));
  const std::map<int, int> anchors = AnchoredVertices();
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors.begin()->second, RestVertex(0.3f, -0.5f));
}

// A view that is neither the rest nor the working view does nothing: no
// report, no cross, no anchor, nothing moved.
TEST_F(PointAnchor, AnOtherViewDoesNothing)
{
  ASSERT_NE(markers, nullptr);
  ASSERT_TRUE(host->SetTool(kAnchor));
  As(Role::Other);
  host->Drain();
  const std::vector<unsigned char> before = host->Pixels();
  const std::vector<twVec3f> start = Positions();
  const twVec2f at = NearRest(-0.4f, 0.2f);
  host->Move(at.x, at.y);
  EXPECT_TRUE(MeshToolHost::Of(host->Drain(), 0, 15).empty());
  EXPECT_EQ(MeshToolHost::Differences(before, host->Pixels()), 0);
  host->Gesture(MeshToolHost::kLeft, {at, {at.x + 30, at.y}});
  EXPECT_TRUE(AnchoredVertices().empty());
  EXPECT_EQ(Positions(), start);
}

// --- The working view ---------------------------------------------------------------------------

// The point of the plane z = 0 under a window pixel.
twVec3d OnGround(const MeshOracle& oracle, const twVec2f& pixel)
{
  twVec3d origin, direction;
  if (!oracle.Ray(twVec2d(pixel.x, pixel.y), origin, direction) || direction.z == 0.0)
    return {};
  return origin + direction * (-origin.z / direction.z);
}

// A press on the anchor's marker takes the anchor; the drag pins its vertex
// to the reference under the cursor and relaxes the rings around it, every
// moved vertex staying on the reference; other vertices stay.  The
// anchor's marker stays at the rest position.
TEST_F(PointAnchor, TheWorkingViewDragPinsTheAnchorAndRelaxesItsRings)
{
  ASSERT_NE(markers, nullptr);
  for (const int tool : {kAnchor, kAnchorSimple}) {
    SCOPED_TRACE(tool);
    ASSERT_TRUE(host->SetTool(tool));
    As(Role::Rest);
    Click(NearRest(-0.4f, 0.2f));
    const int v = RestVertex(-0.4f, 0.2f);
    ASSERT_EQ(AnchoredVertices().size(), 1u);
    const int marker = AnchoredVertices().begin()->first;
    for (const int relax : {0, 1, 2}) {
      SCOPED_TRACE(relax);
      twApi_SetLongFlag(kRelaxModeFlag, relax);
      As(Role::Working);
      const std::vector<twVec3f> start = Positions();
      const twVec2f press = Pixel(twVec3d(Position(marker)));
      // Each pass ends elsewhere: translation from the press's positions
      // moves nothing when the vertex ends where it began.
      const twVec2f end = Pixel({-0.4 + 0.12, 0.2 + 0.07 - 0.1 * relax, 0.0});
      host->Gesture(MeshToolHost::kLeft, {press, {(press.x + end.x) / 2, (press.y + end.y) / 2}, end});
      const twVec3d expected = OnGround(*oracle, end);
      EXPECT_LT((twVec3d(*vertices->GetPoint(v)) - expected).Length(), 1e-3);
      const ConstrainedPoint* tie = vertices->GetAttr32Value(v);
      EXPECT_EQ(tie->kind, ConstrainedPoint::kFace);
      EXPECT_EQ(tie->meshId, reference);
      int movedOthers = 0;
      for (int u = 0; u < vertices->GetNumElements(); ++u) {
        if (!vertices->IsElementUsed(u))
          continue;
        EXPECT_NEAR(vertices->GetPoint(u)->z, 0.0f, 1e-5f) << u;
        movedOthers += u != v && (*vertices->GetPoint(u) - start[static_cast<size_t>(u)]).Length() > 1e-6f;
      }
      EXPECT_GT(movedOthers, 0) << "the rings follow";
      EXPECT_LT(movedOthers, 60) << "three rings at most";
      EXPECT_EQ(vertices->GetAttributeBackupCount(27), 0) << "the release drops the backup";
      EXPECT_LT((Position(marker) - twVec3f(-0.4f, 0.2f, kRestHeight)).Length(), 1e-6f);
    }
  }
}

// Away from the anchors the working view is the vertex dragger; over empty
// space nothing moves.
TEST_F(PointAnchor, AwayFromAnchorsTheWorkingViewDrags)
{
  ASSERT_NE(markers, nullptr);
  ASSERT_TRUE(host->SetTool(kAnchor));
  As(Role::Working);
  const int v = RestVertex(0.5f, 0.5f);
  const std::vector<twVec3f> start = Positions();
  host->Gesture(MeshToolHost::kLeft, {Pixel({3.0, 3.0, 0.0}), Pixel({3.1, 3.0, 0.0})});
  EXPECT_EQ(Positions(), start) << "empty space";
  const twVec2f press = Pixel(twVec3d(*vertices->GetPoint(v)));
  const twVec2f end = Pixel({0.4, 0.55, 0.0});
  host->Gesture(MeshToolHost::kLeft, {press, end});
  EXPECT_LT((twVec3d(*vertices->GetPoint(v)) - OnGround(*oracle, end)).Length(), 1e-3);
  EXPECT_TRUE(AnchoredVertices().empty());
}

// --- Leaving ------------------------------------------------------------------------------------

// The middle button and leaving the tool delete the tool's anchors and no
// other marker; leaving asks for the single view, gives views 1 to 3 their
// view types back and the display mode 0.
TEST_F(PointAnchor, LeavingDeletesOnlyTheToolsAnchorsAndRestoresTheViews)
{
  ASSERT_NE(markers, nullptr);
  ASSERT_TRUE(host->OpenSecondView());
  twCamera* second = host->App()->GetDisplayMgr()->GetCamera(1);
  ASSERT_NE(second, nullptr);
  second->SetViewType(MeshToolHost::kTopView);
  // Another tool's marker on the mesh, on a face point.
  ConstrainedPoint foreign;
  foreign.kind = ConstrainedPoint::kFace;
  foreign.meshId = reference;
  foreign.element = 7;
  foreign.face = {0.3f, 0.3f};
  const int kept = markers->CreateMarker(foreign, twRecordingMarkerMgr::kTypeCode);
  ASSERT_GE(kept, 0);

  host->Drain();
  ASSERT_TRUE(host->SetTool(kAnchor));
  EXPECT_EQ(second->GetViewType(), 0) << "perspective while the tool is current";
  EXPECT_EQ(twApi_GetLongFlag(kDisplayModeFlag), 8);
  const std::vector<twMsg> entered = MeshToolHost::Of(host->Drain(), 1, 72);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].GetInt(0), 6);

  As(Role::Rest);
  Click(NearRest(-0.4f, 0.2f));
  Click(NearRest(0.3f, -0.5f));
  ASSERT_EQ(AnchoredVertices().size(), 2u);
  const twVec2f middle = NearRest(0.0f, 0.0f);
  host->Click(MeshToolHost::kMiddle, middle.x, middle.y);
  EXPECT_TRUE(AnchoredVertices().empty());
  EXPECT_TRUE(markers->HasObject(kept));

  Click(NearRest(-0.4f, 0.2f));
  ASSERT_EQ(AnchoredVertices().size(), 1u);
  host->Drain();
  ASSERT_TRUE(host->SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(AnchoredVertices().empty());
  EXPECT_TRUE(markers->HasObject(kept));
  EXPECT_EQ(markers->GetNumMarkers(), 1);
  EXPECT_EQ(second->GetViewType(), MeshToolHost::kTopView);
  EXPECT_EQ(twApi_GetLongFlag(kDisplayModeFlag), 0);
  const std::vector<twMsg> left = MeshToolHost::Of(host->Drain(), 1, 72);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].GetInt(0), 1);
}

// --- Without a marker manager -------------------------------------------------------------------

// No anchor is placed, and the working view is the vertex dragger.
TEST_F(PointAnchorWithoutMarkers, TheToolIsAVertexDragger)
{
  ASSERT_EQ(markers, nullptr);
  ASSERT_TRUE(host->SetTool(kAnchor));
  As(Role::Rest);
  const std::vector<twVec3f> start = Positions();
  Click(NearRest(-0.4f, 0.2f));
  EXPECT_EQ(Positions(), start);
  As(Role::Working);
  const int v = RestVertex(-0.4f, 0.2f);
  const twVec2f press = Pixel(twVec3d(*vertices->GetPoint(v)));
  const twVec2f end = Pixel({-0.3, 0.3, 0.0});
  host->Gesture(MeshToolHost::kLeft, {press, end});
  EXPECT_LT((twVec3d(*vertices->GetPoint(v)) - OnGround(*oracle, end)).Length(), 1e-3);
}

}  // namespace point_anchor_test
