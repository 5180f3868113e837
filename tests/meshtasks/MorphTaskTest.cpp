// The morphing task (0x202C) through the task manager: the source fitted
// onto the target by the tentacle operations of each vertex scope, the
// refusals, the correspondence pipeline's refine modes, the constrained
// mesh built from the source and turned back, and the texture layers
// carried over to every selected mesh with the outside layer task's
// stand-in.

#include "MorphFixture.h"
#include "MeshTaskShapes.h"
#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twAppearance.h"
#include "twAttributeTypes.h"
#include "twMeshFunc.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <utility>
#include <set>
#include <string>
#include <vector>

namespace {

using MorphAttr::kAnchors;
using MorphAttr::kDistances;
using MorphAttr::kTentacles;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
constexpr uint8_t kUnattached = 255;

using Scene = MorphScene;

// The vertices of the mesh's selected faces.
std::set<int> SelectedFaceVertices(twTriMesh* mesh)
{
  std::set<int> out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f : *faces->GetSelectedElements()) {
    const int* c = faces->GetFaceVertices(f);
    out.insert(c, c + 3);
  }
  return out;
}

// Counts the meshes a mesh walk admits under the manager's current filter.
struct CollectMeshes : twMeshFunc {
  std::set<int> indices;
  void Apply(int index) override { indices.insert(index); }
};

// ---------------------------------------------------------------------------------------------
// Ops 0, 2 and 4 on the whole source: every tentacle attached, every vertex
// moved onto the target surface (exact search over all target faces).

TEST(MorphTask, CreateAttachMoveLeavesEveryVertexOnTheTarget)
{
  Scene scene;
  const auto targetBefore = MeshTaskHost::Positions(scene.target);
  ASSERT_TRUE(scene.Run(1, 0));
  ASSERT_NE(Scene::Tentacles(scene.source), nullptr);
  ASSERT_TRUE(scene.Run(1, 2));
  ASSERT_TRUE(scene.Run(1, 4));

  const ConstrainedPointEx* tentacles = Scene::Tentacles(scene.source);
  ASSERT_NE(tentacles, nullptr);
  const double limit = 1e-5 * Diagonal(scene.target);
  double worst = 0, squares = 0;
  int n = 0;
  for (int i : MeshTaskHost::LiveVertices(scene.source)) {
    EXPECT_NE(tentacles[i].point.kind, kUnattached) << "vertex " << i;
    EXPECT_EQ(tentacles[i].point.meshId, Scene::kTarget) << "vertex " << i;
    const twVec3f p = *Scene::Vertices(scene.source)->GetPoint(i);
    const double d = SurfaceDistance(scene.target, p);
    EXPECT_LE(d, limit) << "vertex " << i;
    worst = std::max(worst, d);
    squares += d * d;
    ++n;
  }
  std::printf("[ morph ] %d vertices onto the target: max %.3g, RMS %.3g (limit %.3g)\n", n, worst,
              std::sqrt(squares / std::max(n, 1)), limit);
  EXPECT_EQ(MeshTaskHost::Positions(scene.target), targetBefore);
}

// ---------------------------------------------------------------------------------------------
// Scope x operation: which source vertices move.  Tentacles are created
// and attached over the whole source first where the row says so.

struct ScopeRow {
  const char* name;
  int scope;
  int operation;
  bool attachFirst;
  // What moves, given the selections the scene made.
  std::function<std::set<int>(twTriMesh*, const std::set<int>& selectedVertices, const std::set<int>& faceVertices,
                              const std::set<int>& all)>
      expected;
};

void PrintTo(const ScopeRow& row, std::ostream* out) { *out << row.name; }

class MorphScopeTable : public testing::TestWithParam<ScopeRow> {};

