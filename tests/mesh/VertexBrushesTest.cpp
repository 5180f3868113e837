// The interactive vertex brushes as the desktop program drives them: a
// grid in the z = 0 plane, seen from the front, with one vertex raised
// into a bump, brushed with the screen-circle brushes through the pointer
// calls of the API.
//
// Smoothing lowers the bump and nothing stays selected or weighted after
// the stroke; the relaxing smoother (method 22) moves positions only when
// the stroke ends, also when the tool is left or suspended (Alt) or F5
// switches the plane widget on mid-stroke, and leaves a mesh alone that
// has no working copy.  Sculpting moves along
// the normal, not with Ctrl, smooths with Shift and follows the face under
// the cursor for direction 1.  Painting: vertex colours, the Shift pick,
// layer values with Ctrl, the stroke maxima after Commit and Undo, and the
// display flags each brush restores.  Cloning copies from the picked
// source, nothing before a source, continues the copy in a second stroke
// and keeps the last weights, also when Alt ends the stroke; the
// smooth-colour brush blends a colour edge.

#include "MeshToolHost.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace vertex_brushes_test {

constexpr int kSmoothCircle = 0x305F;
constexpr int kSculptCircle = 0x306D;
constexpr int kPaintVertexCircle = 0x3074;
constexpr int kPaintFaceColourCircle = 0x307A;
constexpr int kPaintLayerCircle = 0x307C;
constexpr int kCloneCircle = 0x3075;
constexpr int kSmoothColour = 0x307D;
constexpr int kSelectionTool = 0x3000;

constexpr int kPositions = 27;
constexpr int kWorking = 30;
constexpr int kSurfacePoints = 49;
constexpr int kWeights = 31;
constexpr int kStrokeMaxima = 17;
constexpr int kColours = 33;
constexpr int kFaceLayer = 4;
constexpr int kFaceColours = 32;

constexpr int kFlagKeptOff = 0x10002;
constexpr int kFlagHeadLight = 0x10200;
constexpr int kFlagLightA = 0x10201;
constexpr int kFlagShininess = 0x10210;
constexpr int kFlagColourMode = 0x20071;
constexpr int kFlagLayerValue = 0x20088;
constexpr int kFlagPaintMethod = 0x24000;
constexpr int kFlagWeightScale = 0x41000;
constexpr int kFlagStrength = 0x44000;
constexpr int kFlagOffset = 0x44001;
constexpr int kFlagSphereRadius = 0x44002;
constexpr int kFlagPaintColour = 0x72000;
constexpr int kAltKey = 0x12;
constexpr int kF5Key = 0x74;

constexpr float kCell = 0.1f;
constexpr int kCells = 40;
constexpr float kLow = -2.0f;
constexpr float kBump = 0.3f;

// A 4 x 4 grid of 0.1 cells centred on the origin; with `bump` the vertex
// at the origin is raised.  Corners are matched by position, so the weld
// of the import keeps one vertex there.
MeshFixtures::Soup BumpedGrid(bool bump)
{
  MeshFixtures::Soup soup = MeshFixtures::Grid({kLow, kLow, 0.0f}, kCell, kCells, kCells);
  if (bump)
    for (auto& triangle : soup)
      for (auto& corner : triangle)
        if (std::fabs(corner.x) < 1e-4f && std::fabs(corner.y) < 1e-4f)
          corner.z = kBump;
  return soup;
}

