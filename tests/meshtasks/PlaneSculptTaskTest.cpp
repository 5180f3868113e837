// The plane sculpt (0x200E) and the analytic sculpt (0x200F) through the
// task manager: meshes stretched between two moved planes, hole rims
// flattened onto a plane, the vertices of selected faces fitted onto a
// plane fully or by their weights and put back at stored plane
// coordinates; requests the tasks refuse change nothing.

#include "MeshTaskHost.h"
#include "PlaneSculptChecks.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAnalyticsSculptMesh.h"
#include "twTaskDataMeshNonLinearXform.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Key of the stored analytic plane that codes 0 and 1 of the analytic sculpt project onto; the
// tests for the other codes compare against the plane handed over in the record.
constexpr int kBasePlane = 0x100000;
using twVertexAttr::kWeights;
// The same attribute that MeshImage copies as planeCoords, so an image comparison also notices
// coordinates that a task stored without being asked to.
constexpr int kPlaneCoords = 352;
// Allowed distance for positions that a task computes. Vertices that must not move are compared
// exactly instead, so even a rounding-sized change to them fails a test.
constexpr float kSculptTolerance = 1e-4f;

// A grid of n x n cells whose heights vary, so that no plane holds it.
MeshShape BumpyGrid(int n)
{
  // Only z changes, so x and y still tell a vertex's column and row. The product term makes the
  // height depend on both: at (1, 1) it is 0.235 + 0.07 - 0.2, about 0.105, while at (0, 0) it is
  // -0.2.
  MeshShape grid = MeshShapes::Grid(n);
  for (twVec3f& p : grid.points)
    p.z = 0.3f * std::sin(0.9f * p.x) + 0.07f * p.x * p.y - 0.2f;
  return grid;
}

// A bumpy 6 x 6 grid without the cells at (1, 1) and (4, 3): two holes
// inside the outer rim.
MeshShape BumpyGridWithTwoHoles()
{
  MeshShape grid = BumpyGrid(6);
  std::vector<std::array<int, 3>> kept;
  for (size_t f = 0; f < grid.faces.size(); ++f) {
    // Relies on the grid listing two faces per cell, row by row. Cell (1, 1) is number 7 and loses
    // faces 14 and 15; cell (4, 3) is number 22 and loses faces 44 and 45. The two cells share no
    // corner with each other or with the outer edge, so the rims stay three separate loops.
    const int cell = static_cast<int>(f) / 2;
    const int x = cell % 6, y = cell / 6;
    if (!((x == 1 && y == 1) || (x == 4 && y == 3)))
      kept.push_back(grid.faces[f]);
  }
  grid.faces = kept;
  return grid;
}

// The normal is brought to unit length because the tests multiply it by a signed distance to get a
// projection, which is right only for a unit normal.
twPlane3f PlaneAt(const twVec3f& origin, const twVec3f& normal) { return twPlane3f(origin, normal.Normalized()); }

twPlane3f Shifted(twPlane3f plane, const twVec3f& by)
{
  // Works on its own copy of the plane and changes only the origin, so source and target planes in
  // a stretch differ by exactly the given shift.
  plane.origin += by;
  return plane;
}

bool Near(const twVec3f& a, const twVec3f& b, float tolerance = kSculptTolerance)
{
  return (a - b).Length() <= tolerance;
}

// The vertices that a sculpt of these selected faces may move. Corners shared by neighbouring
// faces are counted once, and tests use membership here to decide between the projected and the
// unchanged position.
std::set<int> FaceVertices(twTriMesh* mesh, const std::set<int>& faces)
{
  std::set<int> out;
  for (int f : faces) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(f);
    out.insert(t, t + 3);
  }
  return out;
}