TEST_P(MorphScopeTable, MovesWhatTheScopeNames)
{
  const ScopeRow& row = GetParam();
  Scene scene;
  twPointSet* vertices = Scene::Vertices(scene.source);
  twTriSet* faces = scene.source->GetTriSet();
  // Vertices 20-29 selected; faces 60-79 selected (their vertices elsewhere
  // on the sphere).
  std::set<int> selectedVertices;
  for (int i = 20; i < 30; ++i) {
    vertices->SelectElement(i, false);
    selectedVertices.insert(i);
  }
  for (int f = 100; f < 120; ++f)
    faces->SelectElement(f, false);
  const std::set<int> faceVertices = SelectedFaceVertices(scene.source);
  const std::set<int> all = MeshTaskHost::LiveVertices(scene.source);

  ASSERT_TRUE(scene.Run(1, 0));
  if (row.attachFirst) {
    ASSERT_TRUE(scene.Run(1, 2));
  }
  // An anchored vertex in the selection and one among the faces' vertices.
  vertices->CreateAttribute(kAnchors);
  vertices->FillAttribute(kAnchors, 0xFF);
  const int anchoredA = 22;
  const int anchoredB = *faceVertices.rbegin();
  vertices->SetValueLong(kAnchors, anchoredA, 5);
  vertices->SetValueLong(kAnchors, anchoredB, 5);

  const auto before = MeshTaskHost::Positions(scene.source);
  const auto targetBefore = MeshTaskHost::Positions(scene.target);
  EXPECT_TRUE(scene.Run(row.scope, row.operation));
  std::set<int> expected = row.expected(scene.source, selectedVertices, faceVertices, all);
  if (row.operation == 5 || row.operation == 7) {
    expected.erase(anchoredA);
    expected.erase(anchoredB);
  }
  EXPECT_EQ(MeshTaskHost::Moved(before, MeshTaskHost::Positions(scene.source)), expected);
  EXPECT_EQ(MeshTaskHost::Positions(scene.target), targetBefore);
}

std::set<int> None(twTriMesh*, const std::set<int>&, const std::set<int>&, const std::set<int>&) { return {}; }
std::set<int> All(twTriMesh*, const std::set<int>&, const std::set<int>&, const std::set<int>& all) { return all; }
std::set<int> Selected(twTriMesh*, const std::set<int>& s, const std::set<int>&, const std::set<int>&) { return s; }
std::set<int> FaceVerts(twTriMesh*, const std::set<int>&, const std::set<int>& f, const std::set<int>&) { return f; }

INSTANTIATE_TEST_SUITE_P(
    Cells, MorphScopeTable,
    testing::Values(ScopeRow{"Scope1AttachMovesNothing", 1, 2, false, None},
                    ScopeRow{"Scope1RelaxMovesNothing", 1, 3, true, None},
                    ScopeRow{"Scope1Move", 1, 4, true, All},
                    ScopeRow{"Scope2Move", 2, 4, true, Selected},
                    ScopeRow{"Scope3Move", 3, 4, true, FaceVerts},
                    ScopeRow{"Scope1Snap", 1, 5, false, All},
                    ScopeRow{"Scope2Snap", 2, 5, false, Selected},
                    ScopeRow{"Scope3Snap", 3, 5, false, FaceVerts},
                    ScopeRow{"Scope1RelaxOnly", 1, 7, true, None},
                    ScopeRow{"Scope2RelaxAndMove", 2, 7, true, Selected},
                    ScopeRow{"Scope3RelaxAndMove", 3, 7, true, FaceVerts},
                    ScopeRow{"Scope1Nothing6", 1, 6, true, None}, ScopeRow{"Scope2Nothing8", 2, 8, true, None},
                    ScopeRow{"Scope2NothingBuilds", 2, 9, true, None}),
    [](const testing::TestParamInfo<ScopeRow>& info) { return std::string(info.param.name); });

// Unattached vertices are not moved by op 4, and op 1 removes the tentacles.
TEST(MorphTask, MoveLeavesUnattachedVerticesAndRemoveDropsTentacles)
{
  Scene scene;
  ASSERT_TRUE(scene.Run(1, 0));
  const auto before = MeshTaskHost::Positions(scene.source);
  ASSERT_TRUE(scene.Run(1, 4));
  EXPECT_EQ(MeshTaskHost::Positions(scene.source), before);
  ASSERT_TRUE(scene.Run(1, 1));
  EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kTentacles));
}

// ---------------------------------------------------------------------------------------------
// Refusals and the cells that do nothing.

