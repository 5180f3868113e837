// The marker editors as the desktop program drives them: the editor in
// each option (0 through the test module's registration, 1 as 0x7006, 2 as
// 0x7005) against a table of gestures; the annotation request of the right
// button; the keys (select all, invert, the marker action, Delete); the
// marker strip of 'z'; the edit-marker request; the advanced editor's axis
// widget; and every marker tool without a marker manager.
//
// No module of the program registers a marker manager, so the marker
// steps run against the tests' double (tests/support/twRecordingMarkerMgr),
// which the test module registers when TW_TEST_MARKER_MANAGER is "1".

#include "MarkerEditorTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "ScopedEnv.h"
#include "twApi.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEditMarker.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace marker_editor_test {

constexpr int kMarkerKind = 0x16000000;
constexpr int kAdvancedEditor = 0x7004;
constexpr int kOption2Editor = 0x7005;
constexpr int kOption1Editor = 0x7006;
constexpr int kAnchorEditor = 0x7003;
constexpr int kOption0Editor = MarkerEditorTestTool::kToolId;
constexpr int kKeyA = 'A', kKeyI = 'I', kKeyZ = 'Z';
constexpr int kFlagTexture = 0x20074;
constexpr int kFlagAnnotation = 0x5A000;

// A symbol of the module that made the probe (the test module).
// A host whose test module offers the marker manager, with a grid of 20 x
// 20 cells over [-1, 1]^2 in the plane z = 0 facing the eye.
class MarkerScene {
public:
  MarkerScene()
  {
    if (!host.Ready())
      return;
    mesh = host.Import("grid", MeshFixtures::Grid({-1, -1, 0}, 0.1f, 20, 20));
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host.TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    if (auto* get = reinterpret_cast<std::string* (*)()>(host.TestModuleSymbol("MeshToolTestMarkerJournal")))
      journal = get();
  }

  bool Ready() const { return mesh >= 0 && markers && journal; }

  // Enters the tool and draws the frame the gestures act on.
  bool Enter(int toolId)
  {
    if (!host.SetTool(toolId) || !host.Frame())
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }

  twVec2f Pixel(const twVec3d& p) const { return twVec2f(oracle->Window(p)); }

  // A free marker at the point (the editors only read its position).
  int Add(const twVec3f& p, int kind = kMarkerKind)
  {
    const float at[3] = {p.x, p.y, p.z}, normal[3] = {0, 0, 1};
    return markers->Add(ConstrainedPoint::Explicit(p), at, normal, false, kind);
  }
  twVec3f Position(int marker)
  {
    float at[3] = {0, 0, 0};
    markers->GetMarkerPosition(at, marker, 0);
    return {at[0], at[1], at[2]};
  }
  std::vector<int> Selected()
  {
    const std::list<int>* list = markers->GetSelectionList();
    return list ? std::vector<int>(list->begin(), list->end()) : std::vector<int>();
  }
  void Select(const std::vector<int>& list)
  {
    markers->ClearSelection();
    for (const int m : list)
      markers->SelectObject(m, false);
  }
  twSurfaceMgr* Meshes() const { return host.App()->GetDataBaseMgr()->GetSurfaceMgr(); }

