// The extension task (0x2015) through the task manager: an open flat disc
// thickened into a shell, with and without the band that closes the rim,
// on the selected meshes and on one mesh by index.

#include "MeshTaskHost.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataExtendMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kExtendTask = 0x2015;
constexpr int kExtendedMesh = 1;
// The grid's square is a disc with 4n rim vertices.
constexpr int kCells = 4;
// The rim has as many edges as vertices, so with 4 cells a side this is 16 of each, and a closing
// band of two faces per edge adds 32 faces.
constexpr int kRim = 4 * kCells;

struct Counts {
  int vertices;
  int faces;
  int holes;
};

// Live elements are counted rather than slots, and the result is a plain copy, so a snapshot taken
// before a run stays valid after the mesh has changed.
Counts CountsOf(twTriMesh* mesh)
{
  return {mesh->GetPointSetSlot(0)->GetNumLiveElements(), mesh->GetTriSet()->GetNumLiveElements(),
          mesh->GetTriSet()->GetNumHoles()};
}

// Each test starts from one flat 4 x 4 grid with 25 vertices, 32 faces and a single hole, its rim.
// SetUp keeps those counts and the sheet's normal as the baseline, Extend runs the task, and the
// test compares the mesh with the baseline.
class ExtendMeshTaskTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    mesh = host.AddMesh(kExtendedMesh, MeshShapes::Grid(kCells));
    ASSERT_NE(mesh, nullptr);
    before = CountsOf(mesh);
    ASSERT_EQ(before.holes, 1);
    // The sheet is flat, so the normal of vertex 0 serves for the whole sheet. Either sign of z is
    // accepted here, because ExpectOffsetBy multiplies by it.
    normal = mesh->GetPointSetSlot(0)->GetNormal(0, 0);
    ASSERT_NEAR(std::fabs(normal.z), 1.0f, 1e-5f);
  }

  bool Extend(int op, int closing, float distance, int meshIndex = 0)
  {
    auto* record = dynamic_cast<twTaskDataExtendMesh*>(host.NewRecord(kExtendTask));
    // An ASSERT macro returns without a value and can't be used in a function returning bool,
    // hence the EXPECT followed by an explicit return.
    EXPECT_NE(record, nullptr);
    if (!record)
      return false;
    record->opCode = op;
    record->closing = closing;
    record->distance = distance;
    record->meshIndex = static_cast<int16_t>(meshIndex);
    const bool ok = host.Run(kExtendTask, record);
    record->Release();
    return ok;
  }

  // Every live vertex off the original sheet lies at distance d along the
  // sheet's normal.
  void ExpectOffsetBy(float d)
  {
    // This relies on the original sheet lying at z = 0: vertices within 1e-6 of that plane count
    // as the sheet, the others as the copy. With d = -0.5 and a normal of +z, 25 vertices must lie
    // at z = -0.5; with d = 0 none can be told apart, so the count must be 0.
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    int moved = 0;
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      if (!vertices->IsElementUsed(i))
        continue;
      const twVec3f p = *vertices->GetPoint(i);
      if (std::fabs(p.z) < 1e-6f)
        continue;
      ++moved;
      EXPECT_NEAR(p.z, d * normal.z, 1e-5f);
    }
    EXPECT_EQ(moved, d == 0.0f ? 0 : before.vertices);
  }

  MeshTaskHost host;
  twTriMesh* mesh = nullptr;
  Counts before{};
  twVec3f normal;
};

TEST_F(ExtendMeshTaskTest, ClosingTheRimGivesAClosedShellWithABandOfTwoFacesPerRimEdge)
{
  ASSERT_TRUE(Extend(0, 1, 0.25f));
  const Counts after = CountsOf(mesh);
  EXPECT_EQ(after.vertices, 2 * before.vertices);
  // Two sheets of 32 faces and a band of 32 make 96.
  EXPECT_EQ(after.faces, 2 * before.faces + 2 * kRim);
  EXPECT_EQ(after.holes, 0);
  EXPECT_TRUE(CheckTopology(*mesh));
  ExpectOffsetBy(0.25f);
  // The scratch link is gone with the run.
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(12));
}