TEST(MorphTask, ScopeAboveFourFailsAndLeavesTheFilterSet)
{
  Scene scene;
  // A hidden finished mesh, and a visible one without object flag 0.
  twTriMesh* hidden = scene.host.AddMesh(5, MeshShapes::Cube(), false);
  hidden->SetVisible(false, false);
  twTriMesh* unfinished = scene.host.AddMesh(6, MeshShapes::Cube(), false);
  unfinished->SetFlag0(false, false);
  scene.Meshes()->SetTraversalFilter(false, true, true);

  const auto before = MeshTaskHost::Positions(scene.source);
  EXPECT_FALSE(scene.Run(5, 0));
  EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kTentacles));
  EXPECT_EQ(MeshTaskHost::Positions(scene.source), before);

  // Flag 0 required, visibility not: the source, the target and the hidden
  // mesh, not the unfinished one.
  CollectMeshes walked;
  scene.Meshes()->ApplyMeshFunc(&walked, 0, kMeshes, nullptr, 1);
  EXPECT_EQ(walked.indices, (std::set<int>{Scene::kSource, Scene::kTarget, 5}));
}

TEST(MorphTask, EmptyCellsAnswerTrueAndTouchNothing)
{
  struct Cell {
    int scope, operation;
  };
  for (const Cell cell : {Cell{0, 0}, Cell{0, 2}, Cell{0, 3}, Cell{0, 4}, Cell{0, 16}, Cell{4, 0}, Cell{4, 9},
                          Cell{2, 10}, Cell{3, 14}}) {
    Scene scene;
    const auto before = MeshTaskHost::Positions(scene.source);
    EXPECT_TRUE(scene.Run(cell.scope, cell.operation)) << cell.scope << " x " << cell.operation;
    EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kTentacles)) << cell.scope << " x " << cell.operation;
    EXPECT_EQ(MeshTaskHost::Positions(scene.source), before) << cell.scope << " x " << cell.operation;
    EXPECT_EQ(scene.Meshes()->GetNumObjects(), 2) << cell.scope << " x " << cell.operation;
    EXPECT_EQ(scene.PeerRuns(), "") << cell.scope << " x " << cell.operation;
  }
}

TEST(MorphTask, ForeignRecordsAndUnknownOperationsFailUntouched)
{
  Scene scene;
  ASSERT_TRUE(scene.Run(1, 0));
  ASSERT_TRUE(scene.Run(1, 2));
  twPointSet* vertices = Scene::Vertices(scene.source);
  const int slots = vertices->GetNumElements();
  const auto* data = static_cast<const unsigned char*>(vertices->GetAttributeData(kTentacles));
  const std::vector<unsigned char> tentacles(data, data + slots * sizeof(ConstrainedPointEx));
  const auto positions = MeshTaskHost::Positions(scene.source);

  twTaskData* foreign = scene.host.NewRecord(12);
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(scene.host.Run(Scene::kTask, foreign));
  foreign->Release();
  for (int operation : {17, -1, 100})
    EXPECT_FALSE(scene.Run(1, operation)) << operation;

  const auto* after = static_cast<const unsigned char*>(vertices->GetAttributeData(kTentacles));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(after, after + slots * sizeof(ConstrainedPointEx)), tentacles);
  EXPECT_EQ(MeshTaskHost::Positions(scene.source), positions);
}