class VertexBrushes : public ::testing::Test {
protected:
  void Start(bool bump = true)
  {
    // Without the test module: its spies would stand in for the smoothing
    // and sculpting tasks.
    host = std::make_unique<MeshToolHost>(false);
    ASSERT_TRUE(host->Ready());
    grid = host->Import("grid", BumpedGrid(bump));
    ASSERT_GE(grid, 0);
    twApp* app = host->App();
    app->SetFloatFlag(kFlagWeightScale, 1.0f, true);
    app->SetFloatFlag(kFlagStrength, 1.0f, true);
    app->SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 30.0f, true);
  }

  void Enter(int toolId)
  {
    ASSERT_TRUE(host->SetTool(toolId));
    ASSERT_TRUE(host->SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host->Oracle());
  }

  twSurfaceMgr* Meshes() const { return host->App()->GetDataBaseMgr()->GetSurfaceMgr(); }
  twPointSet* Vertices(int mesh = -1) const { return Meshes()->GetMesh(mesh < 0 ? grid : mesh)->GetPointSetSlot(0); }
  twTriSet* Faces(int mesh = -1) const { return Meshes()->GetMesh(mesh < 0 ? grid : mesh)->GetTriSet(); }

  // Window pixel of a point of the plane.
  twVec2f At(double x, double y) const { return twVec2f(oracle->Window({x, y, 0.0})); }

  std::vector<twVec3f> Positions(int mesh = -1) const
  {
    twPointSet* v = Vertices(mesh);
    std::vector<twVec3f> out;
    for (int i = 0; i < v->GetNumElements(); ++i)
      out.push_back(*v->GetPoint(i));
    return out;
  }

  // Whether two position lists are equal, without printing them.
  static bool Same(const std::vector<twVec3f>& a, const std::vector<twVec3f>& b) { return a == b; }

  // The vertex nearest to (x, y) in the plane.
  int VertexAt(double x, double y, int mesh = -1) const
  {
    twPointSet* v = Vertices(mesh);
    int best = -1;
    double bestD = 1e30;
    for (int i = 0; i < v->GetNumElements(); ++i) {
      const twVec3f p = *v->GetPoint(i);
      const double d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }

  // Largest weight on the mesh; -1 without attribute 31.
  float MaxWeight(int mesh = -1) const
  {
    twPointSet* v = Vertices(mesh);
    const float* w = v->GetAttributeArrayFloat(kWeights);
    if (!w)
      return -1.0f;
    float m = 0.0f;
    for (int i = 0; i < v->GetNumElements(); ++i)
      m = std::max(m, w[i]);
    return m;
  }

  TData32 Colour(int vertex, int mesh = -1) const
  {
    TData32* c = Vertices(mesh)->GetValueTData32(kColours, vertex);
    return c ? *c : TData32{};
  }

  // A short stroke around (x, y) of the plane.
  void Stroke(double x, double y, int modifiers = MeshToolHost::kNone)
  {
    const twVec2f c = At(x, y);
    host->Gesture(MeshToolHost::kLeft, {c, {c.x + 2, c.y}, {c.x + 4, c.y}}, modifiers);
  }

  // Vertex colours set to one colour by the paint brush (paint method 0,
  // full colour), around (x, y).
  void PaintBlob(double x, double y, const twVec4f& colour)
  {
    twApp* app = host->App();
    app->SetLongFlag(kFlagPaintMethod, 0, true);
    app->SetVec4fFlag(kFlagPaintColour, colour, true);
    Stroke(x, y);
  }

  std::unique_ptr<MeshToolHost> host;
  std::unique_ptr<MeshOracle> oracle;
  int grid = -1;
};

// --- Smoothing ------------------------------------------------------------------------------

TEST_F(VertexBrushes, SmoothStrokeLowersTheBumpAndLeavesNoSelectionNorWeights)
{
  Start();
  Enter(kSmoothCircle);
  const std::vector<twVec3f> before = Positions();
  const int top = VertexAt(0, 0);
  const int far = VertexAt(1.5, 1.5);
  Stroke(0, 0);
  const std::vector<twVec3f> after = Positions();
  EXPECT_LT(after[top].z, before[top].z - 0.01f);
  EXPECT_EQ(after[far].z, before[far].z);
  EXPECT_EQ(after[far].x, before[far].x);
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
  EXPECT_EQ(MaxWeight(), 0.0f) << "attribute 31 exists and is 0 while the brush is current";

  ASSERT_TRUE(host->SetTool(kSelectionTool));
  EXPECT_FALSE(Vertices()->HasAttribute(kWeights));
}

// Method 22 works on one working copy for the whole stroke: the positions
// change once, when the stroke ends, however it ends.  Left mid-stroke,
// the release goes to the selection tool and is not sent.  F5 with the
// button held ends the stroke as the release would, then switches the
// plane widget on, which takes the rest of the gesture: the release that
// follows changes nothing more.
enum class StrokeEnd { Release, ExitTool, AltSuspends, F5 };

std::string StrokeEndName(const ::testing::TestParamInfo<StrokeEnd>& info)
{
  static const char* const names[] = {"Release", "ExitTool", "AltSuspends", "F5"};
  return names[static_cast<int>(info.param)];
}

class RelaxingStroke : public VertexBrushes, public ::testing::WithParamInterface<StrokeEnd> {};