// Gives each test a fresh host and wraps the life of a task record: one helper makes it with its
// code set, another runs it and gives it back. Tests that inspect or alter a record around the run
// call the host themselves and must release the record on their own.
class PlaneSculptTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the host
  // without asking again whether it started.
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // The caller owns the returned record and must release it, directly or through RunAndRelease. It
  // may be null: the failure is then already recorded with EXPECT, as ASSERT cannot be used in a
  // function that returns a value.
  twTaskDataPlaneSculptMesh* PlaneRecord(int op)
  {
    auto* record = dynamic_cast<twTaskDataPlaneSculptMesh*>(host.NewRecord(twTaskDataPlaneSculptMesh::kTaskId));
    EXPECT_NE(record, nullptr);
    if (record)
      record->opCode = op;
    return record;
  }

  // Follows the same ownership rule as PlaneRecord. With the plane left out the record carries a
  // default one, which suits codes that work from the stored base plane.
  twTaskDataAnalyticsSculptMesh* AnalyticRecord(int op, const twPlane3f& plane = twPlane3f())
  {
    auto* record = dynamic_cast<twTaskDataAnalyticsSculptMesh*>(host.NewRecord(twTaskDataAnalyticsSculptMesh::kTaskId));
    EXPECT_NE(record, nullptr);
    if (record) {
      record->opCode = op;
      record->plane = plane;
    }
    return record;
  }

  // Takes over the caller's reference, so the record must not be touched afterwards. A null record
  // counts as a failed run; a test expecting refusal still fails then, because the record helper
  // has already reported the null.
  bool RunAndRelease(int id, twTaskData* record)
  {
    if (!record)
      return false;
    const bool ok = host.Run(id, record);
    record->Release();
    return ok;
  }

  // Runs code 0, moving space from the source pair to the target pair. The plane count is left as
  // the new record has it, which the copy test below shows to be 2.
  bool Stretch(const std::array<twPlane3f, 2>& source, const std::array<twPlane3f, 2>& target)
  {
    twTaskDataPlaneSculptMesh* record = PlaneRecord(0);
    if (!record)
      return false;
    for (int i = 0; i < 2; ++i) {
      record->sourcePlanes[i] = source[i];
      record->targetPlanes[i] = target[i];
    }
    return RunAndRelease(twTaskDataPlaneSculptMesh::kTaskId, record);
  }

  bool Analytic(int op, const twPlane3f& plane = twPlane3f())
  {
    return RunAndRelease(twTaskDataAnalyticsSculptMesh::kTaskId, AnalyticRecord(op, plane));
  }

  twAnalyticSurfaceMgr* Analytics() { return host.Database()->GetAnalyticSurfaceMgr(); }

  // Returns void because ASSERT_TRUE needs that, and a failure leaves only this helper, not the
  // calling test. The weights come through a plain function pointer, so a lambda passed here
  // cannot capture anything.
  static void SetWeights(twTriMesh* mesh, float (*weightOf)(int vertex))
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    ASSERT_TRUE(vertices->CreateAttribute(kWeights));
    for (int i = 0; i < vertices->GetNumElements(); ++i)
      vertices->SetAttr31Value(i, weightOf(i));
  }

  // The plugin supplies the analytic surface manager; a host started without it returns null from
  // GetAnalyticSurfaceMgr, which one of the tests below uses.
  MeshTaskHost host{{TW_ANALYTIC_SURFACE_PLUGIN}};
};

// --- Two-plane stretch ---------------------------------------------------------------------------

struct StretchCase {
  // One stretch and the position it must give for a vertex. The expected rule is written out by
  // hand per case, independent of the task's own arithmetic.
  const char* name;
  float first;                // x of the first source plane
  float second;               // x of the second
  twVec3f shift0, shift1;     // how the target planes lie from the source planes
  twVec3f (*expected)(const twVec3f& p);
};

const StretchCase kStretchCases[] = {
    {"both planes shifted alike", 2.0f, 6.0f, {1.0f, -2.0f, 0.5f}, {1.0f, -2.0f, 0.5f},
     [](const twVec3f& p) { return p + twVec3f(1.0f, -2.0f, 0.5f); }},
    {"second plane only", 2.0f, 6.0f, {0, 0, 0}, {2.0f, 0.0f, 1.0f},
     [](const twVec3f& p) {
       // Up to and including the first plane the shift is that plane's own, here zero.
       if (p.x <= 2.0f)
         return p;
       if (p.x > 6.0f)
         return p + twVec3f(2.0f, 0.0f, 1.0f);
       // Between the planes the shift grows linearly with x: at x = 3 a quarter of it applies,
       // (0.5, 0, 0.25), and at x = 5 three quarters. At x = 6 the factor is 1, so the ramp meets
       // the full shift without a step.
       return p + twVec3f(2.0f, 0.0f, 1.0f) * ((p.x - 2.0f) / 4.0f);
     }},
    {"coincident planes", 4.0f, 4.0f, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
     [](const twVec3f& p) {
       // With both planes at x = 4 there is no distance to interpolate over, and a ramp would
       // divide by zero. Each side follows its own plane, and a vertex exactly at x = 4 stays
       // where it is.
       if (p.x < 4.0f)
         return p + twVec3f(-1.0f, 0.0f, 0.0f);
       if (p.x > 4.0f)
         return p + twVec3f(1.0f, 0.0f, 0.0f);
       return p;
     }},
};