  // Declared first: the kernel reads it as it starts.
  ScopedEnv offer{"TW_TEST_MARKER_MANAGER", "1"};
  MeshToolHost host;
  int mesh = -1;
  twRecordingMarkerMgr* markers = nullptr;
  std::string* journal = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

// --- Gestures by option ---------------------------------------------------------------------------

// Markers A (1) at (-0.5, 0) and B (2) at (0.5, 0); S a free spot of the
// surface, O a pixel off the mesh, T where a drag ends.  'N' in the
// expected selection is the marker a press placed.
struct GestureCase {
  const char* name;
  int tool;
  std::vector<char> preselected;
  bool annotateA;
  int modifiers;
  char pressAt;
  bool dragToT;
  std::vector<char> selected;
  int placed;
  bool aMoved;
};

const GestureCase kGestureCases[] = {
    {"0 click on A picks it", kOption0Editor, {'B'}, false, 0, 'A', false, {'A'}, 0, false},
    {"1 click on A picks it", kOption1Editor, {'B'}, false, 0, 'A', false, {'A'}, 0, false},
    {"2 click on A picks it", kOption2Editor, {'B'}, false, 0, 'A', false, {'A'}, 0, false},
    {"0 click on the surface places one", kOption0Editor, {'A'}, false, 0, 'S', false, {'N'}, 1, false},
    {"1 click on the surface places one", kOption1Editor, {'A'}, false, 0, 'S', false, {'N'}, 1, false},
    {"2 click on the surface places one", kOption2Editor, {'A'}, false, 0, 'S', false, {'N'}, 1, false},
    {"0 click off the mesh places none", kOption0Editor, {'A'}, false, 0, 'O', false, {}, 0, false},
    {"2 click off the mesh places none", kOption2Editor, {'A'}, false, 0, 'O', false, {}, 0, false},
    {"0 Shift adds B", kOption0Editor, {'A'}, false, MeshToolHost::kShift, 'B', false, {'A', 'B'}, 0, false},
    {"1 Shift adds nothing", kOption1Editor, {'A'}, false, MeshToolHost::kShift, 'B', false, {'A'}, 0, false},
    {"2 Shift adds nothing", kOption2Editor, {'A'}, false, MeshToolHost::kShift, 'B', false, {'A'}, 0, false},
    {"0 Ctrl takes A out", kOption0Editor, {'A', 'B'}, false, MeshToolHost::kCtrl, 'A', false, {'B'}, 0, false},
    {"1 Ctrl takes nothing out", kOption1Editor, {'A', 'B'}, false, MeshToolHost::kCtrl, 'A', false, {'A', 'B'}, 0,
     false},
    {"2 Ctrl takes nothing out", kOption2Editor, {'A', 'B'}, false, MeshToolHost::kCtrl, 'A', false, {'A', 'B'}, 0,
     false},
    {"0 drag moves the marker", kOption0Editor, {}, false, 0, 'A', true, {'A'}, 0, true},
    {"1 drag moves nothing", kOption1Editor, {}, false, 0, 'A', true, {'A'}, 0, false},
    {"2 drag moves a marker without text", kOption2Editor, {}, false, 0, 'A', true, {'A'}, 0, true},
    {"0 drag moves an annotated marker", kOption0Editor, {}, true, 0, 'A', true, {'A'}, 0, true},
    {"2 drag keeps an annotated marker", kOption2Editor, {}, true, 0, 'A', true, {'A'}, 0, false},
    {"0 drag with two selected", kOption0Editor, {'A', 'B'}, false, MeshToolHost::kShift, 'A', true, {'A', 'B'}, 0,
     false},
    {"2 drag with two selected", kOption2Editor, {'A', 'B'}, false, MeshToolHost::kShift, 'A', true, {'A', 'B'}, 0,
     false},
};

TEST(MarkerEditorGestures, EachOptionAnswersEachGestureAsItsRowSays)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  const twVec3f a(-0.5f, 0.0f, 0.0f), b(0.5f, 0.0f, 0.0f), s(0.0f, 0.55f, 0.0f), t(0.05f, -0.55f, 0.0f);
  for (const GestureCase& c : kGestureCases) {
    SCOPED_TRACE(c.name);
    scene.markers->Reset();
    ASSERT_TRUE(scene.Enter(c.tool));
    const int markerA = scene.Add(a), markerB = scene.Add(b);
    const auto index = [&](char name) { return name == 'A' ? markerA : name == 'B' ? markerB : markerB + 1; };
    std::vector<int> pre;
    for (const char name : c.preselected)
      pre.push_back(index(name));
    scene.Select(pre);
    if (c.annotateA)
      scene.markers->SetObjectAnnotation(markerA, L"keep me here");

    const twVec2f press = c.pressAt == 'A'   ? scene.Pixel(twVec3d(a))
                          : c.pressAt == 'B' ? scene.Pixel(twVec3d(b))
                          : c.pressAt == 'S' ? scene.Pixel(twVec3d(s))
                                             : twVec2f(12.0f, 12.0f);
    std::vector<twVec2f> path{press};
    if (c.dragToT) {
      const twVec2f end = scene.Pixel(twVec3d(t));
      path.push_back((press + end) * 0.5f);
      path.push_back(end);
    }
    scene.host.Gesture(MeshToolHost::kLeft, path, c.modifiers);

    std::vector<int> expected;
    for (const char name : c.selected)
      expected.push_back(index(name));
    EXPECT_EQ(scene.Selected(), expected);
    EXPECT_EQ(scene.markers->GetNumMarkers(), 2 + c.placed);
    if (c.placed) {
      EXPECT_NEAR((scene.Position(markerB + 1) - s).Length(), 0.0f, 0.02f) << "placed at the surface point";
    }
    const float fromT = (scene.Position(markerA) - t).Length();
    if (c.aMoved)
      EXPECT_LT(fromT, 0.02f);
    else
      EXPECT_EQ(scene.Position(markerA), a);
    EXPECT_EQ(scene.Position(markerB), b);
  }
}

