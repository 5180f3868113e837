// The hole tools as the desktop program drives them, on a flat grid with
// two rectangular holes (its outer border is a third boundary loop) seen
// from the front: rectangle selection of holes with the status count
// {0, 37, holes, selected}, the keys and buttons that clear, select, widen
// and delete, corner edits by double click, bridges dragged between
// boundary vertices (their outcome derived from the strip a bridge lays),
// presses on a pick picture older than the mesh, and the requests the tool
// filters: hole selections run here on a copy, fills and bridges always on
// the worker thread, ending through the timer.

#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFiller = 0x3099;        // with drag bridges
constexpr int kSimpleFiller = 0x309A;  // rectangles only
constexpr int kBridger = 0x309D;

constexpr int kTaskHoleSelection = 0x2018;
constexpr int kTaskHoleBridge = 0x2019;
constexpr int kTaskHoleFill = 0x201A;
constexpr int kFillSelectedHoles = 5;

constexpr int kFillAfterBridgeFlag = 0x10D0B;
constexpr int kCursorFlag = 0x22002;
constexpr int kPlainCursor = 27, kTargetCursor = 28;

// The grid: 12 x 8 unit cells from (-6, -4); hole A is 2 x 2 cells (8
// sides), hole B 2 x 3 cells (10 sides), the border 40 sides.
constexpr float kX0 = -6.0f, kY0 = -4.0f;
constexpr int kSidesA = 8, kSidesB = 10, kSidesBorder = 40;
// A second grid to the right with one hole C (8 sides, border 24).
constexpr float kRightX0 = 8.0f;

// A boundary vertex by its grid corner (i, j) on one of the two meshes.
struct Corner {
  bool right = false;
  double i = 0, j = 0;
};

struct HoleState {
  std::vector<int> sides;  // ascending
  std::set<int> selectedSides;
  bool operator==(const HoleState&) const = default;
};

std::string Describe(const HoleState& s)
{
  std::string out = "sides";
  for (int n : s.sides)
    out += " " + std::to_string(n);
  out += ", selected";
  for (int n : s.selectedSides)
    out += " " + std::to_string(n);
  return out;
}

class HoleTools : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    grid = host.Import("grid", MeshFixtures::Grid({kX0, kY0, 0}, 1.0f, 12, 8, {{2, 2, 2, 2}, {7, 3, 2, 3}}));
    ASSERT_GE(grid, 0);
  }

  void AddRightGrid()
  {
    right = host.Import("right", MeshFixtures::Grid({kRightX0, kY0, 0}, 1.0f, 4, 8, {{1, 3, 2, 2}}));
    ASSERT_GE(right, 0);
  }

  // Enters the tool, looks at the grid from the front and draws the frame
  // the gestures act on.
  void Enter(int toolId)
  {
    ASSERT_TRUE(host.SetTool(toolId));
    ASSERT_TRUE(host.SetViewType(4));
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    host.Drain();
  }

  twVec2f At(const Corner& c) const
  {
    const float x0 = c.right ? kRightX0 : kX0;
    return twVec2f(oracle->Window({x0 + c.i, kY0 + c.j, 0}));
  }

  twTriSet* Faces(int mesh) const
  {
    twTriMesh* m = host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(mesh);
    return m ? m->GetTriSet() : nullptr;
  }

  HoleState Holes(int mesh) const
  {
    HoleState s;
    twTriSet* faces = Faces(mesh);
    int hole = -1;
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole)) {
      const int n = static_cast<int>(faces->GetHole(hole)->vertices.size());
      s.sides.push_back(n);
      if (faces->IsHoleSelected(hole))
        s.selectedSides.insert(n);
    }
    std::sort(s.sides.begin(), s.sides.end());
    return s;
  }

  int LiveFaces(int mesh) const
  {
    twTriSet* faces = Faces(mesh);
    int n = 0;
    for (int f = 0; f < faces->GetNumElements(); ++f)
      n += faces->IsElementUsed(f) ? 1 : 0;
    return n;
  }

  // The last hole count the tool posted, if any.
  std::optional<std::pair<int, int>> LastCount()
  {
    const std::vector<twMsg> counts = MeshToolHost::Of(host.Drain(), 0, 37);
    if (counts.empty())
      return std::nullopt;
    return std::pair{counts.back().GetInt(0), counts.back().GetInt(1)};
  }

  // A rectangle between two grid corners, pressed plain and released with
  // the modifiers.
  void Band(const Corner& a, const Corner& b, int modifiers)
  {
    const twVec2f p = At(a), q = At(b);
    host.Press(MeshToolHost::kLeft, p.x, p.y);
    host.Drag((p.x + q.x) / 2, (p.y + q.y) / 2);
    host.Drag(q.x, q.y);
    host.Release(MeshToolHost::kLeft, q.x, q.y, modifiers);
  }

  twTaskData* NewRecord(int taskId) const
  {
    twTaskData* record = host.App()->GetTaskMgr()->CreateTaskData(taskId);
    if (record)
      record->AddRef();
    return record;
  }

  MeshToolHost host;
  int grid = -1, right = -1;
  std::unique_ptr<MeshOracle> oracle;
};