// Ops 9 to 15 need both meshes: without one they fail and change nothing,
// the source's texture coordinates and tentacles included.
TEST(MorphTask, TransfersWithoutSourceOrTargetFailUntouched)
{
  for (int operation : {9, 10, 11, 12, 13, 14, 15}) {
    for (bool dropTarget : {true, false}) {
      Scene scene;
      ASSERT_TRUE(scene.Run(1, 0));
      const auto tentacles = Scene::Tentacles(scene.source)[5];
      if (dropTarget)
        scene.Meshes()->SetSecondaryMeshIndex(-1);
      else
        scene.Meshes()->SetPrimaryMeshIndex(-1);
      // Op 14 with a selection needs the source; without one it runs once.
      if (operation == 14 && !dropTarget)
        scene.Meshes()->SelectObject(Scene::kTarget, false);
      const auto before = MeshTaskHost::Positions(scene.source);
      testing::internal::CaptureStdout();
      EXPECT_FALSE(scene.Run(1, operation)) << operation << (dropTarget ? " no target" : " no source");
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(scene.Meshes()->GetNumObjects(), 2) << operation;
      EXPECT_FALSE(scene.source->GetTriSet()->HasAttribute(40)) << operation;
      EXPECT_FALSE(scene.source->GetTriSet()->HasAttribute(41)) << operation;
      EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kDistances)) << operation;
      ASSERT_NE(Scene::Tentacles(scene.source), nullptr) << operation;
      EXPECT_EQ(Scene::Tentacles(scene.source)[5].point.kind, tentacles.point.kind) << operation;
      EXPECT_EQ(MeshTaskHost::Positions(scene.source), before) << operation;
      EXPECT_EQ(scene.PeerRuns(), "") << operation;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The correspondence pipeline through op 15: tentacles stay, every vertex
// attached, and each refine mode leaves its mark.

TEST(MorphTask, RefineModesThroughDisplacement)
{
  // The settled mark as the refinement writes it.
  constexpr int kSettledBit = theRelaxhMeshOnTargetBaseFunc::kSettledBit;
  // Per mode: the length of each tentacle, and the settled vertices.
  std::vector<std::vector<double>> lengths(4);
  std::vector<int> settled(4, 0);
  std::vector<double> offLine(4, 0.0);
  for (uint32_t mode : {0u, 1u, 2u, 3u}) {
    Scene scene;
    auto record = scene.NewRecord(1, 15);
    record->refineMode = mode;
    record->computeDisplacement = true;
    ASSERT_TRUE(scene.Run(record)) << mode;
    const ConstrainedPointEx* tentacles = Scene::Tentacles(scene.source);
    ASSERT_NE(tentacles, nullptr) << mode;
    twPointSet* vertices = Scene::Vertices(scene.source);
    EXPECT_TRUE(vertices->HasAttribute(kDistances)) << mode;
    double excess = 0;
    for (int i : MeshTaskHost::LiveVertices(scene.source)) {
      ASSERT_NE(tentacles[i].point.kind, kUnattached) << mode << " vertex " << i;
      const twVec3f p = *vertices->GetPoint(i);
      const twVec3f end(tentacles[i].position[0], tentacles[i].position[1], tentacles[i].position[2]);
      const twVec3f d = end - p;
      const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      // The end lies on the target, and the stored distance is its length,
      // negative where the way to the end runs against the target's normal
      // (the source surrounds the target: everywhere).
      EXPECT_LE(SurfaceDistance(scene.target, end), 1e-5 * Diagonal(scene.target)) << mode << " vertex " << i;
      EXPECT_NEAR(vertices->GetValueFloat(kDistances, i), -length, 1e-4) << mode << " vertex " << i;
      lengths[mode].push_back(length);
      excess = std::max(excess, length - SurfaceDistance(scene.target, p));
      const twVec3f n = vertices->GetNormal(i, 0);
      const twVec3f cross(d.y * n.z - d.z * n.y, d.z * n.x - d.x * n.z, d.x * n.y - d.y * n.x);
      offLine[mode] = std::max(offLine[mode], std::sqrt(double(cross.x) * cross.x + double(cross.y) * cross.y +
                                                        double(cross.z) * cross.z));
      if (vertices->TestElementFlagBit(i, kSettledBit))
        ++settled[mode];
    }
    std::printf("[ morph ] refine mode %u: travel beyond the closest point %.3g, off the normal line %.3g, "
                "%d settled\n",
                mode, excess, offLine[mode], settled[mode]);
  }
  // Only the closest-point refinement settles vertices, and it never
  // lengthens a tentacle.
  EXPECT_EQ(settled[0], 0);
  EXPECT_GT(settled[1], 0);
  EXPECT_EQ(settled[2], 0);
  EXPECT_EQ(settled[3], 0);
  ASSERT_EQ(lengths[1].size(), lengths[0].size());
  for (size_t i = 0; i < lengths[0].size(); ++i)
    EXPECT_LE(lengths[1][i], lengths[0][i] + 1e-6) << "vertex " << i;
  // Relaxation moves tentacles away from the attached closest points.
  EXPECT_NE(lengths[2], lengths[0]);
  // Ray tracing ends on the vertices' normal lines.
  EXPECT_LT(offLine[3], 1e-4);
  EXPECT_GT(offLine[0], 1e-2);
}

// The transfers run the pipeline over the whole source: what each leaves
// behind.
TEST(MorphTask, TransfersKeepOrRemoveTheTentacles)
{
  struct Row {
    int operation;
    bool keepsTentacles;
    int faceAttribute;  // created on the source, 0 none
  };
  for (const Row row : {Row{10, false, 0}, Row{11, false, 0}, Row{12, true, 41}, Row{13, true, 40},
                        Row{15, true, 0}}) {
    Scene scene;
    twPointSet* target = Scene::Vertices(scene.target);
    target->CreateAttribute(33);
    TData32 red;
    red.rgba = {200, 10, 20, 255};
    for (int i : MeshTaskHost::LiveVertices(scene.target))
      target->SetValueTData32(33, i, red);
    const auto before = MeshTaskHost::Positions(scene.source);
    auto record = scene.NewRecord(1, row.operation);
    record->computeDisplacement = true;
    ASSERT_TRUE(scene.Run(record)) << row.operation;

    twPointSet* vertices = Scene::Vertices(scene.source);
    EXPECT_EQ(vertices->HasAttribute(kTentacles), row.keepsTentacles) << row.operation;
    if (row.faceAttribute) {
      EXPECT_TRUE(scene.source->GetTriSet()->HasAttribute(row.faceAttribute)) << row.operation;
    }
    EXPECT_FALSE(scene.source->GetTriSet()->HasAttribute(row.faceAttribute == 41 ? 40 : 41)) << row.operation;
    // Distances with every transfer that computes them (op 10 does not).
    EXPECT_EQ(vertices->HasAttribute(kDistances), row.operation != 10) << row.operation;
    if (row.operation == 10) {
      ASSERT_TRUE(vertices->HasAttribute(33));
      for (int i : MeshTaskHost::LiveVertices(scene.source)) {
        const TData32* c = vertices->GetValueTData32(33, i);
        // The target's colour, blended over the face (truncated).
        EXPECT_NEAR(c->rgba.r, 200, 1) << i;
        EXPECT_NEAR(c->rgba.g, 10, 1) << i;
      }
    }
    EXPECT_EQ(MeshTaskHost::Positions(scene.source), before) << row.operation;
  }
}

// ---------------------------------------------------------------------------------------------
// Op 9: the constrained mesh.

struct UVSource {
  std::vector<twVec2f> slots;  // slot values, dead ones included
  int deadSlot = -1;
};

// Texture coordinates on the source's UV point set (A or B), its slot 0
// dead: the faces' corners name slots 1 to 11, which a copy by live count
// would shift by one.
UVSource GiveSourceUVs(Scene& scene, bool setB)
{
  UVSource out;
  twPointMgr* points = scene.host.Database()->GetPointMgr();
  const int index = points->GetNewObjectIndex();
  twPointSet* set = points->CreatePointSet(twPointSetRequest{index, kMeshes, nullptr, nullptr});
  const int attribute = setB ? 474 : 352;
  const int corners = setB ? 41 : 40;
  set->CreateAttribute(attribute);
  const int count = 12;
  for (int i = 0; i < count; ++i) {
    const int e = set->AddElement();
    const twVec2f uv(0.05f * float(i), 1.0f - 0.03f * float(i));
    set->SetValueVec2f(attribute, e, uv);
    out.slots.push_back(uv);
  }
  set->DeleteElement(0);
  out.deadSlot = 0;
  set->SetLayerTextureId(attribute, 7);
  set->SetLayerValue(attribute, 3);
  if (setB)
    scene.source->SetExtraPointSetB(index);
  else
    scene.source->SetExtraPointSetA(index);
  twTriSet* faces = scene.source->GetTriSet();
  faces->CreateAttribute(corners);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    twLong3 c;
    for (int k = 0; k < 3; ++k)
      c[k] = 1 + (3 * f + k) % (count - 1);
    faces->SetValueLong3(corners, f, c);
  }
  return out;
}