// Options 1 and 2 publish the texture image of the picked marker's mesh,
// and give it up again when the marker is let go; option 0 never does.
TEST(MarkerEditorGestures, TheAnnotationOptionsPublishTheTextureOfThePickedMarkersMesh)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  scene.Meshes()->GetMesh(scene.mesh)->GetAppearance()->SetTextureId(0, 7);
  const struct {
    int tool;
    int afterClick;
  } cases[] = {{kOption2Editor, 7}, {kOption1Editor, -1}, {kOption0Editor, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    scene.markers->Reset();
    ASSERT_TRUE(scene.Enter(c.tool));
    twApi_SetLongFlag(kFlagTexture, -1);
    const twVec2f at = scene.Pixel({0.3, 0.3, 0.0});
    // Option 2 publishes on the press that picks; 1 only on the release.
    scene.host.Press(MeshToolHost::kLeft, at.x, at.y);
    EXPECT_EQ(twApi_GetLongFlag(kFlagTexture), c.afterClick);
    scene.host.Release(MeshToolHost::kLeft, at.x, at.y);
    EXPECT_EQ(twApi_GetLongFlag(kFlagTexture), c.tool == kOption0Editor ? -1 : 7);
    ASSERT_EQ(scene.Selected().size(), 1u);
    scene.host.Click(MeshToolHost::kMiddle, at.x, at.y);
    EXPECT_TRUE(scene.Selected().empty());
    EXPECT_EQ(twApi_GetLongFlag(kFlagTexture), -1);
  }
}

// --- Annotation --------------------------------------------------------------------------------------

