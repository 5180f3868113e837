// The marker editor on the selection base (0x7002), the marker selection
// tool (0x7001) and the marker editor manager (0x7000) as the desktop
// program drives them: the editor's gestures and keys, its hover ring read
// back from the view, the marker meshes of 'z' (0x7002) and c, x, z
// (0x7001), the edit-marker requests they pass on, Tab between the
// manager's sub-tools, and all three without a marker manager.
//
// No module of the program registers a marker manager, so the marker
// steps run against the tests' double (tests/support/twRecordingMarkerMgr),
// which the test module registers when TW_TEST_MARKER_MANAGER is "1".

#include "MeshToolHost.h"
#include "ScopedEnv.h"
#include "twApi.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twMiniToolMgrAdaptor.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEditMarker.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace marker_tools_test {

constexpr int kMarkerKind = 0x16000000;
constexpr int kManager = 0x7000;
constexpr int kSelectionTool = 0x7001;
constexpr int kEditor = 0x7002;
constexpr int kAdvancedEditor = 0x7004;
constexpr int kTabKey = 0x09;

using Faces3 = std::vector<std::array<int, 3>>;

// A host whose test module offers the marker manager (or not), with a grid
// of 20 x 20 cells over [-1, 1]^2 in the plane z = 0 facing the eye.
class MarkerToolScene {
public:
  explicit MarkerToolScene(bool withMarkers = true) : offer("TW_TEST_MARKER_MANAGER", withMarkers ? "1" : "0")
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

  bool Enter(int toolId)
  {
    if (!host.SetTool(toolId) || !host.Frame())
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }

  twVec2f Pixel(const twVec3f& p) const { return twVec2f(oracle->Window(twVec3d(p))); }

  // A free marker at the point (the tools only read its position).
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
  ScopedEnv offer;
  MeshToolHost host;
  int mesh = -1;
  twRecordingMarkerMgr* markers = nullptr;
  std::string* journal = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

// The meshes named "MarkerMesh", in index order.
std::vector<int> MarkerMeshes(twSurfaceMgr* meshes)
{
  std::vector<int> found;
  int index = 0;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (mesh && mesh->GetName() && std::wstring(mesh->GetName()) == L"MarkerMesh")
      found.push_back(index);
  }
  return found;
}

twTriMesh* TheMarkerMesh(twSurfaceMgr* meshes)
{
  const std::vector<int> found = MarkerMeshes(meshes);
  return found.size() == 1 ? meshes->GetMesh(found.front()) : nullptr;
}

void DeleteMarkerMeshes(twSurfaceMgr* meshes)
{
  for (const int index : MarkerMeshes(meshes))
    meshes->DeleteObject(index, false);
}

Faces3 Faces(twTriMesh* mesh, int from = 0)
{
  Faces3 faces;
  twTriSet* set = mesh ? mesh->GetTriSet() : nullptr;
  const int count = set ? set->GetNumElements() : 0;
  for (int f = from; f < count; ++f)
    if (set->IsElementUsed(f)) {
      const int* v = set->GetFaceVertices(f);
      faces.push_back({v[0], v[1], v[2]});
    }
  return faces;
}

int LiveVertices(twTriMesh* mesh) { return mesh ? mesh->GetPointSetSlot(0)->GetNumLiveElements() : 0; }

// A zig-zag chain of n markers over the grid.
std::vector<twVec3f> Chain(int n)
{
  std::vector<twVec3f> at;
  for (int k = 0; k < n; ++k)
    at.push_back({-0.8f + 0.4f * k, k % 2 ? 0.3f : -0.3f, 0.0f});
  return at;
}

// --- 0x7002: gestures --------------------------------------------------------------------------

// Markers A at (-0.5, 0) and B at (0.5, 0); S a free spot of the surface,
// O a pixel off the mesh, T where a drag ends.  'N' in the expected
// selection would be a placed marker.
struct EditorGesture {
  const char* name;
  std::vector<char> preselected;
  int modifiers;
  char pressAt;
  bool dragToT;
  std::vector<char> selected;
  int placed;
  int moved;  // 0 none, 1 A
};