TEST_P(RelaxingStroke, MovesPositionsAtStrokeEndOnly)
{
  Start();
  auto* defaults = dynamic_cast<twTaskDataSmoothMesh*>(host->App()->GetTaskMgr()->GetDefaultTaskData(0x200C));
  ASSERT_NE(defaults, nullptr);
  defaults->smoothedQuantity = 0;
  defaults->positionMethod = 22;
  Enter(kSmoothCircle);
  const std::vector<twVec3f> before = Positions();
  const twVec2f c = At(0.05, 0.05);
  host->Press(MeshToolHost::kLeft, c.x, c.y);
  host->Drag(c.x + 3, c.y);
  host->Drag(c.x + 6, c.y);
  EXPECT_TRUE(Same(Positions(), before)) << "positions stay while the stroke runs";
  EXPECT_TRUE(Vertices()->HasAttribute(kWorking));
  EXPECT_TRUE(Vertices()->HasAttribute(kSurfacePoints));

  switch (GetParam()) {
    case StrokeEnd::Release:
      host->Release(MeshToolHost::kLeft, c.x + 6, c.y);
      break;
    case StrokeEnd::ExitTool:
      ASSERT_TRUE(host->SetTool(kSelectionTool));
      break;
    case StrokeEnd::AltSuspends:
      host->Key(kAltKey, true);
      host->Release(MeshToolHost::kLeft, c.x + 6, c.y);
      host->Key(kAltKey, false);
      break;
    case StrokeEnd::F5: {
      host->KeyStroke(kF5Key);
      const std::vector<twVec3f> ended = Positions();
      EXPECT_FALSE(Same(ended, before)) << "written back at F5";
      EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
      EXPECT_EQ(MaxWeight(), 0.0f);
      host->Drag(c.x + 9, c.y);
      host->Release(MeshToolHost::kLeft, c.x + 9, c.y);
      EXPECT_TRUE(Same(Positions(), ended)) << "the widget took the rest of the gesture";
      break;
    }
  }
  EXPECT_FALSE(Same(Positions(), before));
  EXPECT_FALSE(Vertices()->HasAttribute(kWorking));
  EXPECT_FALSE(Vertices()->HasAttribute(kSurfacePoints));
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
  if (GetParam() != StrokeEnd::ExitTool)
    EXPECT_EQ(MaxWeight(), 0.0f);
  else
    EXPECT_FALSE(Vertices()->HasAttribute(kWeights));
}

INSTANTIATE_TEST_SUITE_P(Ends, RelaxingStroke,
                         ::testing::Values(StrokeEnd::Release, StrokeEnd::ExitTool, StrokeEnd::AltSuspends,
                                           StrokeEnd::F5),
                         StrokeEndName);

// A mesh hidden at stroke begin gets no working copy and must keep its
// positions; one hidden during the stroke still gives its copy back.
TEST_F(VertexBrushes, RelaxingStrokeEndTouchesOnlyMeshesWithAWorkingCopy)
{
  Start();
  // The same grid in the same place, hidden: it is neither drawn nor
  // picked.
  const int other = host->Import("other", BumpedGrid(true));
  ASSERT_GE(other, 0);
  auto* defaults = dynamic_cast<twTaskDataSmoothMesh*>(host->App()->GetTaskMgr()->GetDefaultTaskData(0x200C));
  ASSERT_NE(defaults, nullptr);
  defaults->smoothedQuantity = 0;
  defaults->positionMethod = 22;
  Meshes()->GetMesh(other)->SetVisible(false, true);
  Enter(kSmoothCircle);
  const std::vector<twVec3f> otherBefore = Positions(other);
  const std::vector<twVec3f> before = Positions();

  const twVec2f c = At(0.05, 0.05);
  host->Press(MeshToolHost::kLeft, c.x, c.y);
  host->Drag(c.x + 3, c.y);
  EXPECT_FALSE(Vertices(other)->HasAttribute(kWorking));
  Meshes()->GetMesh(grid)->SetVisible(false, true);
  host->Release(MeshToolHost::kLeft, c.x + 3, c.y);

  EXPECT_TRUE(Same(Positions(other), otherBefore));
  EXPECT_FALSE(Same(Positions(), before)) << "the hidden mesh's copy was written back";
  EXPECT_FALSE(Vertices()->HasAttribute(kWorking));
  EXPECT_FALSE(Vertices()->HasAttribute(kSurfacePoints));
}