// The right button asks the host to edit the one selected marker's text:
// the text with '^' for each line feed (or "New comment") in the string
// flag, and {1, 61, 125, type code, marker}.  Option 0 and a selection of
// two ask nothing.
TEST(MarkerEditorAnnotation, TheRightButtonOffersTheTextOnOneLine)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  const struct {
    const char* name;
    int tool;
    const wchar_t* text;  // null: none
    int selected;
    const wchar_t* offered;  // null: nothing asked
  } cases[] = {
      {"two lines", kOption1Editor, L"first\nsecond", 1, L"first^second"},
      {"three lines, option 2", kOption2Editor, L"a\nb\nc", 1, L"a^b^c"},
      {"no text", kOption1Editor, nullptr, 1, L"New comment"},
      {"two selected", kOption1Editor, L"x", 2, nullptr},
      {"option 0", kOption0Editor, L"x", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene.markers->Reset();
    ASSERT_TRUE(scene.Enter(c.tool));
    const int first = scene.Add({-0.2f, 0.1f, 0.0f});
    const int second = scene.Add({0.4f, -0.3f, 0.0f});
    if (c.text)
      scene.markers->SetObjectAnnotation(first, c.text);
    scene.Select(c.selected == 1 ? std::vector<int>{first} : std::vector<int>{first, second});
    twApi_SetStringFlag(kFlagAnnotation, L"untouched");
    scene.host.Drain();
    scene.host.Click(MeshToolHost::kRight, 300, 200);
    const std::vector<twMsg> asked = MeshToolHost::Of(scene.host.Drain(), 1, 61);
    if (!c.offered) {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(std::wstring(twApi_GetStringFlag(kFlagAnnotation)), L"untouched");
      continue;
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].GetInt(0), 125);
    EXPECT_EQ(asked[0].GetInt(1), kMarkerKind);
    EXPECT_EQ(asked[0].GetInt(2), first);
    EXPECT_EQ(std::wstring(twApi_GetStringFlag(kFlagAnnotation)), c.offered);
    if (c.text) {
      EXPECT_EQ(std::wstring(scene.markers->GetObjectAnnotation(first)), c.text) << "the marker keeps its text";
    }
  }
}

// --- Keys ----------------------------------------------------------------------------------------

// A selects the visible ordinary markers, I inverts among them, Ctrl+A runs
// the marker action on the selected ones; Ctrl+Shift+A and Ctrl+I do
// nothing; Delete removes the selected markers for good.
TEST(MarkerEditorKeys, SelectInvertActAndDelete)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kOption1Editor));
  EXPECT_EQ(scene.markers->GetMode(), 1) << "Enter sets the manager's mode";
  const int shown = scene.Add({-0.5f, 0.5f, 0.0f});
  const int hidden = scene.Add({0.5f, 0.5f, 0.0f});
  const int otherKind = scene.Add({0.5f, -0.5f, 0.0f}, kMarkerKind | 5);
  const int alsoShown = scene.Add({-0.5f, -0.5f, 0.0f});
  scene.markers->GetObject(hidden)->SetVisible(false, false);

  scene.host.KeyStroke(kKeyA);
  EXPECT_EQ(scene.Selected(), (std::vector<int>{shown, alsoShown}));
  scene.Select({shown});
  scene.host.KeyStroke(kKeyI);
  EXPECT_EQ(scene.Selected(), std::vector<int>{alsoShown});
  scene.host.KeyStroke(kKeyI, MeshToolHost::kCtrl);
  EXPECT_EQ(scene.Selected(), std::vector<int>{alsoShown}) << "Ctrl+I";

  scene.Select({shown, otherKind, alsoShown});
  scene.journal->clear();
  scene.host.KeyStroke(kKeyA, MeshToolHost::kCtrl | MeshToolHost::kShift);
  EXPECT_EQ(*scene.journal, "");
  EXPECT_EQ(scene.Selected().size(), 3u) << "Ctrl+Shift+A";
  scene.host.KeyStroke(kKeyA, MeshToolHost::kCtrl);
  EXPECT_EQ(*scene.journal, "action:" + std::to_string(shown) + " action:" + std::to_string(alsoShown) + " ");

  scene.Select({shown, hidden});
  scene.host.KeyStroke(MeshToolHost::kDeleteKey);
  EXPECT_FALSE(scene.markers->HasObject(shown));
  EXPECT_FALSE(scene.markers->HasObject(hidden));
  EXPECT_TRUE(scene.markers->HasObject(otherKind));
  EXPECT_TRUE(scene.markers->HasObject(alsoShown));
  EXPECT_TRUE(scene.Selected().empty());
}

// --- Marker strip ------------------------------------------------------------------------------

struct Strip {
  twTriMesh* mesh = nullptr;
  int index = -1;
};

Strip FindStrip(twSurfaceMgr* meshes)
{
  int index = 0;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (mesh && mesh->GetName() && std::wstring(mesh->GetName()) == L"MarkerMesh")
      return {mesh, index};
  }
  return {};
}

