// The tag editor task (12) run through the task manager of the plain
// kernel host: which objects each operation code reaches, which tag kinds
// pair with which walks, and what each kind does to flags, layer masks,
// seams, locks and the morphing indices.

#include "TaskHost.h"
#include "twAppImpl.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twDataBaseMgr.h"
#include "twIndexedSet.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataTagEditor.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec2.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Tag = twTaskDataTagEditor;

constexpr int kTagTask = 0xC;
using twTypeCode::kPointSets;
using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;
constexpr int kActiveLayerFlag = 0x27003;
constexpr int kUV = 352;

constexpr uint8_t kLocked = 0x02;
constexpr uint8_t kHidden = 0x04;
constexpr uint8_t kSeamFace = 0x20;

// The cube's faces around its corner vertex 0 (the z = 0, y = 0 and x = 0
// sides): their vertices are 0-6, and only vertex 0 has all its faces in
// the selection.
const std::set<int> kCornerFaces = {0, 1, 4, 5, 8, 9};

struct TagRequest {
  int op = 0;
  int kind = 0;
  int meshIndex = 0;
  int parameter = 0;
  int targetKind = -1;
};

// The objects of a scene by name, and what they hold.
struct ObjectState {
  std::vector<uint8_t> vertexFlags;
  std::vector<uint8_t> faceFlags;
  std::vector<int64_t> vertexLayers;
  std::vector<int64_t> faceLayers;
  bool locked = false;
  std::map<int, int> seams;

  bool operator==(const ObjectState&) const = default;
};

std::vector<uint8_t> Flags(twIndexedSet* set)
{
  if (!set)
    return {};
  const uint8_t* flags = set->GetAttributeArrayUChar(0);
  return flags ? std::vector<uint8_t>(flags, flags + set->GetNumElements()) : std::vector<uint8_t>{};
}

std::vector<int64_t> Layers(twIndexedSet* set)
{
  if (!set || !set->HasAttribute(8))
    return {};
  const int64_t* masks = set->GetAttributeArrayInt64(8);
  return std::vector<int64_t>(masks, masks + set->GetNumElements());
}

int CountWith(const std::vector<uint8_t>& flags, uint8_t bit)
{
  int n = 0;
  for (uint8_t f : flags)
    n += (f & bit) ? 1 : 0;
  return n;
}

int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  int n = a.size() == b.size() ? 0 : 1000;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    n += a[i] != b[i] ? 1 : 0;
  return n;
}

class TagEditorTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host_.Started()); }

  twSurfaceMgr* Meshes() { return host_.Meshes(); }
  twPointMgr* Points() { return host_.Points(); }

  // Runs the task on a fresh record from the defaults; the record after
  // the run goes to *after when asked.
  bool Run(const TagRequest& q, Tag* after = nullptr)
  {
    twTaskData* data = host_.NewRecord(kTagTask);
    auto* record = dynamic_cast<Tag*>(data);
    EXPECT_NE(record, nullptr);
    if (!record)
      return false;
    record->opCode = q.op;
    record->tagKind = q.kind;
    record->meshIndex = q.meshIndex;
    record->parameter = q.parameter;
    record->targetKind = q.targetKind;
    const bool ok = host_.Run(kTagTask, record);
    if (after) {
      *after = *record;
      after->opCode = record->opCode;
    }
    data->Release();
    return ok;
  }

  twTriMesh* Cube(int index, int kind = kMeshes) { return host_.AddCube(index, kind); }

  void SelectFaces(twTriMesh* mesh, const std::set<int>& faces)
  {
    for (int f : faces)
      mesh->GetTriSet()->SelectElement(f, false);
  }

  // Disjoint triangles side by side in the z = 0 plane, one per entry,
  // with their own three vertices; uv gives each corner's texture
  // coordinates (attribute 352 of the vertex set) when not empty.
  twTriMesh* Triangles(int index, const std::vector<std::array<twVec2f, 3>>& uv, int count = 0)
  {
    twTriMesh* mesh = Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    vertices->CreateAttribute(27);
    faces->CreateAttribute(27);
    const int n = uv.empty() ? count : static_cast<int>(uv.size());
    for (int f = 0; f < n; ++f) {
      int v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = vertices->AddElement();
        vertices->SetPointXYZ(v[k], 2.0f * f + (k == 1 ? 1.0f : 0.0f), k == 2 ? 1.0f : 0.0f, 0.0f);
      }
      faces->SetFaceVertices(faces->AddElement(), v);
    }
    mesh->BuildTopology(1, 0, 100);
    if (!uv.empty()) {
      vertices->CreateAttribute(kUV);
      twVec2f* values = vertices->GetAttributeArrayVec2f(kUV);
      for (int f = 0; f < n; ++f)
        for (int k = 0; k < 3; ++k)
          values[faces->GetFaceVertices(f)[k]] = uv[f][k];
    }
    mesh->ResetBoundingBox();
    return mesh;
  }

  int NewPointSet(bool visible, bool selected)
  {
    const int index = Points()->GetNewObjectIndex();
    twPointSet* set = Points()->CreatePointSet({index, kPointSets, nullptr, nullptr});
    set->CreateAttribute(27);
    for (int i = 0; i < 3; ++i)
      set->SetPointXYZ(set->AddElement(), float(i), 0.0f, 0.0f);
    set->SetVisible(visible, false);
    if (selected)
      Points()->SelectObject(index, false);
    return index;
  }

  // The scene of the walk tables:
  //   M1 plain cube, selected, corner faces selected
  //   C2 constrained cube, selected, corner faces selected
  //   M3 plain cube, not selected, no face selection
  //   M4 plain cube, hidden, selected, corner faces selected
  //   P5 point set, visible, selected; P6 visible; P7 hidden, selected
  void BuildScene()
  {
    host_.Clear();
    objects_.clear();
    for (auto [index, kind] : {std::pair{1, kMeshes}, {2, kConstrainedMeshes}, {3, kMeshes}, {4, kMeshes}})
      Cube(index, kind);
    for (int index : {1, 2, 4}) {
      SelectFaces(Meshes()->GetMesh(index), kCornerFaces);
      Meshes()->SelectObject(index, false);
    }
    Meshes()->GetMesh(4)->SetVisible(false, false);
    objects_ = {{"M1", 1}, {"C2", 2}, {"M3", 3}, {"M4", 4}};
    clouds_ = {{"P5", NewPointSet(true, true)}, {"P6", NewPointSet(true, false)}, {"P7", NewPointSet(false, true)}};
    Meshes()->SetPrimaryMeshIndex(-1);
    Meshes()->SetSecondaryMeshIndex(-1);
  }

  struct SceneState {
    std::map<std::string, ObjectState> objects;
    int primary = 0;
    int secondary = 0;
  };

  SceneState State()
  {
    SceneState s;
    for (const auto& [name, index] : objects_) {
      twTriMesh* mesh = Meshes()->GetMesh(index);
      ObjectState& o = s.objects[name];
      o.vertexFlags = Flags(mesh->GetPointSetSlot(0));
      o.faceFlags = Flags(mesh->GetTriSet());
      o.vertexLayers = Layers(mesh->GetPointSetSlot(0));
      o.faceLayers = Layers(mesh->GetTriSet());
      o.locked = mesh->IsLocked();
      o.seams = mesh->GetTextureSeamEdges();
    }
    for (const auto& [name, index] : clouds_) {
      twPointSet* set = Points()->GetPointSet(index);
      s.objects[name].vertexFlags = Flags(set);
      s.objects[name].locked = set->IsLocked();
    }
    s.primary = Meshes()->GetPrimaryMeshIndex();
    s.secondary = Meshes()->GetSecondaryMeshIndex();
    return s;
  }

  // What changed, object by object: "M1:8 M3:8" names the objects and how
  // many of their elements changed (an object's own lock or seams count 1).
  static std::string Changes(const SceneState& before, const SceneState& after)
  {
    std::string out;
    for (const auto& [name, a] : before.objects) {
      const ObjectState& b = after.objects.at(name);
      int n = Differences(a.vertexFlags, b.vertexFlags) + Differences(a.faceFlags, b.faceFlags);
      n += (a.vertexLayers != b.vertexLayers) + (a.faceLayers != b.faceLayers);
      n += (a.locked != b.locked) + (a.seams != b.seams);
      if (n)
        out += (out.empty() ? "" : " ") + name + ":" + std::to_string(n);
    }
    if (before.primary != after.primary)
      out += (out.empty() ? "" : " ") + std::string("primary=") + std::to_string(after.primary);
    if (before.secondary != after.secondary)
      out += (out.empty() ? "" : " ") + std::string("secondary=") + std::to_string(after.secondary);
    return out;
  }

  TaskHost host_;
  std::map<std::string, int> objects_;
  std::map<std::string, int> clouds_;
};