const EditorGesture kEditorGestures[] = {
    {"press on a marker picks it alone", {'B'}, 0, 'A', false, {'A'}, 0, 0},
    {"press beside places one, none selected", {'A'}, 0, 'S', false, {}, 1, 0},
    {"press on the background places nothing", {'A'}, 0, 'O', false, {}, 0, 0},
    {"Shift adds the marker", {'A'}, MeshToolHost::kShift, 'B', false, {'A', 'B'}, 0, 0},
    {"Shift beside adds nothing", {'A'}, MeshToolHost::kShift, 'S', false, {'A'}, 0, 0},
    {"Ctrl takes the marker out", {'A', 'B'}, MeshToolHost::kCtrl, 'A', false, {'B'}, 0, 0},
    {"drag with one selected moves it", {}, 0, 'A', true, {'A'}, 0, 1},
    {"drag with two selected moves none", {'A', 'B'}, MeshToolHost::kShift, 'A', true, {'A', 'B'}, 0, 0},
};

TEST(MarkerEditorTool, EachGestureDoesWhatItsRowSays)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  const twVec3f a(-0.5f, 0.0f, 0.0f), b(0.5f, 0.0f, 0.0f), s(0.0f, 0.55f, 0.0f), t(0.05f, -0.55f, 0.0f);
  for (const EditorGesture& c : kEditorGestures) {
    SCOPED_TRACE(c.name);
    scene.markers->Reset();
    ASSERT_TRUE(scene.Enter(kEditor));
    const int markerA = scene.Add(a), markerB = scene.Add(b);
    const auto index = [&](char name) { return name == 'A' ? markerA : name == 'B' ? markerB : markerB + 1; };
    std::vector<int> pre;
    for (const char name : c.preselected)
      pre.push_back(index(name));
    scene.Select(pre);

    const twVec2f press = c.pressAt == 'A'   ? scene.Pixel(a)
                          : c.pressAt == 'B' ? scene.Pixel(b)
                          : c.pressAt == 'S' ? scene.Pixel(s)
                                             : twVec2f(12.0f, 12.0f);
    std::vector<twVec2f> path{press};
    if (c.dragToT) {
      const twVec2f end = scene.Pixel(t);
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
      EXPECT_LT((scene.Position(markerB + 1) - s).Length(), 0.02f) << "placed at the surface point";
    }
    if (c.moved)
      EXPECT_LT((scene.Position(markerA) - t).Length(), 0.02f);
    else
      EXPECT_EQ(scene.Position(markerA), a);
    EXPECT_EQ(scene.Position(markerB), b);
  }
}