void ExpectUVCopied(Scene& scene, twTriMesh* made, const UVSource& uvs, int fromCorners)
{
  twPointSet* set = made->GetExtraPointSetB();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(made->GetExtraPointSetA(), nullptr);
  ASSERT_TRUE(set->HasAttribute(474));
  EXPECT_EQ(set->GetLayerTextureId(474), 7);
  EXPECT_EQ(set->GetLayerValue(474), 3);
  for (size_t i = 0; i < uvs.slots.size(); ++i) {
    if (int(i) == uvs.deadSlot)
      continue;
    EXPECT_EQ(*set->GetValueVec2f(474, int(i)), uvs.slots[i]) << "slot " << i;
  }
  EXPECT_EQ(set->GetNumLiveElements(), int(uvs.slots.size()) - 1);
  twTriSet* from = scene.source->GetTriSet();
  twTriSet* to = made->GetTriSet();
  ASSERT_TRUE(to->HasAttribute(41));
  EXPECT_FALSE(to->HasAttribute(40));
  for (int f = 0; f < from->GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ((*to->GetValueLong3(41, f))[k], (*from->GetValueLong3(fromCorners, f))[k]) << "face " << f;
}

TEST(MorphTask, BuildsTheConstrainedMeshOnTheTarget)
{
  Scene scene;
  twPointSet* from = Scene::Vertices(scene.source);
  from->SetElementLocked(3, true);
  scene.source->MakeQuad(10, 11);
  const UVSource uvs = GiveSourceUVs(scene, false);
  const int index = scene.Meshes()->GetNewObjectIndex();
  const auto sourcePositions = MeshTaskHost::Positions(scene.source);

  ASSERT_TRUE(scene.Run(1, 9));
  twTriMesh* made = scene.Meshes()->GetMesh(index);
  ASSERT_NE(made, nullptr);
  wchar_t name[64];
  std::swprintf(name, 64, L"%ls%04d", scene.source->GetName(), index);
  EXPECT_EQ(std::wstring(made->GetName()), std::wstring(name));
  EXPECT_EQ(std::wstring(made->GetDescription()), L"CMesh");
  EXPECT_EQ(made->GetKind(), uint32_t(kConstrainedMeshes));
  EXPECT_TRUE(made->GetFlag0());

  twPointSet* vertices = Scene::Vertices(made);
  twTriSet* faces = made->GetTriSet();
  for (int id : {27, 28, 36, 32})
    EXPECT_TRUE(vertices->HasAttribute(id)) << id;
  for (int id : {27, 36, 41})
    EXPECT_TRUE(faces->HasAttribute(id)) << id;
  ASSERT_EQ(vertices->GetNumLiveElements(), from->GetNumLiveElements());
  ASSERT_EQ(faces->GetNumLiveElements(), scene.source->GetTriSet()->GetNumLiveElements());
  EXPECT_EQ(faces->GetQuadLink(10), scene.source->GetTriSet()->GetQuadLink(10));
  EXPECT_NE(faces->GetQuadLink(10), -1);

  twPointSet* target = Scene::Vertices(scene.target);
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    EXPECT_EQ(*vertices->GetValueVec3f(28, i), sourcePositions[i]) << i;
    const ConstrainedPoint* tie = vertices->GetAttr32Value(i);
    if (i == 3) {
      // Locked: a free point where the vertex is.
      EXPECT_TRUE(vertices->IsElementLocked(3));
      EXPECT_EQ(tie->kind, 0);
      EXPECT_EQ(tie->meshId, -1);
      EXPECT_EQ(tie->ExplicitPosition(), sourcePositions[3]);
      EXPECT_EQ(*vertices->GetPoint(3), sourcePositions[3]);
      continue;
    }
    const float p[3] = {sourcePositions[i].x, sourcePositions[i].y, sourcePositions[i].z};
    EXPECT_EQ(tie->kind, 1) << i;
    EXPECT_EQ(tie->meshId, Scene::kTarget) << i;
    EXPECT_EQ(tie->element, target->FindClosestPoint(p, 1e20f, true, 255, 0)) << i;
    EXPECT_EQ(*vertices->GetPoint(i), *target->GetPoint(tie->element)) << i;
  }
  ExpectUVCopied(scene, made, uvs, 40);
  // The source is compacted, not changed.
  EXPECT_EQ(MeshTaskHost::Positions(scene.source), sourcePositions);
}

