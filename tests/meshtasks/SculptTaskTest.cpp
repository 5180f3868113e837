// The sculpt task (0x200D) as the sculpt brush and the option commands run
// it: through the task manager on meshes of the real kernel.  Offsets along
// normals and a fixed direction from the three base positions, the
// monotone weighted rule, the start position kept in the positions' backup,
// the control-surface band, the plane displacement, the normals left
// behind, and the requests it refuses untouched.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twBox.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kStepFlag = 0x41000;
constexpr int kRadiusFlag = 0x44002;
using twVertexAttr::kPositions;
using twVertexAttr::kWeights;

using SculptRecord = TaskRecord<twTaskDataSculptMesh>;

std::vector<twVec3f> NormalsOf(twTriMesh* mesh)
{
  twPointSet* vertices = Vertices(mesh);
  const twVec3f* n = vertices->GetAttributeArrayVec3f(twVertexAttr::kNormals);
  return n ? std::vector<twVec3f>(n, n + vertices->GetNumElements()) : std::vector<twVec3f>{};
}

std::vector<twVec3f> FaceNormalsOf(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  const twVec3f* n = faces->GetAttributeArrayVec3f(twFaceAttr::kNormals);
  return n ? std::vector<twVec3f>(n, n + faces->GetNumElements()) : std::vector<twVec3f>{};
}

// A shape moved along z.
MeshShape Lifted(MeshShape shape, float dz)
{
  for (twVec3f& p : shape.points)
    p.z += dz;
  return shape;
}

class SculptTask : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    // Absolute offsets of 0x44001 unless a test says otherwise.
    Flags(0.0f);
  }

  void Flags(float offset, float step = 1.0f, float radius = 1.0f)
  {
    host_.App().SetFloatFlag(kStepFlag, step, false);
    host_.App().SetFloatFlag(kSculptOffsetFlag, offset, false);
    host_.App().SetFloatFlag(kRadiusFlag, radius, false);
  }

  // A sculpt record: scope 1, along the normals, absolute, from the
  // current positions, outwards, not weighted.
  SculptRecord NewRecord()
  {
    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host_.NewRecord(twTaskDataSculptMesh::kTaskId));
    if (record) {
      record->opCode = 0;
      record->scope = 1;
      record->direction = 0;
      record->relative = 0;
      record->source = 2;
      record->indent = false;
      record->weighted = false;
    }
    return SculptRecord(record);
  }

  bool Run(twTaskData* record) { return host_.Run(twTaskDataSculptMesh::kTaskId, record); }

  twTaskDataSculptMesh* Defaults()
  {
    return dynamic_cast<twTaskDataSculptMesh*>(host_.Tasks()->GetDefaultTaskData(twTaskDataSculptMesh::kTaskId));
  }

  MeshTaskHost host_;
};

// --- Offsets ---------------------------------------------------------------------------------

TEST_F(SculptTask, ScopesChooseTheirVertices)
{
  // Scope 2 walks every mesh with selected faces, selected or not.
  struct Case {
    int scope;
    bool lockedMoves;
    bool facesOnly;
    bool otherMeshMoves;
  };
  for (const Case c : {Case{0, false, false, true}, Case{1, false, false, false}, Case{2, false, true, true},
                       Case{3, true, false, false}}) {
    SCOPED_TRACE(c.scope);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    host.App().SetFloatFlag(kSculptOffsetFlag, 0.1f, false);
    const MeshShape sphere = MeshTaskShapes::Sphere(1.0f, 8, 12);
    twTriMesh* selected = host.AddMesh(1, sphere, true);
    twTriMesh* other = host.AddMesh(2, sphere, false);
    const std::set<int> faces = {3, 4, 30};
    for (twTriMesh* mesh : {selected, other}) {
      Vertices(mesh)->SetElementLocked(5, true);
      mesh->GetTriSet()->SelectElementSet(faces, false);
    }
    const auto before = MeshTaskHost::Positions(selected);
    const auto otherBefore = MeshTaskHost::Positions(other);

    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host.NewRecord(twTaskDataSculptMesh::kTaskId));
    ASSERT_NE(record, nullptr);
    record->scope = c.scope;
    record->direction = 0;
    record->relative = 0;
    record->source = 2;
    record->indent = false;
    record->weighted = false;
    EXPECT_TRUE(host.Run(twTaskDataSculptMesh::kTaskId, record));
    record->Release();

    std::set<int> expected;
    if (c.facesOnly) {
      for (const int f : faces) {
        const int* t = selected->GetTriSet()->GetFaceVertices(f);
        expected.insert(t, t + 3);
      }
    } else {
      expected = MeshTaskHost::LiveVertices(selected);
    }
    if (!c.lockedMoves)
      expected.erase(5);
    EXPECT_EQ(MeshTaskHost::Moved(before, MeshTaskHost::Positions(selected)), expected);
    EXPECT_EQ(MeshTaskHost::Moved(otherBefore, MeshTaskHost::Positions(other)).empty(), !c.otherMeshMoves);
  }
}

