// Every mode of the mesh-tool base against every kind of event, through
// the kernel's input path on a sphere: what each cell must do (select
// faces, report coordinates or counts, pick a vertex or an edge, change a
// radius, draw) and, as much, what it must not.  A mode outside 0-9 makes
// every routed event inert; the middle button is not routed and clears in
// every mode.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twEdgeKey.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

constexpr int kSphereRadius = 0x44002, kMarkersShown = 0x10143;
constexpr int kSizeSphereToMesh = 0x10D00;
constexpr float kSphereRadiusStart = 0.3f;

// Effects.
enum : int {
  F = 1 << 0,  // faces selected afterwards
  S = 1 << 1,  // status coordinates {0, 15}
  C = 1 << 2,  // status selected faces {0, 32}
  R = 1 << 3,  // ReportSelection
  V = 1 << 4,  // a vertex picked
  E = 1 << 5,  // an edge selected
  W = 1 << 6,  // circle radius flag written
  X = 1 << 7,  // sphere radius flag changed
  M = 1 << 8,  // markers-shown flag on
  P = 1 << 9,  // the frame's pixels changed
};
constexpr int kAll = (1 << 10) - 1;

std::string Names(int mask)
{
  static const char* names[] = {"F", "S", "C", "R", "V", "E", "W", "X", "M", "P"};
  std::string out;
  for (int i = 0; i < 10; ++i)
    if (mask & (1 << i))
      out += names[i];
  return out.empty() ? "-" : out;
}

enum class Event { Move, LeftClick, LeftDrag, RightClick, Wheel, ArrowUp, Middle };

struct ModeRow {
  const char* name;
  Event event;
  bool preselect;  // every face selected before the event
  int expected[11];  // modes 0-9, then 42
  int ignored[11];   // effects left unchecked in that cell
};

// Pixels are checked where a mode draws nothing, or a band;
// hover figures and selection highlights are left to the overlay tests.
// clang-format off
const ModeRow kModeRows[] = {
    //                                          0      1      2      3      4      5      6      7      8      9      42
    {"move", Event::Move, false,             {S,     S,     W,     S|X,   S,     S,     S|V,   0,     0,     0,     0},
                                             {0,     0,     P,     P,     0,     0,     P,     P,     0,     0,     0}},
    {"left click", Event::LeftClick, false,  {F,     F|R,   F|C,   F|C,   0,     0,     V,     E,     V,     0,     0},
                                             {P,     P,     P,     P,     0,     P,     P,     P,     P,     0,     0}},
    {"left drag", Event::LeftDrag, false,    {F,     F|R,   F|C,   F|C,   0,     0,     V,     E,     V,     0,     0},
                                             {P,     P,     P,     P,     0,     P,     P,     P,     P,     0,     0}},
    {"right click", Event::RightClick, false,{0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0},
                                             {0,     0,     0,     P,     0,     0,     0,     0,     0,     0,     0}},
    {"wheel", Event::Wheel, false,           {0,     0,     W,     X,     0,     0,     X,     0,     M,     M,     0},
                                             {0,     0,     P,     P,     0,     0,     P,     0,     P,     P,     0}},
    {"arrow up", Event::ArrowUp, false,      {0,     0,     X,     X,     0,     0,     X,     0,     0,     0,     0},
                                             {0,     0,     P,     P,     0,     0,     P,     0,     M|P,   M|P,   0}},
    {"middle", Event::Middle, true,          {R,     R,     R,     R,     R,     R,     R,     R,     R,     R,     R},
                                             {P,     P,     P,     P,     P,     P,     P,     P,     P,     P,     P}},
};
// clang-format on

class SelectionBaseModesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    mesh_ = host_.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    ASSERT_GE(mesh_, 0);
    ASSERT_TRUE(host_.SetTool(kModeTool + 1));
    ASSERT_TRUE(host_.Frame());
    const MeshOracle oracle = host_.Oracle();
    const twVec2d c = oracle.Window({0, 0, 0}), top = oracle.Window({0, 1, 0});
    const double r = std::hypot(top.x - c.x, top.y - c.y);
    p_ = {static_cast<float>(c.x + 0.2 * r), static_cast<float>(c.y - 0.1 * r)};
    q_ = {static_cast<float>(c.x - 0.3 * r), static_cast<float>(c.y + 0.2 * r)};
  }

  twTriMesh* Mesh() { return host_.Oracle().Mesh(mesh_); }

  // The tool of the mode entered afresh on an unselected sphere.
  void Fresh(int mode, bool preselect)
  {
    ASSERT_TRUE(host_.SetTool(0));
    twTriSet* faces = Mesh()->GetTriSet();
    faces->ClearElementSelection();
    Mesh()->ClearSelectedEdges();
    if (preselect)
      for (int f = 0; f < faces->GetNumElements(); ++f)
        faces->SelectElement(f, true);
    twApi_SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 0.0f);
    twApi_SetFloatFlag(kSphereRadius, kSphereRadiusStart);
    twApi_SetBooleanFlag(kMarkersShown, 0);
    // The sphere brush's first move over a mesh sizes the sphere to it.
    twApi_SetBooleanFlag(kSizeSphereToMesh, 1);
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    MeshTestTool* tool = host_.Tool(kModeTool + mode);
    tool->pickedVertex = -1;
    tool->polygon.clear();
    ASSERT_TRUE(host_.Redraw());
    host_.Drain();
    host_.Probe()->Clear();
  }

  void Send(Event event)
  {
    switch (event) {
      case Event::Move: host_.Move(p_.x, p_.y); break;
      case Event::LeftClick: host_.Click(MeshToolHost::kLeft, p_.x, p_.y); break;
      case Event::LeftDrag: host_.Gesture(MeshToolHost::kLeft, {p_, q_}); break;
      case Event::RightClick: host_.Click(MeshToolHost::kRight, p_.x, p_.y); break;
      case Event::Wheel: host_.Wheel(-120); break;
      case Event::ArrowUp: host_.KeyStroke(MeshToolHost::kUpKey); break;
      case Event::Middle: host_.Click(MeshToolHost::kMiddle, p_.x, p_.y); break;
    }
  }

  int Observe(int toolId, const std::vector<unsigned char>& before)
  {
    int seen = 0;
    const std::vector<twMsg> msgs = host_.Drain();
    if (!host_.Oracle().SelectedFaces(mesh_).empty())
      seen |= F;
    if (!MeshToolHost::Of(msgs, 0, 15).empty())
      seen |= S;
    if (!MeshToolHost::Of(msgs, 0, 32).empty())
      seen |= C;
    if (!host_.Probe()->CallsOf(toolId, "ReportSelection").empty())
      seen |= R;
    if (host_.Tool(toolId)->pickedVertex >= 0)
      seen |= V;
    std::set<twEdgeKey> edges;
    Mesh()->GetSelectedEdges(edges);
    if (!edges.empty())
      seen |= E;
    if (twApi_GetFloatFlag(MeshToolHost::kCircleRadiusFlag) != 0.0f)
      seen |= W;
    if (twApi_GetFloatFlag(kSphereRadius) != kSphereRadiusStart)
      seen |= X;
    if (twApi_GetBooleanFlag(kMarkersShown))
      seen |= M;
    if (MeshToolHost::Differences(before, host_.Pixels()) != 0)
      seen |= P;
    return seen;
  }

  MeshToolHost host_;
  int mesh_ = -1;
  twVec2f p_{0, 0}, q_{0, 0};
};