TEST_F(ExtendMeshTaskTest, OffsetCopyAloneLeavesBothRimsOpen)
{
  ASSERT_TRUE(Extend(0, 0, -0.5f));
  const Counts after = CountsOf(mesh);
  EXPECT_EQ(after.vertices, 2 * before.vertices);
  EXPECT_EQ(after.faces, 2 * before.faces);
  // Without the band the two sheets stay separate, each with its own rim.
  EXPECT_EQ(after.holes, 2);
  EXPECT_TRUE(CheckTopology(*mesh));
  ExpectOffsetBy(-0.5f);
}

TEST_F(ExtendMeshTaskTest, DistanceZeroCopiesFaceTheOtherWay)
{
  const int faces = before.faces;
  ASSERT_TRUE(Extend(0, 1, 0.0f));
  EXPECT_EQ(CountsOf(mesh).faces, 2 * faces + 2 * kRim);
  EXPECT_TRUE(CheckTopology(*mesh));
  ExpectOffsetBy(0.0f);
  twTriSet* tris = mesh->GetTriSet();
  int up = 0, down = 0;
  for (int f = 0; f < tris->GetNumElements(); ++f) {
    if (!tris->IsElementUsed(f))
      continue;
    const int* v = tris->GetFaceVertices(f);
    twPointSet* points = mesh->GetPointSetSlot(0);
    const twVec3f a = *points->GetPoint(v[0]), b = *points->GetPoint(v[1]), c = *points->GetPoint(v[2]);
    // The cells are one unit wide, so a sheet triangle gives z = 1 or -1. At distance zero the
    // band's faces have no area, stay within the 0.1 limits and are counted on neither side.
    const float z = (b - a).Cross(c - a).z;
    up += z > 0.1f ? 1 : 0;
    down += z < -0.1f ? 1 : 0;
  }
  EXPECT_EQ(up, faces);
  EXPECT_EQ(down, faces);
}

TEST_F(ExtendMeshTaskTest, OperationCodes)
{
  struct Row {
    int op;
    int closing;
    int meshIndex;
    bool result;
    bool extended;
  };
  const Row rows[] = {
      {1, 1, 0, true, false},             // nothing
      {3, 1, 0, false, false},            // unknown: refused
      {-1, 0, 0, false, false},           // unknown: refused
      {0, 2, 0, true, false},             // closing value that extends nothing
      {2, 1, 7, true, false},             // no mesh under the index
      {2, 1, kExtendedMesh, true, true},  // the mesh by index
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "op " << row.op << " closing " << row.closing << " mesh " << row.meshIndex);
    // Each row needs an unextended mesh. The deletion invalidates the mesh pointer, so it is set
    // again before Extend and CountsOf use it; the baseline counts still hold because the new grid
    // has the same shape.
    host.Meshes()->DeleteObject(kExtendedMesh, false);
    mesh = host.AddMesh(kExtendedMesh, MeshShapes::Grid(kCells), false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Extend(row.op, row.closing, 0.25f, row.meshIndex), row.result);
    const Counts after = CountsOf(mesh);
    EXPECT_EQ(after.vertices, row.extended ? 2 * before.vertices : before.vertices);
    EXPECT_EQ(after.faces, row.extended ? 2 * before.faces + 2 * kRim : before.faces);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

TEST_F(ExtendMeshTaskTest, MeshWithoutNormalsMovesAlongTheComputedNormals)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->DeleteAttribute(58);
  vertices->DeleteAttribute(35);
  // Both deletions above must have taken effect, or the run would use stored normals and not the
  // computed ones.
  ASSERT_FALSE(vertices->HasNormals(0));
  ASSERT_TRUE(Extend(0, 1, 0.25f));
  twPointSet* after = mesh->GetPointSetSlot(0);
  for (int i = 0; i < after->GetNumElements(); ++i)
    if (after->IsElementUsed(i)) {
      const twVec3f p = *after->GetPoint(i);
      // A computed normal that leaned outwards at the rim would carry the copy past the grid's
      // extent of 0 to 4 in x.
      EXPECT_GE(p.x, -1e-6f) << i;
      EXPECT_LE(p.x, float(kCells) + 1e-6f) << i;
    }
  ExpectOffsetBy(0.25f);
  EXPECT_TRUE(CheckTopology(*mesh));
}

}  // namespace