// The middle button clears the marker selection; Ctrl+A selects every
// shown ordinary marker, a plain 'a' does nothing, Ctrl+I inverts, Shift+A
// runs the marker manager's action on the selected ordinary markers, and
// Delete removes the selected markers for good.
TEST(MarkerEditorTool, MiddleButtonKeysAndDelete)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kEditor));
  EXPECT_EQ(scene.markers->GetMode(), 1) << "Enter sets the manager's mode";
  const int shown = scene.Add({-0.5f, 0.5f, 0.0f});
  const int hidden = scene.Add({0.5f, 0.5f, 0.0f});
  const int otherKind = scene.Add({0.5f, -0.5f, 0.0f}, kMarkerKind | 5);
  const int alsoShown = scene.Add({-0.5f, -0.5f, 0.0f});
  scene.markers->GetObject(hidden)->SetVisible(false, false);

  scene.Select({shown});
  scene.host.Click(MeshToolHost::kMiddle, 300, 200);
  EXPECT_TRUE(scene.Selected().empty());

  scene.host.KeyStroke('A');
  EXPECT_TRUE(scene.Selected().empty()) << "plain a";
  scene.host.KeyStroke('A', MeshToolHost::kCtrl);
  EXPECT_EQ(scene.Selected(), (std::vector<int>{shown, alsoShown}));
  scene.Select({shown});
  scene.host.KeyStroke('I');
  EXPECT_EQ(scene.Selected(), std::vector<int>{shown}) << "plain i";
  scene.host.KeyStroke('I', MeshToolHost::kCtrl);
  EXPECT_EQ(scene.Selected(), std::vector<int>{alsoShown});

  scene.Select({shown, otherKind, alsoShown});
  scene.journal->clear();
  scene.host.KeyStroke('A', MeshToolHost::kShift);
  EXPECT_EQ(*scene.journal, "action:" + std::to_string(shown) + " action:" + std::to_string(alsoShown) + " ");
  EXPECT_EQ(scene.Selected().size(), 3u);

  // The wheel and the arrow keys step through the markers.
  scene.journal->clear();
  scene.host.Wheel(-120);
  scene.host.KeyStroke(MeshToolHost::kDownKey);
  scene.host.KeyStroke(MeshToolHost::kUpKey);
  EXPECT_EQ(*scene.journal, "step:-1 step:1 step:-1 ");

  scene.Select({shown, hidden});
  scene.host.KeyStroke(MeshToolHost::kDeleteKey);
  EXPECT_FALSE(scene.markers->HasObject(shown));
  EXPECT_FALSE(scene.markers->HasObject(hidden));
  EXPECT_TRUE(scene.markers->HasObject(otherKind));
  EXPECT_TRUE(scene.markers->HasObject(alsoShown));
  EXPECT_TRUE(scene.Selected().empty());
}

// The marker under the cursor is ringed straight on the picture; moving off
// it, or out of the view, takes the ring away and leaves the picture pixel
// for pixel as it was.
TEST(MarkerEditorTool, TheHoverRingShowsOverTheMarkerAndLeavesNoTrace)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  const twVec3f at(0.3f, 0.2f, 0.0f);
  scene.Add(at);
  ASSERT_TRUE(scene.Enter(kEditor));
  const twVec2f over = scene.Pixel(at);
  const twVec2f off = scene.Pixel({-0.6f, -0.6f, 0.0f});
  scene.host.Move(off.x, off.y);
  const std::vector<unsigned char> before = scene.host.Pixels();

  scene.host.Move(over.x + 3, over.y - 2);
  const std::vector<unsigned char> shown = scene.host.Pixels();
  const MeshToolHost::ChangedPixels ring = MeshToolHost::Changed(before, shown);
  ASSERT_GT(ring.count, 0) << "the ring is drawn";
  // Around the marker's window position, not the cursor's.
  EXPECT_NEAR((ring.left + ring.right) * 0.5, over.x, 2.0);
  EXPECT_NEAR((ring.top + ring.bottom) * 0.5, over.y, 2.0);

  scene.host.Move(off.x, off.y);
  EXPECT_EQ(MeshToolHost::Differences(before, scene.host.Pixels()), 0) << "moved off";
  scene.host.Move(over.x, over.y);
  EXPECT_GT(MeshToolHost::Differences(before, scene.host.Pixels()), 0);
  scene.host.Leave();
  EXPECT_EQ(MeshToolHost::Differences(before, scene.host.Pixels()), 0) << "left the view";
}

// --- Marker meshes -----------------------------------------------------------------------------

struct MeshCase {
  const char* name;
  int tool;
  int key;
  int markers;
  Faces3 faces;
};