// Indent on and off give offsets of one size and opposite sign, measured
// from the same start (source 0 keeps it in the backup), relative to the
// brush radius in percent when relative is on.
TEST_F(SculptTask, IndentTurnsTheOffsetInwards)
{
  for (const bool relative : {false, true}) {
    SCOPED_TRACE(relative);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    host.App().SetFloatFlag(kStepFlag, 2.0f, false);
    host.App().SetFloatFlag(kSculptOffsetFlag, 0.05f, false);
    host.App().SetFloatFlag(kRadiusFlag, 4.0f, false);
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
    const auto start = MeshTaskHost::Positions(mesh);
    const auto normals = NormalsOf(mesh);
    const float size = relative ? 2.0f * 0.05f * 4.0f * 0.01f : 0.05f * 2.0f;

    std::vector<std::vector<twVec3f>> after;
    for (const bool indent : {true, false}) {
      auto* record = dynamic_cast<twTaskDataSculptMesh*>(host.NewRecord(twTaskDataSculptMesh::kTaskId));
      ASSERT_NE(record, nullptr);
      record->scope = 1;
      record->direction = 0;
      record->relative = relative ? 1 : 0;
      record->source = 0;
      record->indent = indent;
      record->weighted = false;
      EXPECT_TRUE(host.Run(twTaskDataSculptMesh::kTaskId, record));
      record->Release();
      after.push_back(MeshTaskHost::Positions(mesh));
    }
    for (const int v : MeshTaskHost::LiveVertices(mesh)) {
      const twVec3f in = after[0][v] - start[v];
      const twVec3f out = after[1][v] - start[v];
      EXPECT_NEAR(in.Dot(normals[v]), -size, 1e-6f) << v;
      EXPECT_NEAR(out.Dot(normals[v]), size, 1e-6f) << v;
    }
  }
}

// Weighted offsets only ever take a vertex further from its start: a
// repeat moves nothing, a weaker stroke does not pull back, a stronger one
// goes further; weight 0 never moves.
TEST_F(SculptTask, WeightedStrokesAreMonotone)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
  twPointSet* vertices = Vertices(mesh);
  ASSERT_TRUE(vertices->CreateAttribute(kWeights));
  vertices->FillAttribute(kWeights, 0);
  const int full = 10, half = 20, none = 30;
  vertices->SetValueFloat(kWeights, full, 1.0f);
  vertices->SetValueFloat(kWeights, half, 0.5f);
  const auto start = MeshTaskHost::Positions(mesh);
  const auto normals = NormalsOf(mesh);
  auto reach = [&](int v) { return (MeshTaskHost::Positions(mesh)[v] - start[v]).Dot(normals[v]); };

  SculptRecord record = NewRecord();
  ASSERT_NE(record, nullptr);
  record->source = 0;
  record->weighted = true;
  Flags(0.2f);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_EQ(MeshTaskHost::Moved(start, MeshTaskHost::Positions(mesh)), (std::set<int>{full, half}));
  EXPECT_NEAR(reach(full), 0.2f, 1e-6f);
  EXPECT_NEAR(reach(half), 0.1f, 1e-6f);

  const auto once = MeshTaskHost::Positions(mesh);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_TRUE(MeshTaskHost::Moved(once, MeshTaskHost::Positions(mesh)).empty());

  vertices->SetValueFloat(kWeights, full, 0.5f);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_TRUE(MeshTaskHost::Moved(once, MeshTaskHost::Positions(mesh)).empty());

  vertices->SetValueFloat(kWeights, full, 1.0f);
  Flags(0.4f);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_EQ(MeshTaskHost::Moved(once, MeshTaskHost::Positions(mesh)), (std::set<int>{full, half}));
  EXPECT_NEAR(reach(full), 0.4f, 1e-6f);
  EXPECT_NEAR(reach(half), 0.2f, 1e-6f);
  EXPECT_EQ(MeshTaskHost::Positions(mesh)[none], start[none]);
}