const Corner kAroundA0{false, 1.5, 1.5}, kAroundA1{false, 4.5, 4.5};
const Corner kAroundB0{false, 6.5, 2.5}, kAroundB1{false, 9.5, 6.5};

// The hole display is on while a hole tool is current; leaving gives the
// outline switch its old value back and clears the hole selection.
class HoleDisplay : public HoleTools, public ::testing::WithParamInterface<bool> {};

TEST_P(HoleDisplay, IsOnWhileTheToolIsCurrentAndRestoredOnLeaving)
{
  constexpr int kHoleOutlines = 0x1010D, kHoleDisplay = 0x1010E;
  twApi_SetBooleanFlag(kHoleOutlines, GetParam() ? 1 : 0);
  Enter(kFiller);
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleOutlines), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleDisplay), 1);
  host.KeyStroke('A', MeshToolHost::kCtrl);
  ASSERT_EQ(Holes(grid).selectedSides.size(), 3u);

  ASSERT_TRUE(host.SetTool(0x3000));
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleOutlines), GetParam() ? 1 : 0);
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleDisplay), 0);
  EXPECT_TRUE(Holes(grid).selectedSides.empty());
}

INSTANTIATE_TEST_SUITE_P(OutlinesBefore, HoleDisplay, ::testing::Bool());

// The constrained-mesh filler switches the constrained meshes on instead
// of the plain ones, with the same hole display.
TEST_F(HoleTools, TheConstrainedMeshFillerShowsConstrainedMeshesAndTheirHoles)
{
  constexpr int kHoleOutlines = 0x1010D, kHoleDisplay = 0x1010E, kConstrainedShown = 0x1012C;
  twApi_SetBooleanFlag(kHoleOutlines, 0);
  twApi_SetBooleanFlag(kConstrainedShown, 0);
  Enter(0xC001D);
  EXPECT_EQ(twApi_GetBooleanFlag(kConstrainedShown), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleOutlines), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleDisplay), 1);
  // Its count walks the plain meshes all the same.
  host.KeyStroke('A', MeshToolHost::kCtrl);
  EXPECT_EQ(LastCount(), (std::pair{3, 0})) << "Ctrl+a selects holes of constrained meshes only";

  ASSERT_TRUE(host.SetTool(0x3000));
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleOutlines), 0);
  EXPECT_EQ(twApi_GetBooleanFlag(kHoleDisplay), 0);
}