std::vector<std::array<int, 3>> Faces(twTriMesh* mesh)
{
  std::vector<std::array<int, 3>> faces;
  twTriSet* set = mesh ? mesh->GetTriSet() : nullptr;
  const int count = set ? set->GetNumElements() : 0;
  for (int f = 0; f < count; ++f)
    if (set->IsElementUsed(f)) {
      const int* v = set->GetFaceVertices(f);
      faces.push_back({v[0], v[1], v[2]});
    }
  return faces;
}

int LiveVertices(twTriMesh* mesh) { return mesh ? mesh->GetPointSetSlot(0)->GetNumLiveElements() : 0; }

// 'z' joins the selected markers, in selection order, into a strip whose
// faces wind alike: n markers give n - 2 faces.  A second 'z' over the same
// markers adds nothing.
TEST(MarkerStrip, SelectedMarkersBecomeAStripOnce)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  using Faces3 = std::vector<std::array<int, 3>>;
  const struct {
    int markers;
    Faces3 faces;
  } cases[] = {
      {2, {}},
      {3, {{0, 1, 2}}},
      {5, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markers);
    ASSERT_TRUE(scene.Enter(kOption1Editor));
    scene.markers->Reset();
    if (const Strip old = FindStrip(scene.Meshes()); old.mesh)
      scene.Meshes()->DeleteObject(old.index, false);
    std::vector<int> chain;
    for (int k = 0; k < c.markers; ++k)
      chain.push_back(scene.Add({-0.8f + 0.4f * k, k % 2 ? 0.3f : -0.3f, 0.0f}));
    scene.Select(chain);
    scene.host.KeyStroke(kKeyZ);
    Strip strip = FindStrip(scene.Meshes());
    EXPECT_EQ(Faces(strip.mesh), c.faces);
    if (c.faces.empty())
      continue;
    ASSERT_NE(strip.mesh, nullptr);
    EXPECT_EQ(LiveVertices(strip.mesh), c.markers);
    scene.host.KeyStroke(kKeyZ);
    strip = FindStrip(scene.Meshes());
    EXPECT_EQ(Faces(strip.mesh), c.faces) << "the second 'z' adds nothing";
    EXPECT_EQ(LiveVertices(strip.mesh), c.markers);
  }
}

// Two markers within half the marker size are one corner: the face they
// would fold flat is left out, the others use the shared corner.
TEST(MarkerStrip, CloseMarkersShareOneCorner)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kOption1Editor));
  scene.markers->SetSize(0.5f);
  const int m0 = scene.Add({-0.6f, -0.3f, 0.0f});
  const int m0near = scene.Add({-0.6f, -0.1f, 0.0f});  // 0.2 from m0, inside 0.25
  const int m1 = scene.Add({0.0f, 0.3f, 0.0f});
  const int m2 = scene.Add({0.6f, -0.3f, 0.0f});
  scene.Select({m0, m0near, m1, m2});
  scene.host.KeyStroke(kKeyZ);
  const Strip strip = FindStrip(scene.Meshes());
  ASSERT_NE(strip.mesh, nullptr);
  EXPECT_EQ(LiveVertices(strip.mesh), 3);
  // q = (v0, v0, v1, v2): (q0, q1, q2) repeats v0; (q1, q3, q2) stays.
  EXPECT_EQ(Faces(strip.mesh), (std::vector<std::array<int, 3>>{{0, 2, 1}}));
}