// Offset 0 (the flag's default): weighted requests move nothing; an
// unweighted one puts every walked vertex on its base.
TEST_F(SculptTask, ZeroOffset)
{
  struct Case {
    int source;
    bool weighted;
    bool backToStart;
  };
  for (const Case c : {Case{0, true, false}, Case{2, true, false}, Case{2, false, false}, Case{0, false, true}}) {
    SCOPED_TRACE(c.source * 10 + c.weighted);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
    twPointSet* vertices = Vertices(mesh);
    vertices->CreateAttribute(kWeights);
    vertices->FillAttribute(kWeights, 0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      vertices->SetValueFloat(kWeights, v, 1.0f);
    const auto start = MeshTaskHost::Positions(mesh);
    // The start is kept; then the mesh is moved by hand.
    vertices->BackupAttribute(kPositions);
    vertices->BackupAttribute(twVertexAttr::kNormals);
    const twVec3f shift(0.0f, 0.0f, 0.25f);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = *vertices->GetPoint(v) + shift;
      vertices->SetPointV(v, &p);
    }
    const auto shifted = MeshTaskHost::Positions(mesh);

    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host.NewRecord(twTaskDataSculptMesh::kTaskId));
    ASSERT_NE(record, nullptr);
    record->scope = 1;
    record->direction = 0;
    record->relative = 0;
    record->source = c.source;
    record->weighted = c.weighted;
    EXPECT_TRUE(host.Run(twTaskDataSculptMesh::kTaskId, record));
    record->Release();
    EXPECT_EQ(MeshTaskHost::Positions(mesh), c.backToStart ? start : shifted);
  }
}

// Source 0 measures from the positions' and normals' backups, the ones the
// undo steps take, not from where the vertices are now; without a backup
// the first request takes it, so later ones measure from the same start.
TEST_F(SculptTask, SourceZeroMeasuresFromTheBackup)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
  twPointSet* vertices = Vertices(mesh);
  const auto start = MeshTaskHost::Positions(mesh);
  const auto normals = NormalsOf(mesh);
  SculptRecord record = NewRecord();
  ASSERT_NE(record, nullptr);
  record->source = 0;

  Flags(0.1f);
  EXPECT_TRUE(Run(record.get()));
  ASSERT_NE(vertices->GetAttributeBackupArrayVec3f(kPositions), nullptr);
  ASSERT_NE(vertices->GetAttributeBackupArrayVec3f(twVertexAttr::kNormals), nullptr);
  Flags(0.3f);
  EXPECT_TRUE(Run(record.get()));
  const auto after = MeshTaskHost::Positions(mesh);
  for (const int v : MeshTaskHost::LiveVertices(mesh)) {
    const twVec3f expected = start[v] + normals[v] * 0.3f;
    EXPECT_LT(Distance(after[v], expected), 1e-6f) << v;
  }

  // A backup taken elsewhere (a commit of the undo steps) is the new start.
  const twVec3f lift(0.0f, 0.0f, 1.0f);
  for (const int v : MeshTaskHost::LiveVertices(mesh)) {
    const twVec3f p = start[v] + lift;
    vertices->SetPointV(v, &p);
  }
  vertices->BackupAttribute(kPositions);
  Flags(0.05f);
  record->direction = 4;
  record->fixedDirection = twVec3f(1.0f, 0.0f, 0.0f);
  EXPECT_TRUE(Run(record.get()));
  const auto moved = MeshTaskHost::Positions(mesh);
  for (const int v : MeshTaskHost::LiveVertices(mesh))
    EXPECT_LT(Distance(moved[v], start[v] + lift + twVec3f(0.05f, 0.0f, 0.0f)), 1e-6f) << v;
}