TEST(MorphTask, ConstrainedMeshTakesUVSetBAlone)
{
  Scene scene;
  const UVSource uvs = GiveSourceUVs(scene, true);
  const int index = scene.Meshes()->GetNewObjectIndex();
  ASSERT_TRUE(scene.Run(0, 9));
  twTriMesh* made = scene.Meshes()->GetMesh(index);
  ASSERT_NE(made, nullptr);
  ExpectUVCopied(scene, made, uvs, 41);
}

TEST(MorphTask, ConstrainedMeshVertexWithoutTargetVertexIsUntied)
{
  Scene scene;
  twPointSet* target = Scene::Vertices(scene.target);
  for (int i : MeshTaskHost::LiveVertices(scene.target))
    target->SetElementHidden(i, true);
  const int index = scene.Meshes()->GetNewObjectIndex();
  const auto sourcePositions = MeshTaskHost::Positions(scene.source);
  ASSERT_TRUE(scene.Run(1, 9));
  twTriMesh* made = scene.Meshes()->GetMesh(index);
  ASSERT_NE(made, nullptr);
  twPointSet* vertices = Scene::Vertices(made);
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    EXPECT_EQ(vertices->GetAttr32Value(i)->kind, kUnattached) << i;
    EXPECT_EQ(*vertices->GetPoint(i), sourcePositions[i]) << i;
  }
}