TEST_F(PlaneSculptTest, TwoPlaneStretchMovesTheSelectedMeshesAndRefreshesTheirNormals)
{
  for (const StretchCase& c : kStretchCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty host, so the meshes can be added under keys 1 and 2 again and
    // no earlier stretch is carried over.
    host.Clear();
    twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(8));
    twTriMesh* bystander = host.AddMesh(2, MeshShapes::Grid(8), false);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(bystander, nullptr);
    // Must come before the run: the final check reports missing normals if the mesh has no stored
    // face normals, and the task can only refresh normals that exist.
    AddFaceNormals(mesh);
    const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
    const MeshImage untouched = MeshImage::Of(bystander);

    const twPlane3f s0 = PlaneAt({c.first, 0, 0}, {1, 0, 0});
    const twPlane3f s1 = PlaneAt({c.second, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(Stretch({s0, s1}, {Shifted(s0, c.shift0), Shifted(s1, c.shift1)}));

    const std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(Near(after[i], c.expected(before[i]))) << "vertex " << i;
    EXPECT_TRUE(MeshImage::Of(bystander) == untouched);
    // Kept last because the check recomputes the normals and the box in place, so what the task
    // itself left there is gone afterwards.
    EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));
  }
}

TEST_F(PlaneSculptTest, StretchWithoutTwoPlanesIsRefused)
{
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(4));
  const MeshImage before = MeshImage::Of(mesh);
  twTaskDataPlaneSculptMesh* record = PlaneRecord(0);
  ASSERT_NE(record, nullptr);
  // Both targets are moved away from their sources so that a stretch carried out in spite of the
  // plane count would show in the vertex positions.
  record->targetPlanes[0] = Shifted(record->sourcePlanes[0], {0, 0, 5});
  record->targetPlanes[1] = Shifted(record->sourcePlanes[1], {0, 0, 5});
  record->planeCount = 1;
  EXPECT_FALSE(host.Run(twTaskDataPlaneSculptMesh::kTaskId, record));
  // Puts back the count that the record's plane lists were made with before the record is given
  // up.
  record->planeCount = 2;
  record->Release();
  EXPECT_TRUE(MeshImage::Of(mesh) == before);
}

// --- Hole projection -----------------------------------------------------------------------------

TEST_F(PlaneSculptTest, HoleProjectionFlattensEveryRimOntoThePlaneAndLeavesTheRest)
{
  twTriMesh* mesh = host.AddMesh(1, BumpyGridWithTwoHoles());
  ASSERT_NE(mesh, nullptr);
  // Two holes inside and the outer rim.
  ASSERT_EQ(mesh->GetTriSet()->GetNumHoles(), 3);
  AddFaceNormals(mesh);
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  // The expected rims are found from grid positions, not from the mesh's own hole data, so the
  // check does not depend on what it tests. The outer edge has 24 vertices and each hole 4, which
  // makes 32 of the 49 vertices move and 17 stay.
  std::set<int> rims;
  for (size_t i = 0; i < before.size(); ++i) {
    const int x = static_cast<int>(std::lround(before[i].x));
    const int y = static_cast<int>(std::lround(before[i].y));
    const bool outer = x == 0 || y == 0 || x == 6 || y == 6;
    const bool firstHole = (x == 1 || x == 2) && (y == 1 || y == 2);
    const bool secondHole = (x == 4 || x == 5) && (y == 3 || y == 4);
    if (outer || firstHole || secondHole)
      rims.insert(static_cast<int>(i));
  }

  // Tilted in both directions, so a correct projection changes x and y as well as z; merely
  // setting the height would not pass.
  const twPlane3f plane = PlaneAt({1.0f, 2.0f, 0.5f}, {0.2f, -0.3f, 1.0f});
  twTaskDataPlaneSculptMesh* record = PlaneRecord(3);
  ASSERT_NE(record, nullptr);
  record->projectionPlane = plane;
  ASSERT_TRUE(RunAndRelease(twTaskDataPlaneSculptMesh::kTaskId, record));

  const std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i) {
    if (rims.count(static_cast<int>(i))) {
      // The foot of the perpendicular from the old position. Comparing with it also catches a
      // vertex that lies on the plane but slid sideways, which the distance check alone would
      // accept.
      const twVec3f expected = before[i] - plane.normal * plane.SignedDistance(before[i]);
      EXPECT_TRUE(Near(after[i], expected)) << "rim vertex " << i;
      EXPECT_NEAR(plane.SignedDistance(after[i]), 0.0f, kSculptTolerance);
    } else {
      EXPECT_EQ(after[i], before[i]) << "vertex " << i;
    }
  }
  EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));
}