const MeshCase kMeshCases[] = {
    {"0x7002 z, 2 markers", kEditor, 'Z', 2, {}},
    {"0x7002 z, 3 markers", kEditor, 'Z', 3, {{0, 1, 2}}},
    {"0x7002 z, 4 markers", kEditor, 'Z', 4, {{0, 1, 2}, {1, 3, 2}}},
    {"0x7002 z, 5 markers", kEditor, 'Z', 5, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
    {"0x7001 c, 2 markers", kSelectionTool, 'C', 2, {}},
    {"0x7001 c, 3 markers", kSelectionTool, 'C', 3, {{0, 1, 2}}},
    {"0x7001 c, 4 markers", kSelectionTool, 'C', 4, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}},
    {"0x7001 c, 5 markers", kSelectionTool, 'C', 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}},
    {"0x7001 x, 3 markers", kSelectionTool, 'X', 3, {{0, 1, 2}}},
    {"0x7001 x, 4 markers", kSelectionTool, 'X', 4, {{0, 1, 2}, {0, 2, 3}}},
    {"0x7001 x, 5 markers", kSelectionTool, 'X', 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
    {"0x7001 z, 2 markers", kSelectionTool, 'Z', 2, {}},
    {"0x7001 z, 4 markers", kSelectionTool, 'Z', 4, {{0, 1, 2}, {1, 3, 2}}},
    {"0x7001 z, 5 markers", kSelectionTool, 'Z', 5, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
};

// The selected markers, in selection order, become the shape of the key;
// the same key again adds nothing.  0x7001 clears the marker selection
// afterwards and hands the manager operation 3 before a strip; 0x7002 keeps
// the selection.
TEST(MarkerMeshes, EachKeyBuildsItsShapeOnce)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  for (const MeshCase& c : kMeshCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(scene.Enter(c.tool));
    scene.markers->Reset();
    DeleteMarkerMeshes(scene.Meshes());
    std::vector<int> chain;
    for (const twVec3f& p : Chain(c.markers))
      chain.push_back(scene.Add(p));
    scene.Select(chain);
    scene.journal->clear();
    scene.host.KeyStroke(c.key);
    twTriMesh* mesh = TheMarkerMesh(scene.Meshes());
    ASSERT_NE(mesh, nullptr) << "made on the first use";
    EXPECT_EQ(Faces(mesh), c.faces);
    EXPECT_EQ(LiveVertices(mesh), c.faces.empty() ? 0 : c.markers);
    if (c.tool == kSelectionTool) {
      EXPECT_TRUE(scene.Selected().empty());
      EXPECT_EQ(*scene.journal, c.key == 'Z' ? "command:3 " : "");
    } else {
      EXPECT_EQ(scene.Selected(), chain);
    }
    if (c.faces.empty())
      continue;
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), static_cast<int>(c.faces.size()));
    scene.Select(chain);
    scene.host.KeyStroke(c.key);
    EXPECT_EQ(Faces(TheMarkerMesh(scene.Meshes())), c.faces) << "the same key again";
    EXPECT_EQ(LiveVertices(mesh), c.markers);
  }
}