// Refine modes other than 1 tie a vertex to the nearest target vertex
// whose normal agrees with its own.  The target is two sheets facing
// away from each other; the source hangs above them facing down.
TEST(MorphTask, ConstrainedMeshTiesByNormalOutsideRefineModeOne)
{
  auto flipped = [](MeshShape shape, float z) {
    for (auto& p : shape.points)
      p.z = z;
    for (auto& f : shape.faces)
      std::swap(f[1], f[2]);
    return shape;
  };
  MeshShape sheets = MeshShapes::Grid(4);
  const int top = static_cast<int>(sheets.points.size());
  const MeshShape below = flipped(MeshShapes::Grid(4), -0.05f);
  for (const auto& p : below.points)
    sheets.points.push_back(p);
  for (const auto& f : below.faces)
    sheets.faces.push_back({f[0] + top, f[1] + top, f[2] + top});

  struct Row {
    uint32_t refineMode;
    bool hideLowerSheet;
    bool expectLower;
  };
  for (const Row row : {Row{1, false, false}, Row{0, false, true}, Row{3, false, true}, Row{2, true, false}}) {
    Scene scene(false);
    scene.source = scene.host.AddMesh(Scene::kSource, flipped(MeshShapes::Grid(4), 0.5f), false);
    scene.target = scene.host.AddMesh(Scene::kTarget, sheets, false);
    scene.Meshes()->SetPrimaryMeshIndex(Scene::kSource);
    scene.Meshes()->SetSecondaryMeshIndex(Scene::kTarget);
    if (row.hideLowerSheet)
      for (int i = top; i < static_cast<int>(sheets.points.size()); ++i)
        Scene::Vertices(scene.target)->SetElementHidden(i, true);
    const int index = scene.Meshes()->GetNewObjectIndex();
    auto record = scene.NewRecord(1, 9);
    record->refineMode = row.refineMode;
    ASSERT_TRUE(scene.Run(record));
    twTriMesh* made = scene.Meshes()->GetMesh(index);
    ASSERT_NE(made, nullptr);
    twPointSet* vertices = Scene::Vertices(made);
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      const ConstrainedPoint* tie = vertices->GetAttr32Value(i);
      ASSERT_EQ(tie->kind, 1) << row.refineMode << " vertex " << i;
      EXPECT_EQ(tie->element >= top, row.expectLower) << row.refineMode << " vertex " << i;
      EXPECT_EQ(vertices->GetPoint(i)->z, row.expectLower ? -0.05f : 0.0f) << row.refineMode << " vertex " << i;
    }
  }
}

// Op 16 turns the selected constrained meshes back; a selected plain mesh
// keeps its kind and its attributes.
TEST(MorphTask, DetachTurnsSelectedConstrainedMeshesIntoPlainOnes)
{
  Scene scene;
  const int index = scene.Meshes()->GetNewObjectIndex();
  ASSERT_TRUE(scene.Run(1, 9));
  twTriMesh* made = scene.Meshes()->GetMesh(index);
  ASSERT_NE(made, nullptr);
  Scene::Vertices(scene.source)->CreateAttribute(28);
  scene.Meshes()->SelectObject(index, false);
  scene.Meshes()->SelectObject(Scene::kSource, false);

  ASSERT_TRUE(scene.Run(1, 16));
  EXPECT_EQ(made->GetKind(), uint32_t(kMeshes));
  for (int id : {28, 36, 32})
    EXPECT_FALSE(Scene::Vertices(made)->HasAttribute(id)) << id;
  EXPECT_TRUE(Scene::Vertices(made)->HasAttribute(27));
  EXPECT_EQ(scene.source->GetKind(), uint32_t(kMeshes));
  EXPECT_TRUE(Scene::Vertices(scene.source)->HasAttribute(28));
}