TEST_F(PlaneSculptTest, CodesWithoutWorkSucceedAndUnknownCodesAndForeignRecordsChangeNothing)
{
  twTriMesh* mesh = host.AddMesh(1, BumpyGridWithTwoHoles());
  ASSERT_NE(mesh, nullptr);
  const MeshImage before = MeshImage::Of(mesh);
  // Fills in a projection plane and a moved target plane for every code, so that work done under
  // the wrong code would leave a trace in the mesh.
  const auto run = [&](int op) {
    twTaskDataPlaneSculptMesh* record = PlaneRecord(op);
    if (!record)
      return false;
    record->projectionPlane = PlaneAt({0, 0, 3}, {0, 0, 1});
    record->targetPlanes[1] = Shifted(record->sourcePlanes[1], {0, 0, 3});
    return RunAndRelease(twTaskDataPlaneSculptMesh::kTaskId, record);
  };
  // Codes 1 and 2 are accepted without doing anything, whereas 4 and -1, just outside the range 0
  // to 3, are refused. One image comparison at the end covers all of these runs and the foreign
  // record.
  EXPECT_TRUE(run(1));
  EXPECT_TRUE(run(2));
  EXPECT_FALSE(run(4));
  EXPECT_FALSE(run(-1));
  twTaskData* foreign = host.NewRecord(twTaskDataMeshNonLinearXform::kTaskId);
  EXPECT_FALSE(host.Run(twTaskDataPlaneSculptMesh::kTaskId, foreign));
  foreign->Release();
  EXPECT_TRUE(MeshImage::Of(mesh) == before);
}

TEST_F(PlaneSculptTest, CopyBetweenRecordsOfThreeAndTwoPlanesStaysInsideBothLists)
{
  twTaskMgr* tasks = host.Tasks();
  // Planes that differ only in their origin's x, so each value names the list and index it came
  // from: 21 is target plane 1 of the longer record.
  const auto numbered = [](int k) { return PlaneAt({float(k), 0, 0}, {0, 0, 1}); };
  // Lives on the stack with three planes per list, one more than the record the host makes, and is
  // therefore not released like the others.
  twTaskDataPlaneSculptMeshImpl three(3);
  for (int k = 0; k < 3; ++k) {
    three.sourcePlanes[k] = numbered(10 + k);
    three.targetPlanes[k] = numbered(20 + k);
  }
  three.projectionPlane = numbered(30);
  three.targetKind = 0x1A000000;
  three.flags = 5;
  three.opCode = 3;

  auto* two = dynamic_cast<twTaskDataPlaneSculptMesh*>(host.NewRecord(twTaskDataPlaneSculptMesh::kTaskId));
  ASSERT_NE(two, nullptr);
  tasks->CopyTaskData(twTaskDataPlaneSculptMesh::kTaskId, &three, two);
  // The destination keeps its own plane count, and only as many planes are copied as both lists
  // hold. Taking over the 3 would let later code read past the end of the shorter lists.
  EXPECT_EQ(two->planeCount, 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(two->sourcePlanes[k], numbered(10 + k)) << k;
    EXPECT_EQ(two->targetPlanes[k], numbered(20 + k)) << k;
  }
  EXPECT_EQ(two->projectionPlane, numbered(30));
  EXPECT_EQ(two->targetKind, 0x1A000000);
  EXPECT_EQ(two->flags, 5);
  EXPECT_EQ(two->opCode, 3);
  // The reference count belongs to the record and not to its contents, so a copy leaves it at 1
  // and the release at the end still matches.
  EXPECT_EQ(two->refCount, 1);

  // Back into the longer record: its third planes stay as they were.
  for (int k = 0; k < 2; ++k) {
    // New numbers throughout, so that values left from the first copy cannot be taken for the
    // result of the second.
    two->sourcePlanes[k] = numbered(40 + k);
    two->targetPlanes[k] = numbered(50 + k);
  }
  two->projectionPlane = numbered(60);
  two->targetKind = 0x12000000;
  two->opCode = 0;
  tasks->CopyTaskData(twTaskDataPlaneSculptMesh::kTaskId, two, &three);
  EXPECT_EQ(three.planeCount, 3);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(three.sourcePlanes[k], numbered(40 + k)) << k;
    EXPECT_EQ(three.targetPlanes[k], numbered(50 + k)) << k;
  }
  EXPECT_EQ(three.sourcePlanes[2], numbered(12));
  EXPECT_EQ(three.targetPlanes[2], numbered(22));
  EXPECT_EQ(three.projectionPlane, numbered(60));
  EXPECT_EQ(three.targetKind, 0x12000000);
  EXPECT_EQ(three.opCode, 0);

  // Another task's record: nothing is copied either way.
  twTaskData* foreign = host.NewRecord(twTaskDataMeshNonLinearXform::kTaskId);
  ASSERT_NE(foreign, nullptr);
  // The two records hold different codes, 7 and 0, so a copy in either direction would be seen in
  // the code alone.
  foreign->opCode = 7;
  tasks->CopyTaskData(twTaskDataPlaneSculptMesh::kTaskId, foreign, two);
  EXPECT_EQ(two->opCode, 0);
  tasks->CopyTaskData(twTaskDataPlaneSculptMesh::kTaskId, two, foreign);
  EXPECT_EQ(foreign->opCode, 7);
  foreign->Release();
  two->Release();
}