// Two markers at one spot are one corner: the face they would fold flat is
// left out, the others use the shared corner.
TEST(MarkerMeshes, TwoMarkersAtOneSpotShareACorner)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  const struct {
    const char* name;
    int tool;
    int key;
    Faces3 faces;
  } cases[] = {
      // q = (v0, v0, v1, v2): (q0, q1, q2) folds; (q1, q3, q2) stays.
      {"0x7002 z", kEditor, 'Z', {{0, 2, 1}}},
      {"0x7001 z", kSelectionTool, 'Z', {{0, 2, 1}}},
      // (q0, q1, q2) and the closing (q0, q3, q1) fold; (q0, q2, q3) stays.
      {"0x7001 c", kSelectionTool, 'C', {{0, 1, 2}}},
      {"0x7001 x", kSelectionTool, 'X', {{0, 1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(scene.Enter(c.tool));
    scene.markers->Reset();
    DeleteMarkerMeshes(scene.Meshes());
    const int m0 = scene.Add({-0.6f, -0.3f, 0.0f});
    const int again = scene.Add({-0.6f, -0.3f, 0.0f});
    const int m1 = scene.Add({0.0f, 0.3f, 0.0f});
    const int m2 = scene.Add({0.6f, -0.3f, 0.0f});
    scene.Select({m0, again, m1, m2});
    scene.host.KeyStroke(c.key);
    twTriMesh* mesh = TheMarkerMesh(scene.Meshes());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(LiveVertices(mesh), 3);
    EXPECT_EQ(Faces(mesh), c.faces);
  }
}

// With exactly one mesh selected, c, x and z add their faces to that mesh
// and make no "MarkerMesh"; the mesh stays the marker mesh while it lives.
TEST(MarkerMeshes, TheOneSelectedMeshTakesTheFaces)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  const int target = scene.host.Import("target", MeshFixtures::Grid({-1, -1, 1}, 0.5f, 2, 2));
  ASSERT_GE(target, 0);
  ASSERT_TRUE(scene.Enter(kSelectionTool));
  twTriMesh* mesh = scene.Meshes()->GetMesh(target);
  const int facesBefore = mesh->GetTriSet()->GetNumElements();
  const int verticesBefore = LiveVertices(mesh);
  const Faces3 gridBefore = Faces(scene.Meshes()->GetMesh(scene.mesh));
  std::vector<int> chain;
  for (const twVec3f& p : Chain(3))
    chain.push_back(scene.Add(p));
  scene.Select(chain);
  scene.Meshes()->SelectObject(target, false);
  scene.host.KeyStroke('X');
  EXPECT_TRUE(MarkerMeshes(scene.Meshes()).empty());
  EXPECT_EQ(Faces(mesh, facesBefore), (Faces3{{verticesBefore, verticesBefore + 1, verticesBefore + 2}}));
  EXPECT_EQ(LiveVertices(mesh), verticesBefore + 3);
  // The tool's mark stays out of what the model file saves of the mesh.
  EXPECT_TRUE(mesh->GetPropertyMap().empty());

  // Unselected, the mesh still takes the next faces; the other mesh never.
  // (The new face winds against the old one along their shared edge.)
  scene.Meshes()->ClearSelection();
  const std::vector<int> more{scene.Add({0.6f, 0.6f, 0.0f}), chain[2], chain[1]};
  scene.Select(more);
  scene.host.KeyStroke('Z');
  EXPECT_EQ(Faces(mesh, facesBefore).size(), 2u);
  EXPECT_EQ(Faces(scene.Meshes()->GetMesh(scene.mesh)), gridBefore);
  EXPECT_TRUE(MarkerMeshes(scene.Meshes()).empty());

  // Once it is gone, and an import takes its index, a new "MarkerMesh" is
  // made instead.
  ASSERT_TRUE(scene.Meshes()->DeleteObject(target, false));
  const int other = scene.host.Import("other", MeshFixtures::Grid({-1, -1, 2}, 0.5f, 2, 2));
  ASSERT_EQ(other, target) << "the import takes the freed index";
  const Faces3 otherBefore = Faces(scene.Meshes()->GetMesh(other));
  scene.Meshes()->ClearSelection();
  scene.Select(chain);
  scene.host.KeyStroke('C');
  EXPECT_EQ(Faces(scene.Meshes()->GetMesh(other)), otherBefore);
  twTriMesh* made = TheMarkerMesh(scene.Meshes());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Faces(made), (Faces3{{0, 1, 2}}));
  EXPECT_TRUE(made->GetPropertyMap().empty());
}

// --- 0x7001: mouse and keys --------------------------------------------------------------------