// --- Sculpting ------------------------------------------------------------------------------

class SculptBrush : public VertexBrushes {
protected:
  // Absolute offsets of 0.05 outwards along the normals from the current
  // positions, weighted.
  twTaskDataSculptMesh* Defaults()
  {
    auto* d = dynamic_cast<twTaskDataSculptMesh*>(host->App()->GetTaskMgr()->GetDefaultTaskData(0x200D));
    if (d) {
      d->direction = 0;
      d->relative = 0;
      d->source = 2;
      d->indent = false;
      d->weighted = true;
    }
    host->App()->SetFloatFlag(kFlagOffset, 0.05f, true);
    return d;
  }
};

struct SculptCase {
  const char* name;
  int modifiers;
  bool moves;
  bool lowersBump;
};

class SculptModifiers : public SculptBrush, public ::testing::WithParamInterface<SculptCase> {};

TEST_P(SculptModifiers, PlainMovesCtrlKeepsShiftSmooths)
{
  const SculptCase& c = GetParam();
  Start();
  ASSERT_NE(Defaults(), nullptr);
  host->App()->SetBooleanFlag(kFlagKeptOff, true, true);
  Enter(kSculptCircle);
  EXPECT_FALSE(host->App()->GetBooleanFlag(kFlagKeptOff));
  const std::vector<twVec3f> before = Positions();
  const int near = VertexAt(0.2, 0.0);
  const int top = VertexAt(0, 0);
  Stroke(0.2, 0.0, c.modifiers);
  const std::vector<twVec3f> after = Positions();
  if (c.moves)
    EXPECT_FALSE(Same(after, before));
  else
    EXPECT_TRUE(Same(after, before));
  if (c.lowersBump)
    EXPECT_LT(after[top].z, before[top].z);
  else if (c.moves)
    EXPECT_GT(after[near].z, before[near].z) << "outwards along the normal (+z)";
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
  EXPECT_EQ(MaxWeight(), 0.0f);

  ASSERT_TRUE(host->SetTool(kSelectionTool));
  EXPECT_TRUE(host->App()->GetBooleanFlag(kFlagKeptOff)) << "restored on exit";
}