// A vertex the backup does not cover (added after it, or a deleted index
// handed out again) starts where it is and along its current normal.
TEST_F(SculptTask, VerticesAddedAfterTheBackupStartWhereTheyAre)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
  twPointSet* vertices = Vertices(mesh);
  twTriSet* faces = mesh->GetTriSet();
  vertices->BackupAttribute(kPositions);
  vertices->BackupAttribute(twVertexAttr::kNormals);

  // A collapse frees an index, the next split hands it out again; a second
  // split appends a vertex.
  auto edgeOf = [&](int face, int out[2]) {
    const int* t = faces->GetFaceVertices(face);
    out[0] = t[0];
    out[1] = t[1];
  };
  int collapsed[2];
  edgeOf(40, collapsed);
  const twVec3f middle = (*vertices->GetPoint(collapsed[0]) + *vertices->GetPoint(collapsed[1])) * 0.5f;
  ASSERT_GE(mesh->CollapseEdge(collapsed[0], collapsed[1], middle), 0);
  const int freed = vertices->IsElementUsed(collapsed[0]) ? collapsed[1] : collapsed[0];
  ASSERT_FALSE(vertices->IsElementUsed(freed));
  int split[2];
  edgeOf(100, split);
  const int reused = mesh->BreakEdge(split, 0.5f);
  ASSERT_EQ(reused, freed);
  edgeOf(140, split);
  const int added = mesh->BreakEdge(split, 0.5f);
  ASSERT_GE(added, 0);
  ASSERT_FALSE(vertices->IsCoveredByBackup(kPositions, reused));
  ASSERT_FALSE(vertices->IsCoveredByBackup(kPositions, added));

  struct Case {
    int direction;
    bool weighted;
  };
  for (const Case c : {Case{0, false}, Case{0, true}, Case{4, false}, Case{4, true}}) {
    SCOPED_TRACE(c.direction * 10 + c.weighted);
    vertices->CreateAttribute(kWeights);
    vertices->FillAttribute(kWeights, 0);
    vertices->SetValueFloat(kWeights, reused, 1.0f);
    vertices->SetValueFloat(kWeights, added, 1.0f);
    const auto before = MeshTaskHost::Positions(mesh);
    const auto normals = NormalsOf(mesh);
    SculptRecord record = NewRecord();
    ASSERT_NE(record, nullptr);
    record->scope = 0;
    record->source = 0;
    record->direction = c.direction;
    record->weighted = c.weighted;
    record->fixedDirection = twVec3f(0.0f, 0.0f, 1.0f);
    Flags(0.5f);
    EXPECT_TRUE(Run(record.get()));
    const auto after = MeshTaskHost::Positions(mesh);
    for (const int v : {reused, added}) {
      const twVec3f step = c.direction == 0 ? normals[v] : twVec3f(0.0f, 0.0f, 1.0f);
      ASSERT_GT(step.Length(), 0.5f);
      EXPECT_LT(Distance(after[v], before[v] + step * 0.5f), 1e-6f) << v;
    }
  }
}

// Direction 2 becomes direction 4 along minus the view direction, kept in
// the record.
TEST_F(SculptTask, ScreenNormalBecomesAFixedDirection)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
  twDisplayMgr* display = host_.App().GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  ASSERT_NE(camera, nullptr);
  const twVec3d view = camera->GetViewDirection();
  const twVec3f expected(float(-view.x), float(-view.y), float(-view.z));
  ASSERT_GT(expected.Length(), 0.5f);
  const auto start = MeshTaskHost::Positions(mesh);

  SculptRecord record = NewRecord();
  ASSERT_NE(record, nullptr);
  record->direction = 2;
  Flags(0.25f);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_EQ(record->direction, 4);
  EXPECT_EQ(record->fixedDirection, expected);
  const auto after = MeshTaskHost::Positions(mesh);
  for (const int v : MeshTaskHost::LiveVertices(mesh))
    EXPECT_LT(Distance(after[v], start[v] + expected * 0.25f), 1e-6f) << v;
}