TEST_F(HoleTools, RectanglesKeysAndTheMiddleButtonChangeTheHoleSelection)
{
  Enter(kSimpleFiller);
  ASSERT_EQ(Holes(grid).sides, (std::vector<int>{kSidesA, kSidesB, kSidesBorder}));

  struct Step {
    const char* name;
    std::function<void()> act;
    std::optional<std::pair<int, int>> count;  // the status message, none when none is posted
    std::set<int> selected;                    // by the number of sides
  };
  const std::vector<Step> steps = {
      {"plain rectangle around A", [&] { Band(kAroundA0, kAroundA1, MeshToolHost::kNone); }, {{3, 1}}, {kSidesA}},
      {"Shift adds B", [&] { Band(kAroundB0, kAroundB1, MeshToolHost::kShift); }, {{3, 2}}, {kSidesA, kSidesB}},
      {"Ctrl removes A", [&] { Band(kAroundA0, kAroundA1, MeshToolHost::kCtrl); }, {{3, 1}}, {kSidesB}},
      {"plain replaces by A", [&] { Band(kAroundA0, kAroundA1, MeshToolHost::kNone); }, {{3, 1}}, {kSidesA}},
      {"middle button clears",
       [&] {
         const twVec2f p = At({false, 0.5, 0.5});
         host.Click(MeshToolHost::kMiddle, p.x, p.y);
       },
       {{3, 0}},
       {}},
      {"Ctrl+a selects every hole", [&] { host.KeyStroke('A', MeshToolHost::kCtrl); }, {{3, 3}},
       {kSidesA, kSidesB, kSidesBorder}},
      {"Ctrl+i inverts", [&] { host.KeyStroke('I', MeshToolHost::kCtrl); }, {{3, 0}}, {}},
      {"a without Ctrl does nothing", [&] { host.KeyStroke('A'); }, std::nullopt, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(LastCount(), step.count);
    EXPECT_EQ(Holes(grid).selectedSides, step.selected);
  }
}

TEST_F(HoleTools, TheRectangleIsShownWhileDraggedAndGoneAfterTheRelease)
{
  Enter(kSimpleFiller);
  const std::vector<unsigned char> picture = host.Pixels();
  // Inside hole A, where no face is: no hole is selected, so the
  // selection layer the release draws adds nothing.
  const twVec2f a = At({false, 2.2, 2.2}), b = At({false, 3.8, 3.7});
  host.Press(MeshToolHost::kLeft, a.x, a.y);
  host.Drag((a.x + b.x) / 2, (a.y + b.y) / 2);
  host.Drag(b.x, b.y);
  EXPECT_GT(MeshToolHost::Differences(picture, host.Pixels()), 0);
  host.Release(MeshToolHost::kLeft, b.x, b.y);
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  EXPECT_EQ(LastCount(), (std::pair{3, 0}));
}

TEST_F(HoleTools, DeleteWidensTheSelectedHolesOnly)
{
  Enter(kSimpleFiller);
  const int faces = LiveFaces(grid);
  host.KeyStroke(MeshToolHost::kDeleteKey);
  EXPECT_EQ(LiveFaces(grid), faces) << "no hole selected: nothing changes";
  // The pick pictures are drawn anew with the frame the timer gives.
  ASSERT_TRUE(host.Redraw());

  Band(kAroundA0, kAroundA1, MeshToolHost::kNone);
  ASSERT_EQ(Holes(grid).selectedSides, std::set<int>{kSidesA});
  host.KeyStroke(MeshToolHost::kDeleteKey);
  // Every face at a corner of A's loop went: a wider loop took its place.
  EXPECT_LT(LiveFaces(grid), faces);
  const HoleState after = Holes(grid);
  ASSERT_EQ(after.sides.size(), 3u) << Describe(after);
  EXPECT_EQ(after.sides[0], kSidesB) << Describe(after);
  EXPECT_GT(after.sides[1], kSidesA) << Describe(after);
  EXPECT_TRUE(after.selectedSides.empty());
  twTriMesh* mesh = host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(grid);
  twTriSet* faceSet = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int f = 0; f < faceSet->GetNumElements(); ++f) {
    if (!faceSet->IsElementUsed(f))
      continue;
    for (int k = 0; k < 3; ++k) {
      const twVec3f* p = vertices->GetPoint(faceSet->GetFaceVertices(f)[k]);
      const double i = p->x - kX0, j = p->y - kY0;
      EXPECT_FALSE(i >= 1.99 && i <= 4.01 && j >= 1.99 && j <= 4.01) << "face " << f << " at " << i << ", " << j;
    }
  }
}

TEST_F(HoleTools, EscDeletesTheSelectedFaces)
{
  Enter(kSimpleFiller);
  twTriSet* faces = Faces(grid);
  const int before = LiveFaces(grid);
  for (int f : {0, 1, 2, 3})
    faces->SelectElement(f, false);
  host.KeyStroke(MeshToolHost::kEscapeKey);
  EXPECT_EQ(LiveFaces(grid), before - 4);
  EXPECT_EQ(Faces(grid)->GetNumSelectedElements(), 0);
}