// The editor builds into its own "MarkerMesh" only while that mesh lives:
// once it is deleted and another mesh takes its index, 'z' makes a new
// strip mesh and leaves the other one alone.
TEST(MarkerStrip, ANewMeshUnderTheOldIndexIsNotWrittenInto)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kOption2Editor));
  std::vector<int> chain;
  for (int k = 0; k < 3; ++k)
    chain.push_back(scene.Add({-0.5f + 0.5f * k, k == 1 ? 0.5f : 0.0f, 0.0f}));
  scene.Select(chain);
  scene.host.KeyStroke(kKeyZ);
  const Strip first = FindStrip(scene.Meshes());
  ASSERT_NE(first.mesh, nullptr);
  ASSERT_TRUE(scene.Meshes()->DeleteObject(first.index, false));
  const int other = scene.host.Import("other", MeshFixtures::Grid({-1, -1, 1}, 0.5f, 2, 2));
  ASSERT_EQ(other, first.index) << "the import takes the freed index";
  twTriMesh* imported = scene.Meshes()->GetMesh(other);
  const auto before = Faces(imported);

  ASSERT_TRUE(scene.Enter(kOption2Editor));
  scene.Select(chain);
  scene.host.KeyStroke(kKeyZ);
  EXPECT_EQ(Faces(imported), before);
  const Strip second = FindStrip(scene.Meshes());
  ASSERT_NE(second.mesh, nullptr);
  EXPECT_NE(second.index, other);
  EXPECT_EQ(Faces(second.mesh).size(), 1u);
}

// --- The edit-marker request -------------------------------------------------------------------

// The editor runs an edit-marker request on a copy and answers the run's
// result: a position for one selected marker moves it, the same for two is
// refused; the caller's record comes back as it went.
TEST(MarkerEditorRequests, AnEditMarkerRequestAnswersTheRunsResult)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kOption1Editor));
  const int first = scene.Add({0.1f, 0.1f, 0.0f}), second = scene.Add({0.2f, 0.2f, 0.0f});
  twTaskMgr* tasks = scene.host.App()->GetTaskMgr();
  auto* request = dynamic_cast<twTaskDataEditMarker*>(tasks->CreateTaskData(twTaskDataEditMarker::kTaskId));
  ASSERT_NE(request, nullptr);
  request->AddRef();
  request->opCode = 1;
  request->target = 0;
  request->absolute = true;
  request->x = 0.5f;
  request->y = -0.25f;
  request->z = 0.0f;

  scene.Select({first});
  EXPECT_EQ(twApi_OnTaskRequest(twTaskDataEditMarker::kTaskId, request, 1), 1);
  EXPECT_EQ(scene.Position(first), twVec3f(0.5f, -0.25f, 0.0f));
  EXPECT_EQ(request->x, 0.5f);
  EXPECT_EQ(request->targetKind, 0x12000000) << "the tool's kind";

  scene.Select({first, second});
  request->x = 0.75f;
  EXPECT_EQ(twApi_OnTaskRequest(twTaskDataEditMarker::kTaskId, request, 1), 0);
  EXPECT_EQ(scene.Position(first), twVec3f(0.5f, -0.25f, 0.0f));
  EXPECT_EQ(scene.Position(second), twVec3f(0.2f, 0.2f, 0.0f));
  request->Release();
}

// --- The advanced editor -----------------------------------------------------------------------