// After a stroke the stored face normals (29) and vertex normals (58) are
// those a full recomputation gives, and the box holds the moved vertices.
TEST_F(SculptTask, NormalsAndBoxFollowTheStroke)
{
  struct Case {
    int direction;
    int source;
    bool weighted;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, 2, false}, Case{0, 1, false}, Case{4, 0, false}, Case{4, 2, true}}) {
    SCOPED_TRACE(c.direction * 100 + c.source * 10 + c.weighted);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    host.App().SetFloatFlag(kSculptOffsetFlag, 0.3f, false);
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
    twPointSet* vertices = Vertices(mesh);
    // Stored face normals, as a loaded model has them.
    ASSERT_TRUE(mesh->GetTriSet()->CreateAttribute(twFaceAttr::kNormals));
    mesh->UpdateNormals(false, true, true);
    // Reference positions and normals for source 1: the sphere as it is.
    vertices->CreateAttribute(28);
    vertices->CopyAttribute(kPositions, 28);
    vertices->CreateAttribute(36);
    vertices->CopyAttribute(twVertexAttr::kNormals, 36);
    vertices->CreateAttribute(kWeights);
    vertices->FillAttribute(kWeights, 0);
    std::set<int> faces;
    for (int f = 40; f < 60; ++f)
      faces.insert(f);
    mesh->GetTriSet()->SelectElementSet(faces, false);
    for (const int v : mesh->CollectFaceVertices(faces))
      vertices->SetValueFloat(kWeights, v, 0.75f);

    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host.NewRecord(twTaskDataSculptMesh::kTaskId));
    ASSERT_NE(record, nullptr);
    record->scope = 2;
    record->direction = c.direction;
    record->relative = 0;
    record->source = c.source;
    record->indent = true;
    record->weighted = c.weighted;
    record->fixedDirection = twVec3f(0.6f, 0.0f, 0.8f);
    const auto before = MeshTaskHost::Positions(mesh);
    EXPECT_TRUE(host.Run(twTaskDataSculptMesh::kTaskId, record));
    record->Release();
    ASSERT_FALSE(MeshTaskHost::Moved(before, MeshTaskHost::Positions(mesh)).empty());

    const auto vertexNormals = NormalsOf(mesh);
    const auto faceNormals = FaceNormalsOf(mesh);
    // The box is either dropped (made again on demand) or holds every
    // vertex where it is now.
    twBox3f box;
    mesh->GetBoundingBox(box, 0);
    if (!box.IsEmpty()) {
      for (const twVec3f& p : MeshTaskHost::Positions(mesh))
        EXPECT_TRUE(box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y &&
                    box.min.z <= p.z && p.z <= box.max.z);
    }
    mesh->UpdateNormals(false, true, true);
    const auto vertexTruth = NormalsOf(mesh);
    const auto faceTruth = FaceNormalsOf(mesh);
    ASSERT_EQ(vertexNormals.size(), vertexTruth.size());
    ASSERT_EQ(faceNormals.size(), faceTruth.size());
    for (const int v : MeshTaskHost::LiveVertices(mesh))
      EXPECT_LT(Distance(vertexNormals[v], vertexTruth[v]), 1e-5f) << "vertex " << v;
    for (int f = 0; f < mesh->GetTriSet()->GetNumElements(); ++f)
      EXPECT_LT(Distance(faceNormals[f], faceTruth[f]), 1e-5f) << "face " << f;
  }
}

// --- Operation 1 and the control surface ------------------------------------------------------