// --- Where: the objects and elements each operation code reaches ------------------------------------

TEST_F(TagEditorTest, EachOperationCodeReachesItsObjects)
{
  struct Row {
    const char* name;
    TagRequest request;
    std::string changed;
  };
  const Row rows[] = {
      // Vertex walks, tag kind 0 (lock vertices).
      {"0 every vertex of the plain meshes shown", {0, 0}, "M1:8 M3:8"},
      {"1 vertices of the selected meshes", {1, 0}, "M1:8"},
      {"2 vertices of the selected faces", {2, 0}, "M1:7"},
      {"4 vertices inside the face selection", {4, 0}, "M1:1"},
      {"10 every vertex of the constrained meshes", {10, 0}, "C2:8"},
      {"12 vertices of the constrained meshes' selected faces", {12, 0}, "C2:7"},
      // Face walks, tag kind 3 (lock faces).
      {"5 every face of the plain meshes shown", {5, 3}, "M1:12 M3:12"},
      {"6 the selected faces", {6, 3}, "M1:6"},
      {"7 the faces neither hidden nor selected", {7, 3}, "M1:6 M3:12"},
      {"8 the faces of the selected meshes", {8, 3}, "M1:12"},
      {"9 the mesh at the index, hidden or not", {9, 3, 4}, "M4:12"},
      {"9 takes a constrained mesh at the index too", {9, 3, 2}, "C2:12"},
      {"15 the constrained mesh at the index", {15, 3, 2}, "C2:12"},
      {"19 the constrained mesh at the index", {19, 3, 2}, "C2:12"},
      {"9 an index without a mesh walks nothing", {9, 3, 99}, ""},
      {"15 an index without a mesh walks nothing", {15, 3, 99}, ""},
      {"19 an index without a mesh walks nothing", {19, 3, 99}, ""},
      // Whole meshes, tag kind 23 (lock meshes): hidden meshes count.
      {"20 every mesh of the target kind", {20, 23, 0, 0, kMeshes}, "M1:1 M3:1 M4:1"},
      {"20 constrained target kind", {20, 23, 0, 0, kConstrainedMeshes}, "C2:1"},
      {"21 the selected meshes", {21, 23, 0, 0, kMeshes}, "M1:1 M4:1"},
      {"22 the visible meshes", {22, 23, 0, 0, kMeshes}, "M1:1 M3:1"},
      {"20 without a target kind", {20, 23}, ""},
      // Point sets, tag kind 25 (lock point sets): hidden ones count.
      {"23 every point set", {23, 25}, "P5:1 P6:1 P7:1"},
      {"24 the selected point sets", {24, 25}, "P5:1 P7:1"},
      {"25 the visible point sets", {25, 25}, "P5:1 P6:1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BuildScene();
    const SceneState before = State();
    EXPECT_TRUE(Run(row.request));
    EXPECT_EQ(Changes(before, State()), row.changed);
  }
}

// --- Which tag kinds pair with which walks --------------------------------------------------------

TEST_F(TagEditorTest, EveryTagKindActsOnlyThroughTheWalksOfItsKindOfFunctor)
{
  const std::set<int> vertexWalks = {0, 1, 2, 4, 10, 12};
  const std::set<int> faceWalks = {5, 6, 7, 8, 9, 15, 19};
  const std::set<int> meshWalks = {20, 21, 22};
  const std::set<int> pointSetWalks = {23, 24, 25};
  std::set<int> everyWalk;
  for (int op = -1; op <= 27; ++op)
    everyWalk.insert(op);
  everyWalk.insert(100);
  auto without = [](std::set<int> s, std::initializer_list<int> drop) {
    for (int d : drop)
      s.erase(d);
    return s;
  };

  enum Preset { kNone, kLockAll, kHideAll, kSeamFaces, kLockObjects, kSeams, kSelectedEdges, kMorphSet };
  struct Row {
    const char* name;
    int kind;
    Preset preset;
    std::set<int> acts;
  };
  const Row rows[] = {
      {"0 lock vertices", 0, kNone, vertexWalks},
      {"1 unlock vertices", 1, kLockAll, vertexWalks},
      {"2 nothing", 2, kLockAll, {}},
      {"3 lock faces", 3, kNone, faceWalks},
      {"4 unlock faces", 4, kLockAll, faceWalks},
      {"5 nothing", 5, kLockAll, {}},
      {"6 lock faces and vertices", 6, kNone, faceWalks},
      {"7 unlock faces and vertices", 7, kLockAll, faceWalks},
      {"8 invert locks", 8, kNone, faceWalks},
      {"9 hide vertices", 9, kNone, vertexWalks},
      {"10 show vertices", 10, kHideAll, vertexWalks},
      {"11 nothing", 11, kHideAll, {}},
      {"12 hide faces", 12, kNone, faceWalks},
      // Walks 7, 8 and 19 pass hidden faces by: there is nothing to show.
      {"13 show faces", 13, kHideAll, without(faceWalks, {7, 8, 19})},
      {"15 hide faces and vertices", 15, kNone, faceWalks},
      {"16 show faces and vertices", 16, kHideAll, faceWalks},
      {"17 invert hiding", 17, kNone, faceWalks},
      {"19 clear seam-face tags", 19, kSeamFaces, faceWalks},
      {"20 morphing source", 20, kNone, meshWalks},
      {"21 morphing target", 21, kNone, meshWalks},
      {"22 reset morphing, whatever the walk", 22, kMorphSet, everyWalk},
      {"23 lock meshes", 23, kNone, meshWalks},
      {"24 unlock meshes", 24, kLockObjects, meshWalks},
      {"25 lock point sets", 25, kNone, pointSetWalks},
      {"26 unlock point sets", 26, kLockObjects, pointSetWalks},
      {"33 vertex layer bit, whatever the walk", 33, kNone, everyWalk},
      {"42 face layer bit, whatever the walk", 42, kNone, everyWalk},
      {"45 set seams", 45, kSelectedEdges, meshWalks},
      {"46 clear seams", 46, kSeams, meshWalks},
      {"27-32 stay out of reach", 27, kLockAll, {}},
      {"27-32 stay out of reach", 28, kLockAll, {}},
      {"27-32 stay out of reach", 29, kLockAll, {}},
      {"27-32 stay out of reach", 30, kLockAll, {}},
      {"27-32 stay out of reach", 31, kLockAll, {}},
      {"27-32 stay out of reach", 32, kLockAll, {}},
      {"36-41 stay out of reach", 36, kLockAll, {}},
      {"36-41 stay out of reach", 41, kLockAll, {}},
      {"47 nothing", 47, kLockAll, {}},
      {"-1 nothing", -1, kLockAll, {}},
  };

  auto preset = [&](Preset p) {
    for (const auto& [name, index] : objects_) {
      twTriMesh* mesh = Meshes()->GetMesh(index);
      twPointSet* vertices = mesh->GetPointSetSlot(0);
      twTriSet* faces = mesh->GetTriSet();
      // All vertices and every other face: walks of visible faces still
      // find faces to change, directly or through their corners.
      const int bit = p == kLockAll ? 1 : 2;
      switch (p) {
        case kLockAll:
        case kHideAll:
          for (int v = 0; v < vertices->GetNumElements(); ++v)
            vertices->SetElementFlagBit(v, bit);
          for (int f = 0; f < faces->GetNumElements(); f += 2)
            faces->SetElementFlagBit(f, bit);
          break;
        case kSeamFaces:
          for (int f = 0; f < faces->GetNumElements(); ++f)
            faces->SetElementFlagBit(f, 5);
          break;
        case kLockObjects: mesh->SetLocked(true, false); break;
        case kSeams: mesh->SetTextureSeamEdges({{0, 1}}); break;
        case kSelectedEdges: mesh->AddSelectedEdge(0, 1); break;
        default: break;
      }
    }
    for (const auto& [name, index] : clouds_)
      if (p == kLockObjects)
        Points()->GetPointSet(index)->SetLocked(true, false);
    if (p == kMorphSet) {
      Meshes()->SetPrimaryMeshIndex(1);
      Meshes()->SetSecondaryMeshIndex(3);
    }
  };

  for (const Row& row : rows)
    for (int op : everyWalk) {
      SCOPED_TRACE(std::string(row.name) + ", operation " + std::to_string(op));
      BuildScene();
      preset(row.preset);
      const SceneState before = State();
      ASSERT_TRUE(Run({op, row.kind, 1, 0, kMeshes}));
      EXPECT_EQ(!Changes(before, State()).empty(), row.acts.count(op) == 1) << Changes(before, State());
    }
}

// --- What: flags --------------------------------------------------------------------------------------

TEST_F(TagEditorTest, InvertingALockedFaceFreesAllItsCornersEvenThoseAnotherFaceLocked)
{
  twTriMesh* cube = Cube(1);
  twTriSet* faces = cube->GetTriSet();
  twPointSet* vertices = cube->GetPointSetSlot(0);
  for (int f : {0, 1}) {  // faces (0, 2, 1) and (1, 2, 3)
    faces->SetElementLocked(f, true);
    for (int k = 0; k < 3; ++k)
      vertices->SetElementLocked(faces->GetFaceVertices(f)[k], true);
  }
  SelectFaces(cube, {0, 2});  // face 2 is unlocked: it becomes locked
  ASSERT_TRUE(Run({6, Tag::kInvertLockOfFacesAndVertices}));

  EXPECT_FALSE(faces->IsElementLocked(0));
  EXPECT_TRUE(faces->IsElementLocked(1));
  EXPECT_TRUE(faces->IsElementLocked(2));
  std::set<int> locked;
  for (int v = 0; v < 8; ++v)
    if (vertices->IsElementLocked(v))
      locked.insert(v);
  // Face 0 freed 0, 1 and 2; face 2 (4, 5, 6) locked its own; face 1's
  // own corner 3 keeps its lock.
  EXPECT_EQ(locked, (std::set<int>{3, 4, 5, 6}));
}

TEST_F(TagEditorTest, ShowingReachesHiddenFacesWhileHidingWalksOnlyTheVisibleOnes)
{
  twTriMesh* mesh = Triangles(1, {}, 2);
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  faces->SetElementFlagBit(0, 2);  // face 0 hidden, its corners not

  ASSERT_TRUE(Run({5, Tag::kHideFacesAndVertices}));
  EXPECT_EQ(CountWith(Flags(faces), kHidden), 2);
  EXPECT_EQ(CountWith(Flags(vertices), kHidden), 3) << "face 0 was not walked: its corners stay shown";

  ASSERT_TRUE(Run({5, Tag::kShowFacesAndVertices}));
  EXPECT_EQ(CountWith(Flags(faces), kHidden), 0);
  EXPECT_EQ(CountWith(Flags(vertices), kHidden), 0);

  faces->SetElementFlagBit(1, 2);
  ASSERT_TRUE(Run({9, Tag::kInvertHidingOfFacesAndVertices, 1}));
  EXPECT_EQ(Flags(faces)[0] & kHidden, kHidden);
  EXPECT_EQ(Flags(faces)[1] & kHidden, 0) << "the hidden face is reached and shown";
}

TEST_F(TagEditorTest, HidingFacesMakesTheMeshPickPictureStale)
{
  Cube(1);
  for (int kind : {Tag::kHideFacesAndVertices, Tag::kShowFacesAndVertices, Tag::kInvertHidingOfFacesAndVertices}) {
    SCOPED_TRACE(kind);
    host_.DrawMeshPicks(1);
    ASSERT_FALSE(host_.Picture(1).empty());
    ASSERT_TRUE(Run({5, kind}));
    EXPECT_TRUE(host_.Picture(1).empty());
  }
}

// --- Texture-seam faces -------------------------------------------------------------------------------

TEST_F(TagEditorTest, FacesWhoseCornersSpreadOverFourTenthsOfTheTextureAreSeamFaces)
{
  struct Row {
    const char* name;
    std::array<twVec2f, 3> uv;
    bool seam;
  };
  const Row rows[] = {
      {"u spread 0.45", {{{0.05f, 0.1f}, {0.5f, 0.1f}, {0.3f, 0.2f}}}, true},
      {"u spread 0.4 exactly", {{{0.1f, 0.1f}, {0.5f, 0.1f}, {0.3f, 0.2f}}}, false},
      {"v spread 0.45", {{{0.1f, 0.05f}, {0.2f, 0.5f}, {0.1f, 0.3f}}}, true},
      {"v spread 0.4 exactly", {{{0.1f, 0.1f}, {0.2f, 0.5f}, {0.1f, 0.3f}}}, false},
      {"across the whole texture", {{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}}, true},
      {"small", {{{0.3f, 0.3f}, {0.35f, 0.3f}, {0.3f, 0.35f}}}, false},
  };
  std::vector<std::array<twVec2f, 3>> uv;
  for (const Row& row : rows)
    uv.push_back(row.uv);
  twTriMesh* mesh = Triangles(1, uv);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();

  // A layer of another kind is no seamed layer.
  ASSERT_TRUE(Run({9, Tag::kTagSeamFaces, 1, kUV}));
  EXPECT_EQ(CountWith(Flags(faces), kSeamFace), 0);

  vertices->SetLayerValue(kUV, 1);
  ASSERT_TRUE(Run({9, Tag::kTagSeamFaces, 1, kUV}));
  for (size_t f = 0; f < std::size(rows); ++f)
    EXPECT_EQ((Flags(faces)[f] & kSeamFace) != 0, rows[f].seam) << rows[f].name;

  // The thresholds follow the layer's range: over a range of 2 only a
  // spread above 0.8 counts.
  ASSERT_TRUE(Run({9, Tag::kClearSeamFaceTags, 1}));
  EXPECT_EQ(CountWith(Flags(faces), kSeamFace), 0);
  const float range[4] = {0.0f, 0.0f, 2.0f, 2.0f};
  vertices->SetLayerRange(kUV, range);
  ASSERT_TRUE(Run({9, Tag::kTagSeamFaces, 1, kUV}));
  EXPECT_EQ(CountWith(Flags(faces), kSeamFace), 1);
  EXPECT_EQ(Flags(faces)[4] & kSeamFace, kSeamFace);
}

// The model file keeps neither the seam tags nor the kind of UV layer 0;
// a host that wants seamed meshes back keeps the kind as an object property
// in its user chunks, read back before the mesh manager looks at it.
constexpr int kSeamKindProperty = 7001;

void WriteSeamKind(twApp*, twChunkWriter& out, int, int key, int value)
{
  if (key == kSeamKindProperty)
    out.I32(value);
}

void ReadSeamKind(twApp* app, twChunkReader& in, int objectId, int key)
{
  int32_t kind = 0;
  if (key != kSeamKindProperty || !in.I32(kind))
    return;
  twTriMesh* mesh = app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(objectId & 0x00FFFFFF);
  if (mesh)
    mesh->GetPointSetSlot(0)->SetLayerValue(kUV, kind);
}

TEST_F(TagEditorTest, AnOpenedMeshGetsItsSeamFacesTagged)
{
  Meshes()->SetUserChunkCallbacks(ReadSeamKind, WriteSeamKind);
  // Face 0 straddles the seam (u spread 0.45), face 1 does not (0.4),
  // face 2 is small.
  twTriMesh* mesh = Triangles(1, {{{{0.05f, 0.1f}, {0.5f, 0.1f}, {0.3f, 0.2f}}},
                                   {{{0.1f, 0.1f}, {0.5f, 0.1f}, {0.3f, 0.2f}}},
                                   {{{0.3f, 0.3f}, {0.35f, 0.3f}, {0.3f, 0.35f}}}});
  mesh->GetPointSetSlot(0)->SetLayerValue(kUV, 1);
  mesh->SetProperty(kSeamKindProperty, 1);

  const std::wstring path = (host_.Folder() / "seams.twf").wstring();
  twAppImpl& app = host_.App();
  ASSERT_TRUE(app.SaveUnicodeFile(path.c_str()));
  host_.Clear();
  ASSERT_TRUE(app.LoadUnicodeFile(path.c_str()));
  app.OnTimer(0);

  twTriMesh* opened = Meshes()->GetMesh(1);
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->GetPointSetSlot(0)->GetLayerValue(kUV), 1);
  const std::vector<uint8_t> flags = Flags(opened->GetTriSet());
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags[0] & kSeamFace, kSeamFace);
  EXPECT_EQ(flags[1] & kSeamFace, 0);
  EXPECT_EQ(flags[2] & kSeamFace, 0);

  // Without the kind the mesh opens untagged.
  opened->SetProperty(kSeamKindProperty, 0);
  ASSERT_TRUE(app.SaveUnicodeFile(path.c_str()));
  host_.Clear();
  ASSERT_TRUE(app.LoadUnicodeFile(path.c_str()));
  app.OnTimer(0);
  ASSERT_NE(Meshes()->GetMesh(1), nullptr);
  EXPECT_EQ(CountWith(Flags(Meshes()->GetMesh(1)->GetTriSet()), kSeamFace), 0);
  Meshes()->SetUserChunkCallbacks(nullptr, nullptr);
}