// ---------------------------------------------------------------------------------------------
// Op 14: the texture layers to every selected mesh.

void GiveTexture(twTriMesh* mesh, int image) { mesh->GetAppearance()->SetTextureId(0, image); }

TEST(MorphTask, LayersGoToEverySelectedMeshInTurn)
{
  Scene scene;
  twTriMesh* third = scene.host.AddMesh(3, Scene::Ellipsoid(8, 16), false);
  twTriMesh* fourth = scene.host.AddMesh(4, Scene::Ellipsoid(8, 16), false);
  for (twTriMesh* mesh : {scene.target, third, fourth})
    GiveTexture(mesh, 5);
  for (int index : {4, Scene::kSource, 3})
    scene.Meshes()->SelectObject(index, false);
  ASSERT_TRUE(scene.Run(1, 0));
  Scene::Vertices(scene.source)->CreateAttribute(kDistances);
  const auto before = MeshTaskHost::Positions(scene.source);

  ASSERT_TRUE(scene.Run(1, 14));
  EXPECT_EQ(scene.PeerRuns(), "2033:23:1 2033:23:1 2033:23:1 ");
  EXPECT_EQ(scene.Meshes()->GetSecondaryMeshIndex(), 3);
  for (twTriMesh* mesh : {scene.target, third, fourth}) {
    EXPECT_FALSE(mesh->IsVisible());
    EXPECT_FALSE(mesh->IsSelected());
  }
  EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kTentacles));
  EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kDistances));
  EXPECT_EQ(MeshTaskHost::Positions(scene.source), before);
  EXPECT_TRUE(scene.Meshes()->IsObjectSelected(Scene::kSource));
}

TEST(MorphTask, UntexturedTargetIsSkippedAndTheNextRuns)
{
  Scene scene;
  twTriMesh* third = scene.host.AddMesh(3, Scene::Ellipsoid(8, 16), false);
  GiveTexture(third, 5);
  for (int index : {Scene::kSource, 3})
    scene.Meshes()->SelectObject(index, false);
  ASSERT_TRUE(scene.Run(1, 0));

  // Without the layer task's record the run goes on without it.
  auto offer = reinterpret_cast<void (*)(int, bool)>(scene.host.ModuleExport("twTestMorphPeers.so",
                                                                              "TestOfferPeerTask"));
  ASSERT_NE(offer, nullptr);

  // The designated target (2) has no texture: only mesh 3 gets the layers.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(scene.Run(1, 14));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("mesh (2) has no texture map\n"), std::string::npos) << out;
  EXPECT_EQ(scene.PeerRuns(), "2033:23:1 ");
  EXPECT_TRUE(scene.target->IsVisible());
  EXPECT_FALSE(third->IsVisible());
  EXPECT_EQ(scene.Meshes()->GetSecondaryMeshIndex(), 3);

  // Layer task withdrawn, only the untextured target: the tentacles stay
  // as they were.
  scene.ResetPeers();
  offer(0x2033, false);
  scene.Meshes()->SetSecondaryMeshIndex(Scene::kTarget);
  scene.Meshes()->ClearSelection();
  ASSERT_TRUE(scene.Run(1, 0));
  Scene::Tentacles(scene.source)[4].point.kind = 1;  // a mark the skipped run must leave
  testing::internal::CaptureStdout();
  EXPECT_TRUE(scene.Run(1, 14));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "mesh (2) has no texture map\n");
  ASSERT_NE(Scene::Tentacles(scene.source), nullptr);
  EXPECT_EQ(Scene::Tentacles(scene.source)[4].point.kind, 1);
  EXPECT_EQ(scene.PeerRuns(), "");

  // With a texture but no layer task: the run completes without it.
  GiveTexture(scene.target, 6);
  EXPECT_TRUE(scene.Run(1, 14));
  EXPECT_FALSE(Scene::Vertices(scene.source)->HasAttribute(kTentacles));
  EXPECT_FALSE(scene.target->IsVisible());
  EXPECT_EQ(scene.PeerRuns(), "");
  offer(0x2033, true);
}

TEST(MorphTask, LayersWithoutDefinedMeshesSayWhy)
{
  Scene scene;
  scene.Meshes()->SetSecondaryMeshIndex(-1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(scene.Run(1, 14));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Morphing mesh definition incorrect, mesh not defined (1, -1)\n");
}

}  // namespace