TEST_F(SculptTask, ControlSurfaceIsTheActiveMesh)
{
  const MeshShape sphere = MeshTaskShapes::Sphere(1.0f, 6, 8);
  host_.AddMesh(1, sphere, false);
  host_.AddMesh(2, sphere, false);
  host_.AddMesh(3, sphere, false);
  twTaskDataSculptMesh* defaults = Defaults();
  ASSERT_NE(defaults, nullptr);
  const int kept = defaults->controlMesh;

  SculptRecord record = NewRecord();
  ASSERT_NE(record, nullptr);
  record->opCode = 1;
  record->controlMesh = 77;
  EXPECT_FALSE(Run(record.get()));
  EXPECT_EQ(defaults->controlMesh, kept);

  for (const int index : {2, 3, 1})
    host_.Meshes()->SelectObject(index, false);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_EQ(defaults->controlMesh, 1);
  EXPECT_EQ(record->controlMesh, 77);
  SculptRecord later = NewRecord();
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->controlMesh, 1);
  defaults->controlMesh = kept;
}

class SculptBand : public SculptTask {
protected:
  // Mesh 2 is the control surface, a grid in z = 0; mesh 1 the same grid
  // at height z.  Both are selected: the control mesh never moves.
  twTriMesh* Setup(float z)
  {
    control_ = host_.AddMesh(2, MeshShapes::Grid(4), true);
    twTriMesh* walked = host_.AddMesh(1, Lifted(MeshShapes::Grid(4), z), true);
    controlBefore_ = MeshTaskHost::Positions(control_);
    return walked;
  }
  SculptRecord BandRecord(int direction, float step, float minimum, float maximum)
  {
    SculptRecord record = NewRecord();
    if (record) {
      record->direction = direction;
      record->controlMesh = 2;
      record->step = step;
      record->minimumDistance = minimum;
      record->maximumDistance = maximum;
    }
    return record;
  }
  void TearDown() override
  {
    if (control_) {
      EXPECT_EQ(MeshTaskHost::Positions(control_), controlBefore_);
    }
  }

  twTriMesh* control_ = nullptr;
  std::vector<twVec3f> controlBefore_;
};

// Band 1..2, step 0.5: from 0.2 outwards to 0.7, then 1.2, inside.
TEST_F(SculptBand, PushWalksIntoTheBand)
{
  twTriMesh* walked = Setup(0.2f);
  SculptRecord record = BandRecord(10, 0.5f, 1.0f, 2.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record.get()));
  for (const twVec3f& p : MeshTaskHost::Positions(walked))
    EXPECT_NEAR(p.z, 1.2f, 1e-5f);

  // From above the band it walks down: 3.5, 3.0, ... 2.0.
  twTriMesh* high = host_.AddMesh(3, Lifted(MeshShapes::Grid(4), 3.5f), true);
  host_.Meshes()->UnselectObject(1, false);
  EXPECT_TRUE(Run(record.get()));
  for (const twVec3f& p : MeshTaskHost::Positions(high))
    EXPECT_NEAR(p.z, 2.0f, 1e-5f);
}

// Snap to the band's lower edge; a vertex on the control surface stays.
TEST_F(SculptBand, HardPushEndsAtTheMinimum)
{
  twTriMesh* walked = Setup(0.3f);
  twPointSet* vertices = Vertices(walked);
  const twVec3f onSurface(2.0f, 2.0f, 0.0f);
  const int touching = 12;
  ASSERT_EQ(*vertices->GetPoint(touching), twVec3f(2.0f, 2.0f, 0.3f));
  vertices->SetPointV(touching, &onSurface);
  const twVec3f high(1.0f, 1.0f, 2.5f);
  vertices->SetPointV(6, &high);

  SculptRecord record = BandRecord(11, 0.0f, 1.0f, 2.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record.get()));
  const auto after = MeshTaskHost::Positions(walked);
  for (int v = 0; v < int(after.size()); ++v)
    EXPECT_NEAR(after[v].z, v == touching ? 0.0f : 1.0f, 1e-5f) << v;
}