// --- Layer bits ---------------------------------------------------------------------------------------

TEST_F(TagEditorTest, TheActiveLayerBitGoesOnTheCornersOfTheSelectedFaces)
{
  twTriMesh* cube = Cube(1);
  twTriMesh* unselectedFaces = Cube(2);
  SelectFaces(cube, {0, 1});  // the z = 0 side: vertices 0-3
  host_.App().SetLongFlag(kActiveLayerFlag, 5, false);
  twPointSet* vertices = cube->GetPointSetSlot(0);
  ASSERT_FALSE(vertices->HasAttribute(8));

  Tag after;
  ASSERT_TRUE(Run({0, Tag::kSetVertexLayerBit, 0, -1}, &after));
  EXPECT_EQ(after.parameter, 5) << "the record keeps the layer it used";
  EXPECT_EQ(Layers(vertices), (std::vector<int64_t>{0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0}));
  EXPECT_TRUE(Layers(cube->GetTriSet()).empty()) << "the faces' masks are not made";
  EXPECT_FALSE(unselectedFaces->GetPointSetSlot(0)->HasAttribute(8)) << "a mesh without selected faces is not walked";

  // Clearing takes the bit off the same corners only.
  int64_t* masks = vertices->GetAttributeArrayInt64(8);
  masks[0] |= 0x1;
  masks[7] = 0x20;
  ASSERT_TRUE(Run({0, Tag::kClearVertexLayerBit, 0, 5}));
  EXPECT_EQ(Layers(vertices), (std::vector<int64_t>{0x1, 0, 0, 0, 0, 0, 0, 0x20}));
}