// --- Analytic sculpt -----------------------------------------------------------------------------

TEST_F(PlaneSculptTest, FitToTheBasePlaneMakesThePlaneAndFlattensOnlyTheSelectedFaces)
{
  twTriMesh* mesh = host.AddMesh(1, BumpyGrid(6));
  ASSERT_NE(mesh, nullptr);
  AddFaceNormals(mesh);
  // Cells (0, 0), (1, 0) and (1, 1) of the grid, two faces each. They touch 8 of the 49 vertices,
  // which leaves plenty that must stay exactly in place.
  const std::set<int> selected{0, 1, 2, 3, 14, 15};
  mesh->GetTriSet()->SelectElementSet(selected, false);
  const std::set<int> moving = FaceVertices(mesh, selected);
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  ASSERT_NE(Analytics(), nullptr);
  // Shows that the plane found after the run was made by the run.
  ASSERT_FALSE(Analytics()->IsPlane(kBasePlane));

  ASSERT_TRUE(Analytic(0));

  ASSERT_TRUE(Analytics()->IsPlane(kBasePlane));
  // The test does not assume where the task puts a new base plane; it reads the plane back and
  // requires the moved vertices to be their projections onto it.
  twPlane3f base;
  Analytics()->GetPlane(kBasePlane)->GetPlane3f(base);
  const std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i) {
    if (moving.count(static_cast<int>(i)))
      EXPECT_TRUE(Near(after[i], base.Project(before[i]))) << "vertex " << i;
    else
      EXPECT_EQ(after[i], before[i]) << "vertex " << i;
  }
  EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));
}

TEST_F(PlaneSculptTest, FitToTheBasePlaneWithoutTheAnalyticManagerIsRefused)
{
  MeshTaskHost plain;
  ASSERT_TRUE(plain.Started());
  ASSERT_EQ(plain.Database()->GetAnalyticSurfaceMgr(), nullptr);
  twTriMesh* mesh = plain.AddMesh(1, BumpyGrid(4));
  mesh->GetTriSet()->SelectElementSet({0, 1, 2}, false);
  // Without weights code 1 would be skipped and still report success, so they are added to make
  // the absent manager the reason for the refusal.
  mesh->GetPointSetSlot(0)->CreateAttribute(kWeights);
  mesh->GetPointSetSlot(0)->FillAttribute(kWeights, 0x3f);
  const MeshImage before = MeshImage::Of(mesh);
  for (int op : {0, 1}) {
    auto* record =
        dynamic_cast<twTaskDataAnalyticsSculptMesh*>(plain.NewRecord(twTaskDataAnalyticsSculptMesh::kTaskId));
    ASSERT_NE(record, nullptr);
    record->opCode = op;
    EXPECT_FALSE(plain.Run(twTaskDataAnalyticsSculptMesh::kTaskId, record)) << op;
    record->Release();
  }
  EXPECT_TRUE(MeshImage::Of(mesh) == before);
}