// Without a closest control point to measure from (no mesh under the
// index, or a control mesh without vertices) every vertex stays.
TEST_F(SculptBand, NoControlPointMovesNothing)
{
  twTriMesh* walked = Setup(0.2f);
  host_.Meshes()->CreateMesh(5, 0x12000000, nullptr, nullptr);
  const auto before = MeshTaskHost::Positions(walked);
  for (const int control : {5, 99}) {
    for (const int direction : {10, 11, 12, 13}) {
      SCOPED_TRACE(control * 100 + direction);
      SculptRecord record = BandRecord(direction, 0.5f, 1.0f, 2.0f);
      ASSERT_NE(record, nullptr);
      record->controlMesh = control;
      EXPECT_TRUE(Run(record.get()));
      EXPECT_EQ(MeshTaskHost::Positions(walked), before);
      EXPECT_EQ(walked->GetTriSet()->GetNumSelectedElements(), 0);
    }
  }
}

// Faces around a vertex outside the band, grown by the rings; nothing
// moves.
TEST_F(SculptBand, SelectOutsideWithRings)
{
  for (const int rings : {0, 1}) {
    SCOPED_TRACE(rings);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    host.AddMesh(2, MeshShapes::Grid(4), true);
    twTriMesh* walked = host.AddMesh(1, Lifted(MeshShapes::Grid(4), 0.5f), true);
    const int outside = 12;
    const twVec3f lifted(2.0f, 2.0f, 3.0f);
    Vertices(walked)->SetPointV(outside, &lifted);
    const auto before = MeshTaskHost::Positions(walked);

    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host.NewRecord(twTaskDataSculptMesh::kTaskId));
    ASSERT_NE(record, nullptr);
    record->scope = 1;
    record->direction = 12;
    record->controlMesh = 2;
    record->minimumDistance = 0.0f;
    record->maximumDistance = 2.0f;
    record->rings = rings;
    EXPECT_TRUE(host.Run(twTaskDataSculptMesh::kTaskId, record));
    record->Release();

    std::set<int> around = {outside};
    if (rings == 1)
      for (const int v : walked->GetVertexNeighbours(outside))
        around.insert(v);
    std::set<int> expected;
    for (const int v : around)
      for (const int f : walked->GetVertexFaces(v))
        if (f >= 0)
          expected.insert(f);
    EXPECT_EQ(*walked->GetTriSet()->GetSelectedElements(), expected);
    EXPECT_EQ(MeshTaskHost::Positions(walked), before);
  }
}

// Smoothing outside the band passes over a vertex without neighbours (here
// vertex 0, walked first, left without faces) and goes on with the rest.
TEST_F(SculptBand, SmoothOutsideSkipsVerticesWithoutNeighbours)
{
  twTriMesh* walked = Setup(0.5f);
  twPointSet* vertices = Vertices(walked);
  walked->DeleteFaces({0, 1}, nullptr, nullptr, true);
  ASSERT_TRUE(vertices->IsElementUsed(0));
  const twVec3f loose(0.0f, 0.0f, 9.0f);
  vertices->SetPointV(0, &loose);
  const int peak = 12;
  const twVec3f high(2.0f, 2.0f, 4.0f);
  vertices->SetPointV(peak, &high);

  SculptRecord record = BandRecord(13, 0.0f, 0.0f, 2.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record.get()));
  ASSERT_TRUE(vertices->IsElementUsed(0));
  EXPECT_EQ(*vertices->GetPoint(0), loose);
  EXPECT_NEAR(vertices->GetPoint(peak)->z, 0.5f, 1e-6f);
  EXPECT_NEAR(vertices->GetPoint(peak)->x, 2.0f, 1e-6f);
  EXPECT_NEAR(vertices->GetPoint(peak)->y, 2.0f, 1e-6f);
}

// --- Plane displacement ----------------------------------------------------------------------