TEST(MarkerSelectionTool, ClicksAndKeysPickAndDeleteMarkers)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  ASSERT_TRUE(scene.Enter(kSelectionTool));
  EXPECT_EQ(scene.markers->GetMode(), 1);
  EXPECT_TRUE(twApi_GetBooleanFlag(0x10C02)) << "set while the tool is current";
  const twVec3f a(-0.5f, 0.0f, 0.0f), b(0.5f, 0.0f, 0.0f);
  const int markerA = scene.Add(a), markerB = scene.Add(b);
  const int hidden = scene.Add({0.0f, 0.5f, 0.0f});
  const int otherKind = scene.Add({0.0f, -0.5f, 0.0f}, kMarkerKind | 5);
  scene.markers->GetObject(hidden)->SetVisible(false, false);
  const twVec2f pa = scene.Pixel(a), pb = scene.Pixel(b), empty = scene.Pixel({0.5f, 0.6f, 0.0f});

  scene.Select({markerB});
  scene.host.Click(MeshToolHost::kLeft, pa.x, pa.y);
  EXPECT_EQ(scene.Selected(), std::vector<int>{markerA});
  scene.host.Click(MeshToolHost::kLeft, pb.x, pb.y, MeshToolHost::kShift);
  EXPECT_EQ(scene.Selected(), (std::vector<int>{markerA, markerB}));
  scene.host.Click(MeshToolHost::kLeft, empty.x, empty.y, MeshToolHost::kShift);
  EXPECT_EQ(scene.Selected(), (std::vector<int>{markerA, markerB})) << "Shift over empty space";
  scene.host.Click(MeshToolHost::kLeft, pa.x, pa.y, MeshToolHost::kCtrl);
  EXPECT_EQ(scene.Selected(), std::vector<int>{markerB});
  scene.host.Click(MeshToolHost::kLeft, empty.x, empty.y);
  EXPECT_TRUE(scene.Selected().empty()) << "a plain click over empty space clears";
  EXPECT_EQ(scene.markers->GetNumMarkers(), 4) << "nothing placed";
  scene.Select({markerA});
  scene.host.Click(MeshToolHost::kMiddle, pa.x, pa.y);
  EXPECT_TRUE(scene.Selected().empty());

  scene.host.KeyStroke('A', MeshToolHost::kCtrl);
  EXPECT_TRUE(scene.Selected().empty()) << "Ctrl+A";
  scene.host.KeyStroke('A');
  EXPECT_EQ(scene.Selected(), (std::vector<int>{markerA, markerB}));
  scene.Select({markerA});
  scene.host.KeyStroke('I', MeshToolHost::kCtrl);
  EXPECT_EQ(scene.Selected(), std::vector<int>{markerA}) << "Ctrl+I";
  scene.host.KeyStroke('I');
  EXPECT_EQ(scene.Selected(), std::vector<int>{markerB});

  scene.journal->clear();
  scene.host.Wheel(-120);
  scene.host.KeyStroke(MeshToolHost::kDownKey);
  EXPECT_EQ(*scene.journal, "step:-1 step:1 ");

  scene.Select({markerB, otherKind});
  scene.host.KeyStroke(MeshToolHost::kDeleteKey);
  EXPECT_FALSE(scene.markers->HasObject(markerB));
  EXPECT_FALSE(scene.markers->HasObject(otherKind));
  EXPECT_TRUE(scene.markers->HasObject(markerA));
  EXPECT_TRUE(scene.markers->HasObject(hidden));

  ASSERT_TRUE(scene.host.SetTool(0x3000));
  EXPECT_FALSE(twApi_GetBooleanFlag(0x10C02));
}

// --- Edit-marker requests ----------------------------------------------------------------------

// Both tools run an edit-marker request on a copy and answer the run's
// result: a position for one selected marker moves it, the same for two is
// refused; the caller's record comes back as it went, with the tool's kind.
TEST(MarkerToolRequests, AnEditMarkerRequestAnswersTheRunsResult)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  for (const int tool : {kEditor, kSelectionTool, kManager}) {
    SCOPED_TRACE(tool);
    scene.markers->Reset();
    ASSERT_TRUE(scene.Enter(tool));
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
    request->targetKind = 0;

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
}

// --- 0x7000 ------------------------------------------------------------------------------------