TEST_F(TagEditorTest, FaceLayerBitsGoOnTheSelectedFaces)
{
  twTriMesh* cube = Cube(1);
  SelectFaces(cube, {2, 11});
  ASSERT_TRUE(Run({0, Tag::kSetFaceLayerBit, 0, 63}));
  std::vector<int64_t> expected(12, 0);
  expected[2] = expected[11] = INT64_MIN;  // bit 63
  EXPECT_EQ(Layers(cube->GetTriSet()), expected);
  EXPECT_FALSE(cube->GetPointSetSlot(0)->HasAttribute(8));

  ASSERT_TRUE(Run({0, Tag::kClearFaceLayerBit, 0, 63}));
  EXPECT_EQ(Layers(cube->GetTriSet()), std::vector<int64_t>(12, 0));
}

TEST_F(TagEditorTest, ClearingALayerBitReachesEveryLiveElementOfASetWithDeletedSlots)
{
  twTriMesh* cube = Cube(1);
  Cube(2)->SetVisible(false, false);  // hidden meshes keep their bits
  twPointSet* vertices = cube->GetPointSetSlot(0);
  twTriSet* faces = cube->GetTriSet();
  // Two extra vertices, the first deleted: 10 slots, 9 live, the last
  // live one beyond the live count.
  vertices->AddElement();
  vertices->AddElement();
  ASSERT_TRUE(vertices->DeleteElement(8));
  ASSERT_TRUE(faces->DeleteElement(3));
  const int64_t bit40 = int64_t{1} << 40;
  for (twIndexedSet* set : {static_cast<twIndexedSet*>(vertices), static_cast<twIndexedSet*>(faces)}) {
    set->CreateAttribute(8);
    int64_t* masks = set->GetAttributeArrayInt64(8);
    for (int i = 0; i < set->GetNumElements(); ++i)
      masks[i] = bit40 | 0x8;
  }

  ASSERT_TRUE(Run({3, Tag::kClearVertexLayerBitAll, 0, 40}));
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    EXPECT_EQ(Layers(vertices)[v], v == 8 ? bit40 | 0x8 : 0x8) << "vertex " << v;

  ASSERT_TRUE(Run({3, Tag::kClearFaceLayerBitAll, 0, 40}));
  for (int f = 0; f < faces->GetNumElements(); ++f)
    EXPECT_EQ(Layers(faces)[f], f == 3 ? bit40 | 0x8 : 0x8) << "face " << f;
}