// Double clicks on a corner of hole A.
struct CornerCase {
  const char* name;
  int modifiers;
  int faceChange;  // sign of the change of the face count
  int sidesA;      // sides of the hole that was A afterwards

  // Found by gtest through argument-dependent lookup only, so that it
  // never joins another file's PrintTo overloads.
  friend void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }
};

class HoleCornerEdit : public HoleTools, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(HoleCornerEdit, ADoubleClickOnABoundaryCornerEditsIt)
{
  const CornerCase& c = GetParam();
  Enter(kFiller);
  const int faces = LiveFaces(grid);
  const twVec2f corner = At({false, 2, 2});
  host.DoubleClick(MeshToolHost::kLeft, corner.x, corner.y, c.modifiers);
  const int change = LiveFaces(grid) - faces;
  EXPECT_EQ((change > 0) - (change < 0), c.faceChange);
  const HoleState after = Holes(grid);
  ASSERT_EQ(after.sides.size(), 3u) << Describe(after);
  std::vector<int> expected{kSidesB, kSidesBorder, c.sidesA};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after.sides, expected) << Describe(after);
  EXPECT_TRUE(LastCount().has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, HoleCornerEdit,
                         ::testing::Values(
                             // The corner closes with one triangle: one side fewer.
                             CornerCase{"CloseCorner", MeshToolHost::kNone, 1, kSidesA - 1},
                             // The faces around the corner vertex go: the loop grows.
                             CornerCase{"CtrlDeletesAtCorner", MeshToolHost::kCtrl, -1, kSidesA + 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag from a boundary vertex of A to a drop point.
struct BridgeCase {
  const char* name;
  int tool;
  bool fillAfterBridge;
  Corner grab;
  std::optional<Corner> drop;  // none: the background
  int modifiers;               // held during the drag and the release
  int cursor;                  // over the drop point
  // The sides of the grid's loops afterwards, ascending; none when nothing
  // ran.
  std::vector<int> sides;

  friend void PrintTo(const BridgeCase& c, std::ostream* os) { *os << c.name; }
};

class HoleBridge : public HoleTools, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(HoleBridge, ADragFromABoundaryVertexBridgesWhereItIsDropped)
{
  const BridgeCase& c = GetParam();
  AddRightGrid();
  twApi_SetBooleanFlag(kFillAfterBridgeFlag, c.fillAfterBridge ? 1 : 0);
  Enter(c.tool);
  const HoleState before = Holes(grid);
  const int rightFaces = LiveFaces(right);
  const std::vector<unsigned char> picture = host.Pixels();

  const twVec2f from = At(c.grab);
  const twVec2f to = c.drop ? At(*c.drop) : twVec2f{5, 5};
  {
    MeshToolHost::Held held(c.modifiers);
    host.Press(MeshToolHost::kLeft, from.x, from.y);
    host.Drag((from.x + to.x) / 2 + 7, (from.y + to.y) / 2 + 5);
    host.Drag(to.x, to.y);
    EXPECT_EQ(twApi_GetLongFlag(kCursorFlag), c.cursor);
    EXPECT_GT(MeshToolHost::Differences(picture, host.Pixels()), 0) << "the bridge lines are shown";
    host.Release(MeshToolHost::kLeft, to.x, to.y);
  }

  EXPECT_EQ(LiveFaces(right), rightFaces);
  const HoleState after = Holes(grid);
  if (c.sides.empty()) {
    EXPECT_EQ(after, before) << Describe(after);
    EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "the lines are gone";
    return;
  }
  EXPECT_EQ(after.sides, c.sides) << Describe(after);
  EXPECT_TRUE(after.selectedSides.empty()) << Describe(after);
}

const Corner kBottomOfA{false, 3, 2}, kTopOfA{false, 3, 4}, kRightOfA{false, 4, 3}, kLeftOfB{false, 7, 4};
const Corner kLeftOfC{true, 1, 4};

// A bridge is a strip of faces between the edge that ends at the grabbed
// vertex (from the vertex before it in the loop) and the edge that starts
// at the dropped one, in unit segments across the gap.
//  - Inside A, from (3, 2) to (3, 4): the strip runs from the edge
//    (2, 2)-(3, 2) to (3, 4)-(2, 4) and covers A's left column in two
//    segments.  The right part is a loop of 6 sides (with the strip's rail
//    vertex at (3, 3)); the left one lies between the strip's outer rail
//    and A's left side, 4 sides with a new vertex on top of (2, 3): a slit
//    without area.  The fill after the bridge closes the 6 sides and leaves
//    the slit open, as no fill can close it soundly.
//  - From A at (4, 3) to B at (7, 4): one loop of A's and B's sides less
//    the strip's two end edges plus two rails of three segments across the
//    three-cell gap: 8 + 10 - 2 + 6 = 22.
const std::vector<int> kSplitA{4, 6, kSidesB, kSidesBorder};
const std::vector<int> kSplitAFilled{4, kSidesB, kSidesBorder};
const std::vector<int> kJoinedAB{22, kSidesBorder};

INSTANTIATE_TEST_SUITE_P(
    Table, HoleBridge,
    ::testing::Values(
        BridgeCase{"SameHole", kBridger, false, kBottomOfA, kTopOfA, MeshToolHost::kNone, kTargetCursor, kSplitA},
        BridgeCase{"SameHoleFilled", kBridger, true, kBottomOfA, kTopOfA, MeshToolHost::kNone, kTargetCursor,
                   kSplitAFilled},
        BridgeCase{"SameHoleByTheFiller", kFiller, false, kBottomOfA, kTopOfA, MeshToolHost::kNone, kTargetCursor,
                   kSplitA},
        // From A to B the two become one, with or without the fill flag.
        BridgeCase{"OtherHoleWithShift", kBridger, false, kRightOfA, kLeftOfB, MeshToolHost::kShift,
                   kTargetCursor, kJoinedAB},
        BridgeCase{"OtherHoleWithShiftFillFlag", kBridger, true, kRightOfA, kLeftOfB, MeshToolHost::kShift,
                   kTargetCursor, kJoinedAB},
        // Without Shift another hole is no target under the cursor, yet
        // the drop bridges to it all the same; with Shift the own hole is
        // no target, yet a drop there bridges inside it.
        BridgeCase{"OtherHoleWithoutShift", kBridger, false, kRightOfA, kLeftOfB, MeshToolHost::kNone,
                   kPlainCursor, kJoinedAB},
        BridgeCase{"SameHoleWithShift", kBridger, false, kBottomOfA, kTopOfA, MeshToolHost::kShift, kPlainCursor,
                   kSplitA},
        // Nothing to bridge.
        BridgeCase{"OwnVertex", kBridger, false, kBottomOfA, kBottomOfA, MeshToolHost::kNone, kPlainCursor, {}},
        BridgeCase{"OtherMesh", kBridger, false, kBottomOfA, kLeftOfC, MeshToolHost::kShift, kPlainCursor, {}},
        BridgeCase{"Background", kBridger, false, kBottomOfA, std::nullopt, MeshToolHost::kNone, kPlainCursor, {}},
        BridgeCase{"FillerBackground", kFiller, false, kBottomOfA, std::nullopt, MeshToolHost::kNone, kPlainCursor,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HoleTools, LeavingTheViewTakesTheBridgeLinesOff)
{
  Enter(kBridger);
  const std::vector<unsigned char> picture = host.Pixels();
  const twVec2f from = At(kBottomOfA), to = At({false, 5.5, 5.5});
  host.Press(MeshToolHost::kLeft, from.x, from.y);
  host.Drag(to.x, to.y);
  EXPECT_GT(MeshToolHost::Differences(picture, host.Pixels()), 0);
  host.Leave();
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  // Back in the view the drag shows them again, and a drop on nothing
  // takes them off for good.
  host.Drag(to.x + 10, to.y);
  EXPECT_GT(MeshToolHost::Differences(picture, host.Pixels()), 0);
  host.Release(MeshToolHost::kLeft, 5, 5);
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
}

// A fill request of the host: run on the worker whatever `wait` says, its
// end delivered by the timer.
class HoleFillRequest : public HoleTools, public ::testing::WithParamInterface<bool> {};

TEST_P(HoleFillRequest, RunsOnTheWorkerAndEndsThroughTheTimer)
{
  Enter(kSimpleFiller);
  Band(kAroundA0, kAroundA1, MeshToolHost::kNone);
  ASSERT_EQ(Holes(grid).selectedSides, std::set<int>{kSidesA});
  host.Drain();

  twTaskData* fill = NewRecord(kTaskHoleFill);
  ASSERT_NE(fill, nullptr);
  fill->opCode = kFillSelectedHoles;
  EXPECT_EQ(twApi_OnTaskRequest(kTaskHoleFill, fill, GetParam() ? 1 : 0), 1);
  EXPECT_EQ(fill->status, 0) << "the run worked on a copy";
  EXPECT_FALSE(LastCount().has_value()) << "nothing ends before the timer delivers it";
  ASSERT_TRUE(host.Pump());
  EXPECT_EQ(LastCount(), (std::pair{2, 0}));
  EXPECT_EQ(Holes(grid).sides, (std::vector<int>{kSidesB, kSidesBorder}));
  fill->Release();
}

INSTANTIATE_TEST_SUITE_P(Wait, HoleFillRequest, ::testing::Bool());

// A hole selection request runs at once on a copy of the request, whose
// results come back into it; the answer is the task's own, and the holes
// are counted afterwards.
struct SelectionRequestCase {
  const char* name;
  int opCode;         // 6 picks the hole at the corner below A, 9 selects all
  bool answer;
  std::pair<int, int> count;
  bool picksA;        // the pick's results came back into the request

  friend void PrintTo(const SelectionRequestCase& c, std::ostream* os) { *os << c.name; }
};

class HoleToolsSelectionRequest : public HoleTools, public ::testing::WithParamInterface<SelectionRequestCase> {};

TEST_P(HoleToolsSelectionRequest, RunsHereOnACopyAndAnswersTheTasksResult)
{
  const SelectionRequestCase& c = GetParam();
  Enter(kFiller);
  twTool* tool = host.App()->GetToolMgr()->GetCurrentTool();
  auto* request = dynamic_cast<twTaskDataMeshHoleSelection*>(NewRecord(kTaskHoleSelection));
  ASSERT_NE(request, nullptr);
  const twVec2d at = oracle->Screen({kX0 + 3.0, kY0 + 2.0, 0});
  request->opCode = c.opCode;
  request->selectBy = 2;
  request->targetKind = 0;
  request->pickX = at.x;
  request->pickY = at.y;
  request->pickLeft = at.x - 3, request->pickTop = at.y - 3;
  request->pickRight = at.x + 3, request->pickBottom = at.y + 3;
  request->pickTolerance = 6.0f;
  request->pickMatrix = host.App()->GetDisplayMgr()->GetActiveCamera()->GetWindowTransform();
  request->resultMesh = request->resultHole = request->resultVertex = -7;

  EXPECT_EQ(tool->OnTaskRequest(kTaskHoleSelection, request, false), c.answer);
  EXPECT_EQ(request->targetKind, 0x12000000) << "the request takes the tool's kind";
  EXPECT_EQ(LastCount(), c.count);
  if (c.picksA) {
    EXPECT_EQ(request->resultMesh, grid);
    const twHole* loop = Faces(grid)->GetHole(request->resultHole);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->vertices.size(), static_cast<size_t>(kSidesA));
    EXPECT_EQ(oracle->Vertex(grid, request->resultVertex), (twVec3d{kX0 + 3.0, kY0 + 2.0, 0}));
  } else {
    EXPECT_EQ(request->resultMesh, -7) << "nothing came back from a run that picked nothing";
  }
  request->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, HoleToolsSelectionRequest,
                         ::testing::Values(SelectionRequestCase{"Pick", 6, true, {3, 0}, true},
                                           SelectionRequestCase{"SelectAll", 9, true, {3, 3}, false},
                                           SelectionRequestCase{"UnknownOperation", 99, false, {3, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bridge request while the kernel is idle: the face selection is cleared
// at once, the bridge runs on the worker and ends through the timer.
TEST_F(HoleTools, ABridgeRequestWhileIdleClearsTheFacesAndRunsOnTheWorker)
{
  Enter(kBridger);
  twTriSet* faces = Faces(grid);
  std::vector<int> holes;
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    holes.push_back(hole);
  const auto holeOf = [&](int sides) {
    for (int h : holes)
      if (static_cast<int>(faces->GetHole(h)->vertices.size()) == sides)
        return h;
    return -1;
  };
  const int a = holeOf(kSidesA), b = holeOf(kSidesB);
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  // A corner of each: (4, 3) on A's right side, (7, 4) on B's left.
  const auto vertexAt = [&](int h, double i, double j) {
    for (int v : faces->GetHole(h)->vertices)
      if (oracle->Vertex(grid, v) == twVec3d{kX0 + i, kY0 + j, 0})
        return v;
    return -1;
  };
  auto* bridge = dynamic_cast<twTaskDataMeshHoleBridge*>(NewRecord(kTaskHoleBridge));
  ASSERT_NE(bridge, nullptr);
  bridge->opCode = 2;
  bridge->meshIndex = grid;
  bridge->holeA = a;
  bridge->holeB = b;
  bridge->vertexA = vertexAt(a, 4, 3);
  bridge->vertexB = vertexAt(b, 7, 4);
  ASSERT_NE(bridge->vertexA, -1);
  ASSERT_NE(bridge->vertexB, -1);
  for (int f : {0, 1, 2})
    faces->SelectElement(f, false);
  host.Drain();

  twTool* tool = host.App()->GetToolMgr()->GetCurrentTool();
  EXPECT_TRUE(tool->OnTaskRequest(kTaskHoleBridge, bridge, true));
  EXPECT_FALSE(LastCount().has_value()) << "nothing ends before the timer delivers it";
  ASSERT_TRUE(host.Pump());
  // Read once the worker is done with the mesh.  The bridge marks its own
  // strip selected (in the gap between A and B); the faces selected before
  // the request, at the grid's corner, are not any more.
  const MeshOracle now = host.Oracle();
  twTriSet* after = Faces(grid);
  for (int f = 0; f < after->GetNumElements(); ++f) {
    if (!after->IsElementUsed(f) || !after->IsElementSelected(f))
      continue;
    for (int k = 0; k < 3; ++k) {
      const twVec3d p = now.Vertex(grid, after->GetFaceVertices(f)[k]);
      EXPECT_TRUE(p.x - kX0 >= 4 && p.x - kX0 <= 7) << "face " << f << " at " << p.x - kX0 << ", " << p.y - kY0;
    }
  }
  EXPECT_EQ(LastCount(), (std::pair{2, 0}));
  EXPECT_EQ(Holes(grid).sides.size(), 2u) << Describe(Holes(grid));
  EXPECT_TRUE(Holes(grid).sides.back() == kSidesBorder) << Describe(Holes(grid));
  bridge->Release();
}

// A pick image older than the last change of the mesh: hole A was widened
// and no frame has been drawn since, so the image still shows the faces
// that went.  A press on an old corner of A grabs nothing (the bridger
// draws no lines and bridges nothing); the filler in its bridging mode
// starts a rectangle instead, which selects no hole.
class HoleToolsStalePick : public HoleTools, public ::testing::WithParamInterface<int> {};

TEST_P(HoleToolsStalePick, APressOnAnOldCornerGrabsNothing)
{
  Enter(GetParam());
  Band(kAroundA0, kAroundA1, MeshToolHost::kNone);
  host.KeyStroke(MeshToolHost::kDeleteKey);
  const HoleState widened = Holes(grid);
  const int faces = LiveFaces(grid);
  ASSERT_NE(widened.sides[1], kSidesA) << Describe(widened);
  host.Drain();

  const twVec2f from = At(kBottomOfA), to = At(kTopOfA);
  const std::vector<unsigned char> picture = host.Pixels();
  host.Press(MeshToolHost::kLeft, from.x, from.y);
  host.Drag((from.x + to.x) / 2 + 3, (from.y + to.y) / 2);
  host.Drag(to.x, to.y);
  // The filler's release draws the selection, and with it the widened
  // hole: only the bridger leaves the old picture as it was.
  if (GetParam() == kBridger) {
    EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "no bridge lines";
  }
  host.Release(MeshToolHost::kLeft, to.x, to.y);
  if (GetParam() == kBridger) {
    EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  }
  EXPECT_EQ(LiveFaces(grid), faces);
  EXPECT_EQ(Holes(grid).sides, widened.sides) << Describe(Holes(grid));
  EXPECT_TRUE(Holes(grid).selectedSides.empty());
}

// The mesh changes under a drag: Delete widens A after the press grabbed
// one of its corners, and a fresh frame lets the drop pick the widened
// loop.  The grabbed corner is no longer on any loop: the drop requests
// nothing (not even the clearing of the face selection that comes before
// a bridge).
TEST_F(HoleTools, ADropAfterTheGrabbedCornerWentBridgesNothing)
{
  Enter(kBridger);
  twTriSet* faces = Faces(grid);
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    if (faces->GetHole(hole)->vertices.size() == static_cast<size_t>(kSidesA))
      faces->SelectHole(hole);
  ASSERT_EQ(Holes(grid).selectedSides, std::set<int>{kSidesA});

  const twVec2f from = At(kBottomOfA);
  host.Press(MeshToolHost::kLeft, from.x, from.y);
  host.KeyStroke(MeshToolHost::kDeleteKey);
  ASSERT_TRUE(host.Redraw());
  const HoleState widened = Holes(grid);
  const int live = LiveFaces(grid);
  ASSERT_NE(widened.sides[1], kSidesA) << Describe(widened);
  // The widened loop's corner above the old top edge of A.
  const twVec2f to = At({false, 3, 5});
  host.Drag(to.x, to.y);
  Faces(grid)->SelectElement(0, false);
  host.Release(MeshToolHost::kLeft, to.x, to.y);
  EXPECT_EQ(Faces(grid)->GetNumSelectedElements(), 1);
  EXPECT_EQ(LiveFaces(grid), live);
  EXPECT_EQ(Holes(grid).sides, widened.sides) << Describe(Holes(grid));
}

INSTANTIATE_TEST_SUITE_P(Tools, HoleToolsStalePick, ::testing::Values(kBridger, kFiller),
                         [](const auto& info) { return info.param == kBridger ? "Bridger" : "Filler"; });

TEST_F(HoleTools, FillAndBridgeRequestsWhileBusyAreDroppedAndSaySo)
{
  Enter(kSimpleFiller);
  Band(kAroundA0, kAroundA1, MeshToolHost::kNone);
  const HoleState before = Holes(grid);

  // A spy run on the worker keeps the kernel busy until it is let go.
  twTaskData* blocker = NewRecord(MeshToolProbe::kBlockerTask);
  ASSERT_NE(blocker, nullptr);
  blocker->runMode = 1;
  ASSERT_EQ(twApi_OnTaskRequest(MeshToolProbe::kBlockerTask, blocker, 0), 1);
  while (!host.Probe()->IsWaiting(MeshToolProbe::kBlockerTask)) {
  }

  twTool* tool = host.App()->GetToolMgr()->GetCurrentTool();
  twTaskData* fill = NewRecord(kTaskHoleFill);
  twTaskData* bridge = NewRecord(kTaskHoleBridge);
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(bridge, nullptr);
  fill->opCode = kFillSelectedHoles;
  EXPECT_FALSE(tool->OnTaskRequest(kTaskHoleFill, fill, true));
  EXPECT_FALSE(tool->OnTaskRequest(kTaskHoleBridge, bridge, false));

  host.Probe()->Release(MeshToolProbe::kBlockerTask);
  ASSERT_TRUE(host.Pump());
  EXPECT_EQ(Holes(grid), before) << "the dropped fill never ran";

  // Once the kernel is idle the same request runs.
  EXPECT_TRUE(tool->OnTaskRequest(kTaskHoleFill, fill, true));
  ASSERT_TRUE(host.Pump());
  EXPECT_EQ(Holes(grid).sides, (std::vector<int>{kSidesB, kSidesBorder}));
  fill->Release();
  bridge->Release();
  blocker->Release();
}

}  // namespace