INSTANTIATE_TEST_SUITE_P(Table, SculptModifiers,
                         ::testing::Values(SculptCase{"plain", MeshToolHost::kNone, true, false},
                                           SculptCase{"ctrl", MeshToolHost::kCtrl, false, false},
                                           SculptCase{"shift", MeshToolHost::kShift, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Direction 1: along the normal of the face under the cursor.  A click on
// the slope of the bump moves every vertex of the footprint along that one
// tilted normal (along their own normals they would spread apart).
TEST_F(SculptBrush, DirectionOneFollowsTheFaceUnderTheCursor)
{
  Start();
  twTaskDataSculptMesh* d = Defaults();
  ASSERT_NE(d, nullptr);
  d->direction = 1;
  Enter(kSculptCircle);
  const std::vector<twVec3f> before = Positions();
  const twVec2f c = At(0.05, 0.03);
  host->Click(MeshToolHost::kLeft, c.x, c.y);
  const std::vector<twVec3f> after = Positions();
  std::vector<twVec3f> moves;
  for (size_t i = 0; i < before.size(); ++i) {
    const twVec3f m = after[i] - before[i];
    const float length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    if (length > 1e-4f)
      moves.push_back(m * (1.0f / length));
  }
  ASSERT_GE(moves.size(), 3u);
  EXPECT_LT(moves[0].z, 0.99f) << "the slope's normal is tilted";
  for (const twVec3f& m : moves) {
    EXPECT_NEAR(m.x, moves[0].x, 1e-3f);
    EXPECT_NEAR(m.y, moves[0].y, 1e-3f);
    EXPECT_NEAR(m.z, moves[0].z, 1e-3f);
  }
}

// --- Painting -------------------------------------------------------------------------------

TEST_F(VertexBrushes, PaintVertexColoursAndPickTheColourBack)
{
  Start(false);
  Enter(kPaintVertexCircle);
  PaintBlob(0, 0, twVec4f(1.0f, 0.0f, 0.0f, 1.0f));
  const TData32 painted = Colour(VertexAt(0, 0));
  EXPECT_EQ(painted.rgba.r, 255);
  EXPECT_EQ(painted.rgba.g, 0);
  EXPECT_EQ(Colour(VertexAt(1.5, 1.5)).rgba.r, 0) << "outside the brush";
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);

  // Shift picks: the paint colour becomes the colour under the cursor.
  host->App()->SetVec4fFlag(kFlagPaintColour, twVec4f(0.0f, 0.0f, 1.0f, 1.0f), true);
  host->Drain();
  const twVec2f c = At(0.02, 0.02);
  host->Click(MeshToolHost::kLeft, c.x, c.y, MeshToolHost::kShift);
  const twVec4f picked = host->App()->GetVec4fFlag(kFlagPaintColour);
  EXPECT_FLOAT_EQ(picked.x, 1.0f);
  EXPECT_FLOAT_EQ(picked.y, 0.0f);
  EXPECT_FLOAT_EQ(picked.z, 0.0f);
  EXPECT_FLOAT_EQ(picked.w, 1.0f);
  const std::vector<twMsg> msgs = host->Drain();
  const int expected[3][2] = {{68, 255}, {69, 0}, {70, 0}};
  for (const auto& [code, value] : expected) {
    const std::vector<twMsg> found = MeshToolHost::Of(msgs, twMsg::kNotice, code);
    ASSERT_EQ(found.size(), 1u) << code;
    EXPECT_EQ(static_cast<int>(found[0].words[0]), value);
  }
  EXPECT_EQ(Colour(VertexAt(0, 0)).rgba.b, 0) << "a pick paints nothing";
}

// Face colours (mode 1): the Shift pick reads the picked face's colour
// (face attribute 32) and gives it back divided by 255, with the messages.
TEST_F(VertexBrushes, PaintFaceColoursAndPickTheColourBack)
{
  Start(false);
  Enter(kPaintFaceColourCircle);
  PaintBlob(0, 0, twVec4f(0.2f, 0.6f, 1.0f, 1.0f));
  int mesh = -1, face = -1;
  const twVec2f c = At(0.02, 0.02);
  oracle->Hit(twVec2d(c.x, c.y), &mesh, &face);
  ASSERT_GE(face, 0);
  const TData32* painted = Faces()->GetValueTData32(kFaceColours, face);
  ASSERT_NE(painted, nullptr);
  ASSERT_EQ(painted->rgba.r, 51);
  ASSERT_EQ(painted->rgba.g, 153);
  ASSERT_EQ(painted->rgba.b, 255);

  host->App()->SetVec4fFlag(kFlagPaintColour, twVec4f(0.0f, 0.0f, 0.0f, 0.5f), true);
  host->Drain();
  host->Click(MeshToolHost::kLeft, c.x, c.y, MeshToolHost::kShift);
  const twVec4f picked = host->App()->GetVec4fFlag(kFlagPaintColour);
  EXPECT_FLOAT_EQ(picked.x, 51 / 255.0f);
  EXPECT_FLOAT_EQ(picked.y, 153 / 255.0f);
  EXPECT_FLOAT_EQ(picked.z, 1.0f);
  EXPECT_FLOAT_EQ(picked.w, 1.0f);
  const std::vector<twMsg> msgs = host->Drain();
  const int expected[3][2] = {{68, 51}, {69, 153}, {70, 255}};
  for (const auto& [code, value] : expected) {
    const std::vector<twMsg> found = MeshToolHost::Of(msgs, twMsg::kNotice, code);
    ASSERT_EQ(found.size(), 1u) << code;
    EXPECT_EQ(static_cast<int>(found[0].words[0]), value);
  }
}

// Commit and Undo end the stroke maxima, so the next stroke paints again.
TEST_F(VertexBrushes, PaintCommitAndUndoZeroTheStrokeMaxima)
{
  Start(false);
  Enter(kPaintVertexCircle);
  host->App()->SetLongFlag(kFlagPaintMethod, 1, true);
  host->App()->SetVec4fFlag(kFlagPaintColour, twVec4f(1.0f, 1.0f, 0.0f, 1.0f), true);
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "undo");
    Stroke(0, 0);
    const float* maxima = Vertices()->GetAttributeArrayFloat(kStrokeMaxima);
    ASSERT_NE(maxima, nullptr);
    EXPECT_GT(maxima[VertexAt(0, 0)], 0.0f);
    twToolMgr* tools = host->App()->GetToolMgr();
    if (commit)
      tools->Commit();
    else
      tools->Undo(false);
    maxima = Vertices()->GetAttributeArrayFloat(kStrokeMaxima);
    ASSERT_NE(maxima, nullptr);
    for (int i = 0; i < Vertices()->GetNumElements(); ++i)
      ASSERT_EQ(maxima[i], 0.0f) << i;
  }
}