// A click picks the marker and shows the axis widget on it; a press on the
// widget's centre and a drag make the marker a free point where the widget
// went; the middle button takes the widget away.
TEST(MarkerEditorAdvanced, TheAxisWidgetCarriesThePickedMarkerOffTheSurface)
{
  MarkerScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kAdvancedEditor));
  twWidget* widget = scene.host.App()->GetToolMgr()->GetWidget(6);
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(widget->GetWidgetData()->shown);

  // A click on the free surface places a marker without picking it.
  const twVec2f placeAt = scene.Pixel({-0.4, 0.4, 0.0});
  scene.host.Click(MeshToolHost::kLeft, placeAt.x, placeAt.y);
  ASSERT_EQ(scene.markers->GetNumMarkers(), 1);
  EXPECT_TRUE(scene.Selected().empty());
  EXPECT_FALSE(widget->GetWidgetData()->shown);

  const twVec3f start(0.2f, -0.2f, 0.0f);
  const int marker = scene.Add(start);
  const twVec2f at = scene.Pixel(twVec3d(start));
  scene.host.Click(MeshToolHost::kLeft, at.x, at.y);
  EXPECT_EQ(scene.Selected(), std::vector<int>{marker});
  ASSERT_TRUE(widget->GetWidgetData()->shown);
  twVec3d placed;
  widget->GetPosition(&placed);
  EXPECT_EQ(twVec3f(placed), start);

  const twVec2f end = scene.Pixel({0.5, 0.3, 0.0});
  scene.host.Gesture(MeshToolHost::kLeft, {at, (at + end) * 0.5f, end});
  ConstrainedPoint point;
  float position[3];
  ASSERT_TRUE(scene.markers->Record(marker, &point, position));
  EXPECT_EQ(point.kind, ConstrainedPoint::kExplicit);
  EXPECT_EQ(point.meshId, -1);
  // The centre moves parallel to the screen: the marker is under the end
  // of the drag, where the widget is.
  const twVec2d shown = scene.oracle->Window({position[0], position[1], position[2]});
  EXPECT_NEAR(shown.x, end.x, 1.0);
  EXPECT_NEAR(shown.y, end.y, 1.0);
  widget->GetPosition(&placed);
  EXPECT_LT((twVec3f(placed) - twVec3f(position[0], position[1], position[2])).Length(), 1e-5f);
  EXPECT_FALSE(widget->IsDragging());

  scene.host.Click(MeshToolHost::kMiddle, end.x, end.y);
  EXPECT_FALSE(widget->GetWidgetData()->shown);
  EXPECT_TRUE(scene.Selected().empty());
}

// --- Without a marker manager ------------------------------------------------------------------

// The program as shipped: no module offers markers.  Every marker tool
// takes every gesture, key and request without placing anything.
TEST(MarkerToolsWithoutMarkers, NothingIsPlacedAndNothingBreaks)
{
  MeshToolHost host(false);
  ASSERT_TRUE(host.Ready());
  const int mesh = host.Import("grid", MeshFixtures::Grid({-1, -1, 0}, 0.1f, 20, 20));
  ASSERT_GE(mesh, 0);
  twSurfaceMgr* meshes = host.App()->GetDataBaseMgr()->GetSurfaceMgr();
  ASSERT_EQ(host.App()->GetDataBaseMgr()->GetMarkerMgr(), nullptr);
  for (const int tool : {kAnchorEditor, kAdvancedEditor, kOption2Editor, kOption1Editor}) {
    SCOPED_TRACE(tool);
    ASSERT_TRUE(host.SetTool(tool));
    ASSERT_TRUE(host.Frame());
    const twVec2d c = host.Oracle().Window({0.1, 0.1, 0.0});
    const float x = static_cast<float>(c.x), y = static_cast<float>(c.y);
    for (const int source : {0, 2}) {
      twApi_SetLongFlag(0x2008B, source);
      host.Move(x, y);
      host.Gesture(MeshToolHost::kLeft, {{x, y}, {x + 20, y + 10}});
      host.Click(MeshToolHost::kLeft, x, y, MeshToolHost::kShift);
      host.Click(MeshToolHost::kRight, x, y);
      host.Click(MeshToolHost::kMiddle, x, y);
      host.Wheel(120);
      host.Leave();
      for (const int key : {kKeyA, kKeyI, kKeyZ, MeshToolHost::kDeleteKey, MeshToolHost::kUpKey})
        host.KeyStroke(key);
    }
    twApi_SetLongFlag(0x2008B, 2);
    EXPECT_EQ(meshes->GetNumObjects(), 1) << "no strip mesh";
    twPointSet* vertices = meshes->GetMesh(mesh)->GetPointSetSlot(0);
    EXPECT_FALSE(vertices->HasAttribute(3)) << "no anchor link";
    EXPECT_FALSE(vertices->HasAttribute(47)) << "no pin";
  }
  EXPECT_TRUE(host.SetTool(0x3000));
}

}  // namespace marker_editor_test