// Weights by column of the 6 x 6 grid: 0 at x = 0 and 1, one half at 2 and
// 3, full at 4 to 6.
float WeightByColumn(int vertex)
{
  // Six cells have seven vertices to a row, so the remainder is the column: vertex 10 lies in
  // column 3 and weighs one half. This holds for the 6 x 6 grid only.
  const int x = vertex % 7;
  return x < 2 ? 0.0f : (x < 4 ? 0.5f : 1.0f);
}

TEST_F(PlaneSculptTest, WeightedFitsMoveEachVertexByItsWeightTowardsThePlane)
{
  const twPlane3f tilted = PlaneAt({0.5f, -1.0f, 2.0f}, {0.1f, 0.4f, 1.0f});
  // Pairs a weighted code with the one that projects fully onto the same plane: 1 with 0 for the
  // stored base plane, 3 with 2 for the record's plane.
  struct Row {
    int weighted, plain;
    bool basePlane;
  };
  for (const Row row : {Row{1, 0, true}, Row{3, 2, false}}) {
    SCOPED_TRACE(row.weighted);
    host.Clear();
    twTriMesh* mesh = host.AddMesh(1, BumpyGrid(6));
    twTriMesh* twin = host.AddMesh(2, BumpyGrid(6));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(twin, nullptr);
    if (row.basePlane) {
      // The stored plane is set beforehand, and all expected positions come from it. The fit
      // therefore has to move vertices onto an existing plane and must not replace that plane by
      // one of its own.
      Analytics()->GetPlane(kBasePlane)->SetPlane3f(tilted);
      twPlane3f stored;
      Analytics()->GetPlane(kBasePlane)->GetPlane3f(stored);
      ASSERT_EQ(stored, tilted);
    }
    const std::set<int> every = MeshTaskHost::LiveVertices(mesh);
    std::set<int> faces;
    for (int f = 0; f < mesh->GetTriSet()->GetNumElements(); ++f)
      faces.insert(f);
    mesh->GetTriSet()->SelectElementSet(faces, false);
    SetWeights(mesh, WeightByColumn);
    AddFaceNormals(mesh);
    const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);

    ASSERT_TRUE(Analytic(row.weighted, tilted));
    const std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
    // The twin, fully projected, gives the weight-1 positions.
    mesh->GetTriSet()->ClearElementSelection();
    // Both meshes are selected, so the selected faces decide which one a run changes: those of the
    // first mesh in the weighted run, those of the twin in the full one.
    twin->GetTriSet()->SelectElementSet(faces, false);
    ASSERT_TRUE(Analytic(row.plain, tilted));
    const std::vector<twVec3f> projected = MeshTaskHost::Positions(twin);

    for (int i : every) {
      const float w = WeightByColumn(i);
      const twVec3f onPlane = tilted.Project(before[i]);
      EXPECT_TRUE(Near(projected[i], onPlane)) << i;
      // The end weights are held to exact equality: 0 must not touch the vertex, and 1 must give
      // the very floats of the full projection. Only the half weight, the midpoint between old
      // position and projection, gets a tolerance.
      if (w == 0.0f)
        EXPECT_EQ(after[i], before[i]) << i;
      else if (w == 1.0f)
        EXPECT_EQ(after[i], projected[i]) << i;
      else
        EXPECT_TRUE(Near(after[i], (before[i] + onPlane) * 0.5f)) << i;
    }
    EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));
  }
}