TEST_F(VertexBrushes, LayerValuesWithCtrlPaintZeroAndKeepTheChosenValue)
{
  Start(false);
  Enter(kPaintLayerCircle);
  host->App()->SetLongFlag(kFlagLayerValue, 5, true);
  Stroke(-1, 0);
  Stroke(1, 0);
  Stroke(1, 0, MeshToolHost::kCtrl);
  twTriSet* faces = Faces();
  ASSERT_TRUE(faces->HasAttribute(kFaceLayer));
  auto faceNear = [&](double x, double y) {
    int m = -1, f = -1;
    oracle->Hit(twVec2d(At(x, y).x, At(x, y).y), &m, &f);
    return f;
  };
  EXPECT_EQ(faces->GetValueUShort(kFaceLayer, faceNear(-1, 0)), 5);
  EXPECT_EQ(faces->GetValueUShort(kFaceLayer, faceNear(1, 0)), 0) << "Ctrl painted layer 0 over the 5";
  EXPECT_EQ(host->App()->GetLongFlag(kFlagLayerValue), 5);

  // Shift picks the face's value.
  host->App()->SetLongFlag(kFlagLayerValue, 9, true);
  const twVec2f c = At(-1, 0);
  host->Click(MeshToolHost::kLeft, c.x, c.y, MeshToolHost::kShift);
  EXPECT_EQ(host->App()->GetLongFlag(kFlagLayerValue), 5);
}

// Leaving a brush that shows vertex colours gives the light flags back;
// the face colour and layer brushes leave them alone.
struct ExitCase {
  const char* name;
  int tool;
  bool restores;
};

class BrushExit : public VertexBrushes, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(BrushExit, RestoresTheLightFlagsOfTheVertexColourBrushes)
{
  const ExitCase& c = GetParam();
  Start(false);
  twApp* app = host->App();
  ASSERT_TRUE(host->SetTool(c.tool));
  if (c.restores) {
    EXPECT_FALSE(app->GetBooleanFlag(kFlagHeadLight));
    EXPECT_TRUE(app->GetBooleanFlag(kFlagLightA));
    EXPECT_TRUE(app->GetBooleanFlag(kFlagShininess));
  }
  // Set against the defaults, so that only a restore changes them.
  app->SetBooleanFlag(kFlagHeadLight, false, true);
  app->SetBooleanFlag(kFlagLightA, true, true);
  app->SetBooleanFlag(kFlagShininess, true, true);
  const int colourMode = app->GetLongFlag(kFlagColourMode);
  ASSERT_TRUE(host->SetTool(kSelectionTool));
  EXPECT_EQ(app->GetBooleanFlag(kFlagHeadLight), c.restores);
  EXPECT_EQ(app->GetBooleanFlag(kFlagLightA), !c.restores);
  EXPECT_EQ(app->GetBooleanFlag(kFlagShininess), !c.restores);
  EXPECT_EQ(app->GetLongFlag(kFlagColourMode), colourMode) << "the colour mode stays";
  EXPECT_FALSE(Vertices()->HasAttribute(kStrokeMaxima));
}