TEST_F(TagEditorTest, ALayerBitOutsideTheMaskChangesNothing)
{
  twTriMesh* cube = Cube(1);
  SelectFaces(cube, {0});
  for (int bit : {64, 200, -2}) {
    SCOPED_TRACE(bit);
    host_.App().SetLongFlag(kActiveLayerFlag, bit, false);
    for (int kind : {33, 34, 35, 42, 43, 44}) {
      EXPECT_TRUE(Run({0, kind, 0, bit}));
      EXPECT_TRUE(Run({0, kind, 0, -1}));
    }
    EXPECT_FALSE(cube->GetPointSetSlot(0)->HasAttribute(8));
    EXPECT_FALSE(cube->GetTriSet()->HasAttribute(8));
  }
}

// --- Meshes as a whole --------------------------------------------------------------------------------

TEST_F(TagEditorTest, TheSelectedMeshWithTheHighestIndexBecomesSourceOrTarget)
{
  for (int index : {1, 2, 3, 4})
    Cube(index);
  Meshes()->SelectObject(3, false);
  Meshes()->SelectObject(1, false);
  Meshes()->GetMesh(3)->SetVisible(false, false);

  ASSERT_TRUE(Run({21, Tag::kMorphingSource, 0, 0, kMeshes}));
  EXPECT_EQ(Meshes()->GetPrimaryMeshIndex(), 3) << "a hidden mesh counts";
  ASSERT_TRUE(Run({22, Tag::kMorphingTarget, 0, 0, kMeshes}));
  EXPECT_EQ(Meshes()->GetSecondaryMeshIndex(), 4) << "the visible meshes";
  EXPECT_EQ(Meshes()->GetPrimaryMeshIndex(), 3);

  ASSERT_TRUE(Run({11, Tag::kResetMorphing}));
  EXPECT_EQ(Meshes()->GetPrimaryMeshIndex(), -1);
  EXPECT_EQ(Meshes()->GetSecondaryMeshIndex(), -1);
}

