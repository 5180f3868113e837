// The geometry backup of task 1 (operations 55 to 58) undoes whatever the
// editing tasks did to the meshes in between, and the sculpt task measures
// its strokes from the same backup: a commit moves the start, a discard
// lets the next stroke take a fresh one.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twTaskData.h"
#include "twTaskDataBackupField.h"
#include "twTaskDataMeshNonLinearXform.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskDataSculptMesh.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kBackupTask = 1;
constexpr int kSculptTask = 0x200D;
constexpr int kScaleTask = 0x2024;
constexpr int kNonLinearTask = 0x2005;

// Positions, vertex normals and counts: what an undo must bring back.
struct Geometry {
  std::vector<twVec3f> positions;
  std::vector<twVec3f> normals;
  int count = 0;
  int live = 0;

  static Geometry Of(twTriMesh* mesh)
  {
    Geometry g;
    twPointSet* v = mesh->GetPointSetSlot(0);
    g.positions = MeshTaskHost::Positions(mesh);
    const twVec3f* n = v->GetAttributeArrayVec3f(twVertexAttr::kNormals);
    g.normals.assign(n, n + v->GetNumElements());
    g.count = v->GetNumElements();
    g.live = v->GetNumLiveElements();
    return g;
  }
  bool operator==(const Geometry&) const = default;
};

class UndoByBackupField : public ::testing::Test {
protected:
  UndoByBackupField() : host_({TW_BASIC_PLUGIN}) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    mesh_ = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
    ASSERT_NE(mesh_, nullptr);
    host_.App().SetFloatFlag(kSculptOffsetFlag, 0.1f, false);
  }

  bool Backup(int op)
  {
    auto* record = static_cast<twTaskDataBackupField*>(host_.NewRecord(kBackupTask));
    if (!record)
      return false;
    record->opCode = op;
    record->objectSelection = 2;
    const bool ok = host_.Run(kBackupTask, record);
    record->Release();
    return ok;
  }

  // One unweighted stroke along the start normals over the selected mesh.
  bool Stroke()
  {
    auto* record = static_cast<twTaskDataSculptMesh*>(host_.NewRecord(kSculptTask));
    if (!record)
      return false;
    record->scope = 1;
    record->direction = 0;
    record->source = 0;
    record->relative = 0;
    record->weighted = false;
    record->indent = false;
    const bool ok = host_.Run(kSculptTask, record);
    record->Release();
    return ok;
  }

  bool Displace()
  {
    auto* record = static_cast<twTaskDataSculptMesh*>(host_.NewRecord(kSculptTask));
    if (!record)
      return false;
    record->scope = 1;
    record->direction = 8;
    record->planeAmount = 0.5;
    const bool ok = host_.Run(kSculptTask, record);
    record->Release();
    return ok;
  }

  bool Scale()
  {
    auto* record = static_cast<twTaskDataScaleMesh*>(host_.NewRecord(kScaleTask));
    if (!record)
      return false;
    record->opCode = 1;
    record->pivotSource = 1;
    record->frameSource = 1;
    record->scale = {2.0f, 1.0f, 1.0f};
    const bool ok = host_.Run(kScaleTask, record);
    record->Release();
    return ok;
  }

  bool Taper()
  {
    auto* record = static_cast<twTaskDataMeshNonLinearXform*>(host_.NewRecord(kNonLinearTask));
    if (!record)
      return false;
    record->mode = 1;
    record->profile = 0;
    record->crossScale1 = record->crossScale2 = 2.0f;
    record->zoneLength = 2.0f;
    record->pivot = {-1.0f, 0.0f, 0.0f};
    const bool ok = host_.Run(kNonLinearTask, record);
    record->Release();
    return ok;
  }

  // How far the vertex moved from where it was in `from`.
  float Moved(const Geometry& from, int vertex) const
  {
    return (*mesh_->GetPointSetSlot(0)->GetPoint(vertex) - from.positions[vertex]).Length();
  }

  MeshTaskHost host_;
  twTriMesh* mesh_ = nullptr;
};

TEST_F(UndoByBackupField, RestoreUndoesEveryEditSinceTheBackup)
{
  const Geometry before = Geometry::Of(mesh_);
  ASSERT_TRUE(Backup(55));
  ASSERT_TRUE(Stroke());
  ASSERT_TRUE(Stroke());
  ASSERT_TRUE(Scale());
  ASSERT_TRUE(Displace());
  ASSERT_TRUE(Taper());
  ASSERT_FALSE(Geometry::Of(mesh_) == before);
  ASSERT_TRUE(Backup(57));
  EXPECT_TRUE(Geometry::Of(mesh_) == before);
}

TEST_F(UndoByBackupField, StrokesMeasureFromTheBackupACommitMovesIt)
{
  const Geometry start = Geometry::Of(mesh_);
  ASSERT_TRUE(Backup(55));
  ASSERT_TRUE(Stroke());
  const Geometry once = Geometry::Of(mesh_);
  EXPECT_NEAR(Moved(start, 0), 0.1f, 1e-5f);
  // A second stroke from the same start lands where the first did.
  ASSERT_TRUE(Stroke());
  EXPECT_TRUE(Geometry::Of(mesh_).positions == once.positions);

  // The commit takes the backup again: the next stroke starts here.
  ASSERT_TRUE(Backup(56));
  ASSERT_TRUE(Stroke());
  EXPECT_NEAR(Moved(start, 0), 0.2f, 1e-5f);
  EXPECT_NEAR(Moved(once, 0), 0.1f, 1e-5f);
  ASSERT_TRUE(Backup(57));
  EXPECT_TRUE(Geometry::Of(mesh_).positions == once.positions) << "the restore goes back to the commit";
}

TEST_F(UndoByBackupField, ADiscardedBackupLetsTheNextStrokeStartAfresh)
{
  const Geometry start = Geometry::Of(mesh_);
  ASSERT_TRUE(Backup(55));
  ASSERT_TRUE(Stroke());
  const Geometry once = Geometry::Of(mesh_);
  ASSERT_TRUE(Backup(58));
  EXPECT_TRUE(Geometry::Of(mesh_) == once) << "a discard changes no geometry";
  ASSERT_TRUE(Stroke());
  EXPECT_NEAR(Moved(once, 0), 0.1f, 1e-5f);
  EXPECT_NEAR(Moved(start, 0), 0.2f, 1e-5f);
}

}  // namespace