INSTANTIATE_TEST_SUITE_P(Table, BrushExit,
                         ::testing::Values(ExitCase{"PaintVertexColours", kPaintVertexCircle, true},
                                           ExitCase{"Clone", kCloneCircle, true},
                                           ExitCase{"SmoothColour", kSmoothColour, true},
                                           ExitCase{"PaintFaceColours", kPaintFaceColourCircle, false},
                                           ExitCase{"PaintLayerValues", kPaintLayerCircle, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Cloning --------------------------------------------------------------------------------

class CloneBrush : public VertexBrushes {
protected:
  // A red blob at (-1, 1) and a green one at (0, 1); then the clone brush.
  void Prepare()
  {
    Start(false);
    host->App()->SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 12.0f, true);
    Enter(kPaintVertexCircle);
    PaintBlob(-1, 1, twVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    PaintBlob(0, 1, twVec4f(0.0f, 1.0f, 0.0f, 1.0f));
    host->App()->SetLongFlag(kFlagPaintMethod, 1, true);
    Enter(kCloneCircle);
  }

  void Tap(double x, double y, int modifiers = MeshToolHost::kNone)
  {
    const twVec2f c = At(x, y);
    host->Click(MeshToolHost::kLeft, c.x, c.y, modifiers);
  }
};

TEST_F(CloneBrush, BeforeAnySourceCopiesNothing)
{
  Prepare();
  Tap(-1, -1);
  const TData32 c = Colour(VertexAt(-1, -1));
  EXPECT_EQ(c.rgba.r, 0);
  EXPECT_EQ(c.rgba.g, 0);
}

// The first stroke copies from the source; it ends 1 unit to the right,
// so the source moves there too: a tap somewhere else then copies from
// the green blob, not from the red one first picked.
TEST_F(CloneBrush, CopiesFromTheSourceAndTheSecondStrokeContinuesTheCopy)
{
  Prepare();
  Tap(-1, 1, MeshToolHost::kShift);
  const twVec2f from = At(-1, -1), to = At(0, -1);
  host->Gesture(MeshToolHost::kLeft, {from, {(from.x + to.x) / 2, from.y}, to});
  const TData32 first = Colour(VertexAt(-1, -1));
  EXPECT_GT(first.rgba.r, 100) << "red copied at the stroke's start";
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
  EXPECT_GT(MaxWeight(), 0.0f) << "the clone keeps the last footprint's weights";

  Tap(1, -1);
  const TData32 second = Colour(VertexAt(1, -1));
  EXPECT_GT(second.rgba.g, 100) << "green: the source moved with the first stroke";
  EXPECT_LT(second.rgba.r, 50);
}

// Suspended mid-stroke (Alt), the clone ends its stroke as the release
// would: nothing stays selected, the last footprint keeps its weights.
TEST_F(CloneBrush, AStrokeSuspendedMidwayKeepsItsLastWeightsToo)
{
  Prepare();
  Tap(-1, 1, MeshToolHost::kShift);
  const twVec2f from = At(-1, -1);
  host->Press(MeshToolHost::kLeft, from.x, from.y);
  host->Drag(from.x + 6, from.y);
  ASSERT_GT(Meshes()->CountSelectedFaces(), 0);
  host->Key(kAltKey, true);
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
  EXPECT_GT(MaxWeight(), 0.0f);
  host->Key(kAltKey, false);
  host->Release(MeshToolHost::kLeft, from.x + 6, from.y);
  EXPECT_GT(MaxWeight(), 0.0f);
}

TEST_F(CloneBrush, ZeroRadiusBecomesTwenty)
{
  Prepare();
  host->App()->SetFloatFlag(MeshToolHost::kCircleRadiusFlag, 0.0f, true);
  Tap(-1, 1, MeshToolHost::kShift);
  Tap(1, 1);
  EXPECT_EQ(host->App()->GetFloatFlag(MeshToolHost::kCircleRadiusFlag), 20.0f);
}

// --- Smoothing colours ----------------------------------------------------------------------

TEST_F(VertexBrushes, SmoothColourBlendsAColourEdge)
{
  Start(false);
  host->App()->SetFloatFlag(kFlagSphereRadius, 0.5f, true);
  Enter(kPaintVertexCircle);
  PaintBlob(0.5, 0, twVec4f(1.0f, 1.0f, 1.0f, 1.0f));
  // The white vertex of the row y = 0 furthest to the left, and the black
  // one beside it.
  double edgeX = 0.5;
  while (edgeX > -1.0 && Colour(VertexAt(edgeX - kCell, 0)).rgba.r == 255)
    edgeX -= kCell;
  const int black = VertexAt(edgeX - kCell, 0);
  ASSERT_EQ(Colour(black).rgba.r, 0);
  Enter(kSmoothColour);
  const std::vector<twVec3f> positions = Positions();
  Stroke(edgeX - kCell, 0);
  EXPECT_GT(Colour(black).rgba.r, 0) << "white spread into the black side";
  EXPECT_TRUE(Same(Positions(), positions)) << "colours only";
  EXPECT_EQ(Meshes()->CountSelectedFaces(), 0);
}

}  // namespace vertex_brushes_test