TEST_F(TagEditorTest, SelectedEdgesBecomeTheSeamsOfTheirMeshes)
{
  twTriMesh* picked = Cube(1);
  twTriMesh* kept = Cube(2);
  picked->AddSelectedEdge(0, 1);
  picked->AddSelectedEdge(3, 2);
  kept->SetTextureSeamEdges({{5, 7}});

  ASSERT_TRUE(Run({20, Tag::kSetTextureSeamEdges, 0, 0, kMeshes}));
  EXPECT_EQ(picked->GetTextureSeamEdges(), (std::map<int, int>{{0, 1}, {3, 2}}));
  EXPECT_EQ(kept->GetTextureSeamEdges(), (std::map<int, int>{{5, 7}})) << "no selected edges: the seams stay";

  ASSERT_TRUE(Run({20, Tag::kClearTextureSeamEdges, 0, 0, kMeshes}));
  EXPECT_TRUE(picked->GetTextureSeamEdges().empty());
  EXPECT_TRUE(kept->GetTextureSeamEdges().empty());
}

TEST_F(TagEditorTest, LockingAndUnlockingAMeshIsAnnounced)
{
  Cube(1);
  for (int kind : {Tag::kLockMeshes, Tag::kUnlockMeshes}) {
    twMsg msg;
    while (host_.App().GetMsg(&msg)) {
    }
    ASSERT_TRUE(Run({20, kind, 0, 0, kMeshes}));
    EXPECT_EQ(Meshes()->GetMesh(1)->IsLocked(), kind == Tag::kLockMeshes);
    int announced = 0;
    while (host_.App().GetMsg(&msg))
      if (msg.code == 0xA002 && msg.GetInt(1) == (kMeshes | 1) && msg.GetInt(2) == 1002)
        announced += 1;
    EXPECT_EQ(announced, 1);
  }
}

// --- Records ------------------------------------------------------------------------------------------

TEST_F(TagEditorTest, ARecordOfAnotherClassIsRefusedAndChangesNothing)
{
  BuildScene();
  const SceneState before = State();
  twTaskData plain;
  plain.opCode = 5;
  EXPECT_FALSE(host_.Run(kTagTask, &plain));
  EXPECT_EQ(Changes(before, State()), "");
}

}  // namespace