// Plane x = 2 with normal +x over a grid x = 0..4: the farthest vertices
// (x = 4) move by the plane amount, x = 3 by half of it, the others stay.
TEST_F(SculptTask, PlaneDisplacementScalesWithTheDistance)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshShapes::Grid(4));
  const auto before = MeshTaskHost::Positions(mesh);
  SculptRecord record = NewRecord();
  ASSERT_NE(record, nullptr);
  record->direction = 8;
  record->plane.origin = twVec3f(2.0f, 0.0f, 0.0f);
  record->plane.normal = twVec3f(1.0f, 0.0f, 0.0f);
  record->plane.uAxis = twVec3f(0.0f, 1.0f, 0.0f);
  record->plane.vAxis = twVec3f(0.0f, 0.0f, 1.0f);
  record->planeAmount = 5.0;
  EXPECT_TRUE(Run(record.get()));
  const auto after = MeshTaskHost::Positions(mesh);
  for (size_t v = 0; v < before.size(); ++v) {
    const float x = before[v].x;
    const float shift = x == 4.0f ? 5.0f : (x == 3.0f ? 2.5f : 0.0f);
    EXPECT_NEAR(after[v].x, x + shift, 1e-5f) << v;
    EXPECT_EQ(after[v].y, before[v].y);
    EXPECT_EQ(after[v].z, before[v].z);
  }
  EXPECT_FALSE(Vertices(mesh)->HasAttribute(15));

  // Nothing in front of the plane: nothing moves.
  record->plane.origin = twVec3f(100.0f, 0.0f, 0.0f);
  EXPECT_TRUE(Run(record.get()));
  EXPECT_EQ(MeshTaskHost::Positions(mesh), after);
}

// --- Refusals ---------------------------------------------------------------------------------

// Unknown codes, scopes and directions, and foreign records: false, the
// meshes and the record as they were.
TEST_F(SculptTask, RefusedRequestsChangeNothing)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
  mesh->GetTriSet()->SelectElementSet({1, 2, 3}, false);
  Flags(0.5f);
  const auto positions = MeshTaskHost::Positions(mesh);
  const auto normals = NormalsOf(mesh);
  const auto faceNormals = FaceNormalsOf(mesh);

  struct Case {
    int opCode;
    int scope;
    int direction;
  };
  for (const Case c : {Case{2, 1, 0}, Case{-1, 1, 0}, Case{0, 4, 0}, Case{0, -1, 2}, Case{0, 1, 1}, Case{0, 1, 5},
                       Case{0, 1, 6}, Case{0, 1, 7}, Case{0, 1, 9}, Case{0, 1, 14}, Case{0, 2, -1}}) {
    SCOPED_TRACE(testing::Message() << c.opCode << "/" << c.scope << "/" << c.direction);
    SculptRecord record = NewRecord();
    ASSERT_NE(record, nullptr);
    record->opCode = c.opCode;
    record->scope = c.scope;
    record->direction = c.direction;
    record->source = 0;
    SculptRecord copy = NewRecord();
    ASSERT_NE(copy, nullptr);
    host_.Tasks()->CopyTaskData(twTaskDataSculptMesh::kTaskId, record.get(), copy.get());
    EXPECT_FALSE(Run(record.get()));
    EXPECT_EQ(record->direction, copy->direction);
    EXPECT_EQ(record->fixedDirection, copy->fixedDirection);
    EXPECT_EQ(MeshTaskHost::Positions(mesh), positions);
    EXPECT_EQ(NormalsOf(mesh), normals);
    EXPECT_EQ(FaceNormalsOf(mesh), faceNormals);
    EXPECT_EQ(Vertices(mesh)->GetAttributeBackupData(kPositions), nullptr);
  }

  auto* foreign = host_.NewRecord(twTaskDataSmoothMesh::kTaskId);
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(Run(foreign));
  foreign->Release();
  EXPECT_EQ(MeshTaskHost::Positions(mesh), positions);

  // Direction 3 moves nothing and succeeds; so does a source the table
  // lacks.
  for (const auto& [direction, source] : {std::pair{3, 0}, std::pair{0, 5}, std::pair{4, -1}}) {
    SculptRecord record = NewRecord();
    ASSERT_NE(record, nullptr);
    record->direction = direction;
    record->source = source;
    EXPECT_TRUE(Run(record.get()));
    EXPECT_EQ(MeshTaskHost::Positions(mesh), positions);
  }
}

}  // namespace