// Entering the manager makes the registered 0x7002 current; Tab steps to
// the registered 0x7004 and back.  The sub-tools are the very instances
// under their own ids.
TEST(MarkerEditorMgr, EnterStartsWithTheEditorAndTabStepsToTheAdvancedOne)
{
  MarkerToolScene scene;
  ASSERT_TRUE(scene.Ready());
  twToolMgr* tools = scene.host.App()->GetToolMgr();
  ASSERT_TRUE(scene.host.SetTool(kEditor));
  twTool* editor = tools->GetCurrentTool();
  ASSERT_TRUE(scene.host.SetTool(kAdvancedEditor));
  twTool* advanced = tools->GetCurrentTool();
  ASSERT_TRUE(scene.Enter(kManager));
  auto* manager = dynamic_cast<twMiniToolMgrAdaptor*>(tools->GetCurrentTool());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->NumSubTools(), 2);
  EXPECT_EQ(manager->CurrentTool(), editor);
  scene.host.KeyStroke(kTabKey);
  EXPECT_EQ(manager->CurrentTool(), advanced);
  scene.host.KeyStroke(kTabKey);
  EXPECT_EQ(manager->CurrentTool(), editor);

  // Through the manager the editor places markers as under its own id (on
  // the frame the timer would have drawn since the switch).
  ASSERT_TRUE(scene.host.Redraw());
  const twVec3f s(0.2f, 0.4f, 0.0f);
  const twVec2f at = scene.Pixel(s);
  scene.host.Click(MeshToolHost::kLeft, at.x, at.y);
  ASSERT_EQ(scene.markers->GetNumMarkers(), 1);
  EXPECT_TRUE(scene.Selected().empty());
  scene.host.Click(MeshToolHost::kLeft, at.x, at.y);
  EXPECT_EQ(scene.Selected().size(), 1u);
  scene.host.KeyStroke(kTabKey);
  EXPECT_EQ(manager->CurrentTool(), advanced);
  EXPECT_TRUE(scene.Selected().empty()) << "the editor let go of its selection";
}

// --- Without a marker manager ------------------------------------------------------------------

// The program as shipped: no module offers markers.  The three tools take
// every gesture, key and request without placing, selecting or moving
// anything, and make no marker mesh.
TEST(MarkerToolsWithoutMarkers, NothingIsPlacedSelectedOrBuilt)
{
  MeshToolHost host(false);
  ASSERT_TRUE(host.Ready());
  const int mesh = host.Import("grid", MeshFixtures::Grid({-1, -1, 0}, 0.1f, 20, 20));
  ASSERT_GE(mesh, 0);
  twSurfaceMgr* meshes = host.App()->GetDataBaseMgr()->GetSurfaceMgr();
  ASSERT_EQ(host.App()->GetDataBaseMgr()->GetMarkerMgr(), nullptr);
  const Faces3 before = Faces(meshes->GetMesh(mesh));
  for (const int tool : {kEditor, kSelectionTool, kManager}) {
    SCOPED_TRACE(tool);
    ASSERT_TRUE(host.SetTool(tool));
    ASSERT_TRUE(host.Frame());
    meshes->SelectObject(mesh, false);
    const twVec2d c = host.Oracle().Window({0.1, 0.1, 0.0});
    const float x = static_cast<float>(c.x), y = static_cast<float>(c.y);
    host.Move(x, y);
    host.Gesture(MeshToolHost::kLeft, {{x, y}, {x + 20, y + 10}});
    for (const int modifiers : {MeshToolHost::kShift, MeshToolHost::kCtrl})
      host.Click(MeshToolHost::kLeft, x, y, modifiers);
    host.Click(MeshToolHost::kRight, x, y);
    host.Click(MeshToolHost::kMiddle, x, y);
    host.Wheel(120);
    host.Leave();
    // Ctrl+Z is the kernel's undo, not the tool's.
    const int keys[] = {'A', 'I', 'C', 'X', 'Z', MeshToolHost::kDeleteKey, MeshToolHost::kUpKey, kTabKey};
    for (const int modifiers : {MeshToolHost::kNone, MeshToolHost::kCtrl, MeshToolHost::kShift})
      for (const int key : keys)
        if (key != 'Z' || modifiers != MeshToolHost::kCtrl)
          host.KeyStroke(key, modifiers);
    EXPECT_EQ(meshes->GetNumObjects(), 1) << "no marker mesh";
    EXPECT_EQ(Faces(meshes->GetMesh(mesh)), before);
    EXPECT_EQ(meshes->GetMesh(mesh)->GetUserIndex(), -1) << "the selected mesh is not taken";
  }
  EXPECT_TRUE(host.SetTool(0x3000));
}

}  // namespace marker_tools_test