TEST_F(SelectionBaseModesTest, EachModeAnswersEachEventAsItsRowSays)
{
  const int modes[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42};
  for (const ModeRow& row : kModeRows) {
    for (int i = 0; i < 11; ++i) {
      SCOPED_TRACE(::testing::Message() << row.name << ", mode " << modes[i]);
      Fresh(modes[i], row.preselect);
      const std::vector<unsigned char> before = host_.Pixels();
      Send(row.event);
      const int checked = kAll & ~row.ignored[i];
      const int seen = Observe(kModeTool + modes[i], before) & checked;
      EXPECT_EQ(Names(seen), Names(row.expected[i] & checked));
      // Strokes redraw through the selection list and come back.
      EXPECT_EQ(host_.App()->GetDisplayMgr()->GetRedrawMode(), host_.Tool(kModeTool + modes[i])->lists.mainList);
    }
  }
}

// Mode 0 toggles: a face clicked twice with Ctrl held the second time is
// off again; the cursor ends as the arrow after every click.
TEST_F(SelectionBaseModesTest, TheFaceToggleSelectsAndCtrlDeselectsTheFaceUnderTheCursor)
{
  Fresh(0, false);
  host_.Click(MeshToolHost::kLeft, p_.x, p_.y);
  const std::set<int> one = host_.Oracle().SelectedFaces(mesh_);
  ASSERT_EQ(one.size(), 1u);
  int hitMesh = -1, hitFace = -1;
  ASSERT_TRUE(host_.Oracle().Hit({p_.x, p_.y}, &hitMesh, &hitFace));
  EXPECT_EQ(hitMesh, mesh_);
  EXPECT_EQ(*one.begin(), hitFace);
  EXPECT_EQ(twApi_GetLongFlag(0x22002), 27);
  host_.Click(MeshToolHost::kLeft, p_.x, p_.y, MeshToolHost::kCtrl);
  EXPECT_TRUE(host_.Oracle().SelectedFaces(mesh_).empty());
  EXPECT_EQ(twApi_GetLongFlag(0x22002), 27);
}

// The sphere brush's first move over a mesh sizes the sphere to 5 % of the
// mesh's box diagonal, once.
TEST_F(SelectionBaseModesTest, TheSphereBrushSizesItsSphereToTheMeshOnce)
{
  Fresh(3, false);
  host_.Move(p_.x, p_.y);
  EXPECT_NEAR(twApi_GetFloatFlag(kSphereRadius), 0.05 * 2.0 * std::sqrt(3.0), 1e-3);
  EXPECT_EQ(twApi_GetBooleanFlag(kSizeSphereToMesh), 0);
  twApi_SetFloatFlag(kSphereRadius, kSphereRadiusStart);
  host_.Move(q_.x, q_.y);
  EXPECT_FLOAT_EQ(twApi_GetFloatFlag(kSphereRadius), kSphereRadiusStart);
}

// The sphere radius keys act on key-down only: 5 % a press, twice or half
// with Shift.
TEST_F(SelectionBaseModesTest, TheArrowKeysStepTheSphereRadiusOnKeyDownOnly)
{
  for (const int mode : {2, 3, 6}) {
    SCOPED_TRACE(mode);
    struct Step {
      int key;
      int modifiers;
      float factor;
    };
    for (const Step& s : {Step{MeshToolHost::kUpKey, MeshToolHost::kNone, 1.05f},
                          Step{MeshToolHost::kDownKey, MeshToolHost::kNone, 0.95f},
                          Step{MeshToolHost::kUpKey, MeshToolHost::kShift, 2.0f},
                          Step{MeshToolHost::kDownKey, MeshToolHost::kShift, 0.5f}}) {
      Fresh(mode, false);
      MeshToolHost::Held held(s.modifiers);
      host_.Key(s.key, true);
      EXPECT_FLOAT_EQ(twApi_GetFloatFlag(kSphereRadius), kSphereRadiusStart * s.factor);
      host_.Key(s.key, false);
      EXPECT_FLOAT_EQ(twApi_GetFloatFlag(kSphereRadius), kSphereRadiusStart * s.factor) << "the key-up steps again";
    }
  }
}

}  // namespace