TEST_F(PlaneSculptTest, StoredPlaneCoordinatesCarryTheVerticesOntoTheMovedPlane)
{
  twTriMesh* mesh = host.AddMesh(1, BumpyGrid(6));
  ASSERT_NE(mesh, nullptr);
  AddFaceNormals(mesh);
  // Cells (0, 0), (1, 0), (0, 1) and (1, 1), a block of two by two cells with 9 vertices.
  const std::set<int> selected{0, 1, 2, 3, 12, 13, 14, 15};
  mesh->GetTriSet()->SelectElementSet(selected, false);
  const std::set<int> moving = FaceVertices(mesh, selected);
  SetWeights(mesh, [](int) { return 0.5f; });
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);

  const twPlane3f plane = PlaneAt({0.0f, 0.0f, 0.5f}, {0.0f, 0.3f, 1.0f});
  // Code 4 does two things in one run: it stores each moving vertex's coordinates in the plane and
  // moves the vertex towards the plane by its weight, here half the way.
  ASSERT_TRUE(Analytic(4, plane));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_TRUE(vertices->HasAttribute(kPlaneCoords));
  // Sized for all vertices so that it can be indexed by vertex number; only the entries of moving
  // vertices are filled in or read.
  std::vector<twVec2f> stored(before.size());
  for (int i : moving) {
    stored[i] = *vertices->GetValueVec2f(kPlaneCoords, i);
    const twVec2f expected = plane.GetPlaneCoords(before[i]);
    EXPECT_NEAR(stored[i].x, expected.x, kSculptTolerance) << i;
    EXPECT_NEAR(stored[i].y, expected.y, kSculptTolerance) << i;
    EXPECT_TRUE(Near(*vertices->GetPoint(i), (before[i] + plane.Project(before[i])) * 0.5f)) << i;
  }

  // The plane turned and carried away; the vertices follow at their
  // coordinates, fully (5) and then, from there, by half (6) to a third
  // place.
  twPlane3f moved = PlaneAt({3.0f, -1.0f, 4.0f}, {0.5f, 0.0f, 1.0f});
  // Code 5 ignores the weights of one half still on the mesh and puts each vertex in the plane
  // itself, at its stored coordinates. Any height it had above the old plane is lost.
  ASSERT_TRUE(Analytic(5, moved));
  std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i) {
    if (moving.count(static_cast<int>(i)))
      EXPECT_TRUE(Near(after[i], moved.Evaluate(stored[i].x, stored[i].y))) << i;
    else
      EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));

  const twPlane3f third = Shifted(moved, {0.0f, 0.0f, 2.0f});
  // Starts from where code 5 left the vertices, using the coordinates stored by code 4. The third
  // plane lies 2 higher than the second, so half the way raises each moving vertex by 1.
  ASSERT_TRUE(Analytic(6, third));
  const std::vector<twVec3f> halfway = MeshTaskHost::Positions(mesh);
  for (int i : moving)
    EXPECT_TRUE(Near(halfway[i], (after[i] + third.Evaluate(stored[i].x, stored[i].y)) * 0.5f)) << i;
}

TEST_F(PlaneSculptTest, AnalyticWalksWithoutTheirArraysOrCodesMoveNothing)
{
  twTriMesh* mesh = host.AddMesh(1, BumpyGrid(5));
  ASSERT_NE(mesh, nullptr);
  mesh->GetTriSet()->SelectElementSet({0, 1, 2, 3}, false);
  const twPlane3f plane = PlaneAt({0, 0, 3}, {0, 0, 1});
  const MeshImage before = MeshImage::Of(mesh);
  // Confirms that no plane coordinates are stored yet; otherwise codes 5 and 6 would have
  // something to work from and could move vertices.
  ASSERT_TRUE(before.planeCoords.empty());
  // No weights: the weighted walks are skipped; no stored coordinates:
  // the updates are.
  for (int op : {1, 3, 5, 6, 7, 8, 9, 10})
    EXPECT_TRUE(Analytic(op, plane)) << op;
  // The image includes the plane coordinates, so it also shows that none of the skipped codes
  // created that array.
  EXPECT_TRUE(MeshImage::Of(mesh) == before);
  for (int op : {11, -1})
    EXPECT_FALSE(Analytic(op, plane)) << op;
  twTaskData* foreign = host.NewRecord(twTaskDataPlaneSculptMesh::kTaskId);
  // Code 2 would move the selected faces' vertices if it came in the right kind of record, so the
  // refusal must rest on the record's type and not on its code.
  foreign->opCode = 2;
  EXPECT_FALSE(host.Run(twTaskDataAnalyticsSculptMesh::kTaskId, foreign));
  foreign->Release();
  EXPECT_TRUE(MeshImage::Of(mesh) == before);

  // No selected face: nothing to walk, yet a handled request.
  mesh->GetTriSet()->ClearElementSelection();
  // Code 2 needs neither weights nor stored coordinates, which leaves the empty selection as the
  // only reason that nothing moves.
  EXPECT_TRUE(Analytic(2, plane));
  EXPECT_TRUE(MeshImage::Of(mesh) == before);
}

}  // namespace
