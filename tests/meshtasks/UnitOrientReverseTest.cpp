// The unit task (4), orient by plane (0x2022) and reverse orientation
// (0x2021) run through the task manager on the host's meshes: rescaling
// between units about the box centre, placing a plane's frame on the xy
// plane, and turning meshes, single meshes and selected pieces inside out
// with their neighbours, normals, texture corners and hole loops.  Requests
// a task cannot carry out leave every byte of the meshes as it was.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "RevertFaceNormal.h"
#include "twAlignmentField.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twBox.h"
#include "twHole.h"
#include "twPackedNormal.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSphere3d.h"
#include "twSurfaceMgr.h"
#include "twTaskDataConvertUnit.h"
#include "twXformf.h"
#include "twTaskDataOrientByPlane.h"
#include "twTaskDataReverseOrientation.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kUnitTask = 4;
constexpr int kOrientTask = 0x2022;
constexpr int kReverseTask = 0x2021;
constexpr int kSceneUnitFlag = 0x26000;

using twVertexAttr::kPackedNormals;
using twVertexAttr::kPositions;
using twFaceAttr::kCornerUVs;
using twFaceAttr::kTriples;
// StoreFaceNormals and AddBothUVSets have to create their attributes first, whereas this one comes
// with a mesh built with topology. FacesWithoutTopologyReverseTheirCornersOnly tells the two kinds
// of mesh apart by whether the attribute exists.
constexpr int kFaceNeighbours = 28;
constexpr int kCornerUVsB = 41;

constexpr int kMillimetre = 3;
constexpr int kInch = 9;

// Two shapes as the two pieces of one mesh, the second moved by `by`.
MeshShape TwoPieces(const MeshShape& a, const MeshShape& b, const twVec3f& by)
{
  // The faces of `a` keep their indices and come first, and those of `b` follow with their corners
  // raised by the point count of `a`. The pieces therefore share no vertex, and a face belongs to
  // the second piece exactly when its index is at least a.faces.size(), which the region test
  // relies on as `split`.
  MeshShape both = a;
  const int offset = static_cast<int>(a.points.size());
  for (const twVec3f& p : b.points)
    both.points.push_back(p + by);
  for (const auto& f : b.faces)
    both.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
  return both;
}

// A 5 x 5 grid without cells (1, 1) and (3, 2): two inner holes beside the
// outer rim.
MeshShape GridWithTwoHoles()
{
  // The grid's faces are read as two per cell, row by row. Cell (1, 1) is cell 6 and drops faces
  // 12 and 13; cell (3, 2) is cell 13 and drops faces 26 and 27, so 46 of the 50 faces remain. The
  // two cells have no corner in common, so the gaps form separate loops instead of meeting at a
  // vertex.
  constexpr int n = 5;
  MeshShape grid = MeshShapes::Grid(n);
  MeshShape out;
  out.points = grid.points;
  for (int cell = 0; cell < n * n; ++cell) {
    const int x = cell % n, y = cell / n;
    if ((x == 1 && y == 1) || (x == 3 && y == 2))
      continue;
    out.faces.push_back(grid.faces[2 * cell]);
    out.faces.push_back(grid.faces[2 * cell + 1]);
  }
  return out;
}

// An attribute the set does not have gives an empty vector, so comparing two captures also notices
// an array that a task created or deleted. `elementSize` must be the size of one stored value,
// because the copied length is computed from it.
std::vector<uint8_t> Bytes(twIndexedSet* set, int id, size_t elementSize)
{
  if (!set || !set->HasAttribute(id))
    return {};
  const auto* data = static_cast<const uint8_t*>(set->GetAttributeData(id));
  return std::vector<uint8_t>(data, data + elementSize * static_cast<size_t>(set->GetNumElements()));
}

using HoleLists = std::pair<std::deque<int>, std::deque<int>>;  // vertices, faces

// The lists are copied out of the records, so the result stays valid as a "before" picture while a
// task rewrites the loops. Keying by hole id lets a test demand that a hole keeps its id through a
// reversal.
std::map<int, HoleLists> Holes(twTriMesh* mesh)
{
  std::map<int, HoleLists> holes;
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    if (const twHole* record = faces->GetHole(hole))
      holes[hole] = {record->vertices, record->faces};
  return holes;
}

// Every array reversal touches, byte for byte, and the hole records.
struct MeshState {
  // Selection, visibility, the mesh's unit and its tolerance are not part of the state. A test
  // that cares about one of those has to check it beside the comparison.
  std::vector<uint8_t> positions, vertexNormals, packedNormals, triples, neighbours, faceNormals, uvA, uvB;
  std::map<int, HoleLists> holes;
  bool operator==(const MeshState&) const = default;
};

// The braces fill MeshState by position, so the order here must follow the order of its members.
// Swapping two entries of the same type would still compile and would mislabel the arrays.
MeshState Capture(twTriMesh* mesh)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  return {Bytes(vertices, kPositions, sizeof(twVec3f)),
          Bytes(vertices, twVertexAttr::kNormals, sizeof(twVec3f)),
          Bytes(vertices, kPackedNormals, sizeof(uint32_t)),
          Bytes(faces, kTriples, sizeof(twLong3)),
          Bytes(faces, kFaceNeighbours, sizeof(twLong3)),
          Bytes(faces, twFaceAttr::kNormals, sizeof(twVec3f)),
          Bytes(faces, kCornerUVs, sizeof(twLong3)),
          Bytes(faces, kCornerUVsB, sizeof(twLong3)),
          Holes(mesh)};
}

std::array<int, 3> Neighbours(twTriMesh* mesh, int face)
{
  const int* n = mesh->GetTriSet()->GetFaceNeighbours(face);
  return {n[0], n[1], n[2]};
}

twVec3f VertexNormal(twTriMesh* mesh, int v) { return mesh->GetPointSetSlot(0)->GetNormal(v, 0); }

twVec3f FaceNormal(twTriMesh* mesh, int f) { return *mesh->GetTriSet()->GetValueVec3f(twFaceAttr::kNormals, f); }

bool NearPerAxis(const twVec3f& a, const twVec3f& b, float tolerance)
{
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Face normals stored as face attribute 29, which a mesh keeps only once
// something asked for them.
void StoreFaceNormals(twTriMesh* mesh)
{
  // ASSERT_TRUE returns from this helper only, and the calling test goes on after the recorded
  // failure. The attribute has to exist before UpdateNormals runs, so that there is somewhere to
  // store the face normals.
  ASSERT_TRUE(mesh->GetTriSet()->CreateAttribute(twFaceAttr::kNormals));
  mesh->UpdateNormals(false, false, false);
}

// Distinct texture-point indices on every corner of both sets, as a mesh
// with two UV layouts holds them.
void AddBothUVSets(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  ASSERT_TRUE(faces->CreateAttribute(kCornerUVs));
  ASSERT_TRUE(faces->CreateAttribute(kCornerUVsB));
  for (int f : LiveFaces(mesh)) {
    // Face 4 gets 12, 13, 14 in the first set and 5012, 5013, 5014 in the second. No two corners
    // within a set share a number, so a corner that picks up its neighbour's texture point shows
    // up. The sets also stay apart from each other while face indices are below 1666.
    faces->SetValueLong3(kCornerUVs, f, twLong3{{3 * f, 3 * f + 1, 3 * f + 2}});
    faces->SetValueLong3(kCornerUVsB, f, twLong3{{5000 + 3 * f, 5001 + 3 * f, 5002 + 3 * f}});
  }
}

// Which texture point each (face, vertex) corner uses in one set.
std::map<std::pair<int, int>, int> CornerUVs(twTriMesh* mesh, int id)
{
  // Keying by vertex instead of corner position makes the result independent of corner order.
  // Corners (7, 8, 9) with texture points (12, 13, 14) and the reversed (9, 8, 7) with (14, 13,
  // 12) give the same map. Reversing the corners without the texture points would give 7 the value
  // 14.
  std::map<std::pair<int, int>, int> out;
  for (int f : LiveFaces(mesh)) {
    const auto t = Triple(mesh, f);
    const twLong3* uv = mesh->GetTriSet()->GetValueLong3(id, f);
    for (int k = 0; k < 3; ++k)
      out[{f, t[k]}] = (*uv)[k];
  }
  return out;
}

// Holds one task record from its creation to its release, so a test can fill it in, run it and
// still read what the task wrote back. Copying is disabled because two owners would both release
// the same record.
class TaskRun {
public:
  TaskRun(MeshTaskHost& host, int taskId) : host_(host), taskId_(taskId), record_(host.NewRecord(taskId)) {}
  ~TaskRun()
  {
    if (record_)
      record_->Release();
  }
  TaskRun(const TaskRun&) = delete;
  TaskRun& operator=(const TaskRun&) = delete;

  template <class Record>
  Record& As()
  {
    // The reference lasts only as long as this TaskRun, since the destructor releases the record.
    // Results needed later must be copied out first, as RunOrient does.
    return *dynamic_cast<Record*>(record_);
  }
  bool Run() { return host_.Run(taskId_, record_); }

private:
  MeshTaskHost& host_;
  int taskId_;
  twTaskData* record_;
};

// The tests use operation 0 to set the scene's unit, 1 to set the unit of the meshes without
// touching geometry, 2 to convert the selected meshes, and kConvertScene to convert the whole
// scene. The result is that of the run, which is also true when the request had nothing to do.
bool RunUnit(MeshTaskHost& host, int op, int unit, int skipMeshes = 0)
{
  TaskRun run(host, kUnitTask);
  auto& record = run.As<twTaskDataConvertUnit>();
  record.opCode = op;
  record.unit = unit;
  record.skipMeshes = skipMeshes;
  return run.Run();
}

// `meshIndex` matters for operation 1, which reverses the mesh with that index whether or not it
// is selected. Operation 0 works on the selected meshes and operation 2 on the pieces that contain
// a selected face.
bool RunReverse(MeshTaskHost& host, int op, int meshIndex = 0)
{
  TaskRun run(host, kReverseTask);
  auto& record = run.As<twTaskDataReverseOrientation>();
  record.opCode = op;
  record.meshIndex = static_cast<int16_t>(meshIndex);
  return run.Run();
}

// --- Unit conversion ---------------------------------------------------------------------------

TEST(UnitConversionTask, SetsTheSceneUnit)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  EXPECT_TRUE(RunUnit(host, 0, kInch, 1));
  EXPECT_EQ(host.App().GetLongFlag(kSceneUnitFlag), kInch) << "skipMeshes does not matter for the scene";
}

TEST(UnitConversionTask, MillimetresToInchesAboutTheBoxCentreAndBack)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  // The centre lies far from the origin on purpose. Scaling about the origin would carry it from x
  // = 100 to about 3.9, so the position check tells the two pivots apart.
  twTriMesh* mesh = host.AddMesh(1, Moved(MeshTaskShapes::Sphere(10, 8, 16), {100, -50, 20}));
  twTriMesh* other = host.AddMesh(2, MeshTaskShapes::Sphere(10, 8, 16), false);
  mesh->SetUserValue(kMillimetre);
  other->SetUserValue(kMillimetre);
  // Hidden meshes are converted too.
  mesh->SetVisible(false, false);
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  ASSERT_NE(field, nullptr);
  // -1 makes the mesh measure its mean edge length afresh when asked.
  field->SetTolerance(-1.0f);
  const float meanEdge = field->GetTolerance();
  // Three times the measured value makes the later check decisive. A tolerance left alone would
  // still read 3 times meanEdge and a merely rescaled one about 0.118 times, while a fresh
  // measurement of the shrunken mesh gives about 0.039 times, and the allowed error is only 0.001
  // times meanEdge.
  field->SetTolerance(meanEdge * 3.0f);
  const auto before = MeshTaskHost::Positions(mesh);
  const MeshState otherBefore = Capture(other);
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  const twVec3f centre = box.GetCenter();

  ASSERT_TRUE(RunUnit(host, 2, kInch));

  // Metres per millimetre over metres per inch, about 0.03937. A vertex 10 away from the box
  // centre must end about 0.394 away from it.
  const float f = static_cast<float>(0.001 / 0.0254);
  const auto after = MeshTaskHost::Positions(mesh);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(NearPerAxis(after[i], centre + (before[i] - centre) * f, 1e-4f)) << "vertex " << i;
  EXPECT_EQ(mesh->GetUserValue(), kInch);
  EXPECT_NEAR(field->GetTolerance(), meanEdge * f, 1e-3f * meanEdge) << "the tolerance is measured afresh";
  twBox3f shrunk;
  mesh->GetBoundingBox(shrunk, 0);
  EXPECT_TRUE(NearPerAxis(shrunk.max, centre + (box.max - centre) * f, 1e-4f)) << "the box follows the geometry";
  EXPECT_TRUE(Capture(other) == otherBefore) << "an unselected mesh stays";
  EXPECT_EQ(other->GetUserValue(), kMillimetre);

  // The pivot is the centre of the shrunken box, which is still the old centre, so the mesh
  // returns to its place. The bound below is wider than on the way out because the rounding of the
  // small mesh is multiplied by 25.4: near x = 100 a float step is about 7.6e-6, which already
  // grows to about 2e-4.
  ASSERT_TRUE(RunUnit(host, 2, kMillimetre));
  const auto back = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(NearPerAxis(back[i], before[i], 2e-3f)) << "vertex " << i;
  EXPECT_EQ(mesh->GetUserValue(), kMillimetre);
}

TEST(UnitConversionTask, RequestsThatMoveNothing)
{
  struct Row {
    const char* what;
    int op;
    int source;
    int target;
    int skipMeshes;
    int unitAfter;
  };
  // The expected unit separates requests that do nothing from those that only write the code.
  // Converting from 0 or from 13 to 5 stores the target although no vertex moves, while target 0,
  // skipMeshes and an unknown operation leave the old unit in place.
  const Row rows[] = {
      {"a mesh without a unit takes the target", 2, 0, kMillimetre, 0, kMillimetre},
      {"codes past 12 count as metres", 2, 13, 5, 0, 5},
      {"already in the target unit", 2, kInch, kInch, 0, kInch},
      {"target 0", 2, kMillimetre, 0, 0, kMillimetre},
      {"conversion with skipMeshes", 2, kMillimetre, kInch, 1, kMillimetre},
      {"setting the unit keeps the geometry", 1, kMillimetre, kInch, 0, kInch},
      {"setting the unit with skipMeshes", 1, kMillimetre, kInch, 1, kMillimetre},
      {"unknown operation", 4, kMillimetre, kInch, 0, kMillimetre},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(1, Moved(MeshTaskShapes::Sphere(2, 6, 12), {3, 4, 5}));
    mesh->SetUserValue(row.source);
    const MeshState before = Capture(mesh);
    // These requests count as successful, including the unknown operation: having nothing to do is
    // not a failure for this task.
    EXPECT_TRUE(RunUnit(host, row.op, row.target, row.skipMeshes));
    EXPECT_TRUE(Capture(mesh) == before);
    EXPECT_EQ(mesh->GetUserValue(), row.unitAfter);
  }
}

// Operation 3 is the unit list of the desktop: the scene's unit changes and
// everything in it, hidden or not, keeps its size and place, so that the
// frames of a scan stay joined and a file written before and after says
// the same.  Inches to millimetres is the exact product by 25.4; the way
// back returns every number to within float rounding.
TEST(UnitConversionTask, SceneConversionKeepsEveryObjectsSizeAndPlace)
{
  MeshTaskHost host({TW_ANALYTIC_SURFACE_PLUGIN});
  ASSERT_TRUE(host.Started());
  host.App().SetLongFlag(kSceneUnitFlag, kInch, false);
  twDataBaseMgr* database = host.App().GetDataBaseMgr();
  twAnalyticSurfaceMgr* analytics = database->GetAnalyticSurfaceMgr();
  ASSERT_NE(analytics, nullptr);

  // This mesh is neither selected nor visible but has a unit, `placed` is selected and has a
  // transform, and `constrained` is unselected with another id base and no unit. Between them they
  // show that the scene conversion goes by none of selection, visibility or the mesh's own unit.
  twTriMesh* scan = host.AddMesh(1, Moved(MeshTaskShapes::Sphere(1.25f, 8, 16), {0.3f, -2.7f, 1.1f}), false);
  scan->SetUserValue(kInch);
  scan->SetVisible(false, false);
  twTriMesh* placed = host.AddMesh(2, MeshTaskShapes::Sphere(0.5f, 6, 12));
  twXformf placement;
  // In a twXformf the translation sits in elements 12 to 14. The twMat4f that the orient task
  // returns keeps it in elements 3, 7 and 11 instead.
  placement.m[12] = 1.5f, placement.m[13] = -0.25f, placement.m[14] = 3.0f;
  placed->SetTransform(0, placement.m);
  twTriMesh* constrained = host.AddMesh(3, MeshTaskShapes::Sphere(0.75f, 6, 12), false, 0x1A000000);

  twPointSet* cloud = database->GetPointMgr()->CreatePointSet({20, 0x11000000, nullptr, nullptr});
  ASSERT_NE(cloud, nullptr);
  cloud->CreateAttribute(kPositions);
  for (int i = 0; i < 50; ++i) {
    // Steps such as 0.137 have no exact binary form, so the products by 25.4 really have to be
    // rounded. Point 0 has x = 0, which must come back from the round trip as exactly zero.
    const twVec3f p(0.137f * i, -0.061f * i, 0.5f + 0.0071f * i);
    cloud->SetPointV(cloud->AddElement(), &p);
  }
  twPlane3d plane;
  plane.origin = twVec3d(0.5, 1.25, -2.0);
  plane.umin = -3, plane.umax = 3, plane.vmin = -2, plane.vmax = 2;
  analytics->GetPlane(0x130000)->SetPlane3d(plane);
  twSphere3d ball(twVec3d(1, 2, 3), 0.75);
  analytics->GetSphere(0x300000)->SetSphere3d(ball);
  // The clipping box kept beside the plane, and the scan's alignment data.
  analytics->SetBox(0x130000, twBox3d(twVec3d(-1, -0.5, 0), twVec3d(2, 1.5, 0.25)));
  auto* aligned = dynamic_cast<twAlignmentField*>(scan);
  ASSERT_NE(aligned, nullptr);
  // Clearing first makes the landmark added next number 0, the index that is read back after the
  // conversion.
  aligned->ClearLandmarks();
  aligned->AddLandmark(0.5, 1.0, -0.25, false);
  twXformf alignment;
  alignment.m[12] = 0.125f, alignment.m[13] = 2.0f, alignment.m[14] = -1.0f;
  aligned->SetTransform(alignment.m);

  // Copies of the values, not pointers into the scene, so the inch, millimetre and returned states
  // can be compared with one another after the scene has moved on.
  struct Held {
    std::vector<twVec3f> scan, placed, constrained, cloud;
    twXformf placement;
    twPlane3d plane;
    twSphere3d ball;
  };
  const auto read = [&] {
    Held held;
    held.scan = MeshTaskHost::Positions(scan);
    held.placed = MeshTaskHost::Positions(placed);
    held.constrained = MeshTaskHost::Positions(constrained);
    for (int i = 0; i < cloud->GetNumElements(); ++i)
      held.cloud.push_back(*cloud->GetPoint(i));
    placed->GetTransform(held.placement.m, 0);
    analytics->GetPlane(0x130000)->GetPlane3d(held.plane);
    analytics->GetSphere(0x300000)->GetSphere3d(held.ball);
    return held;
  };
  const Held inches = read();

  ASSERT_TRUE(RunUnit(host, twTaskDataConvertUnit::kConvertScene, kMillimetre));
  EXPECT_EQ(host.App().GetLongFlag(kSceneUnitFlag), kMillimetre);
  const Held millimetres = read();
  // The literal 25.4 is a double, so each product is formed in double and rounded to float once.
  // The loop below compares with ==, so a conversion that multiplied by a float 25.4f could miss
  // by the last bit and fail.
  const auto times = [](const std::vector<twVec3f>& points) {
    std::vector<twVec3f> out;
    for (const twVec3f& p : points)
      out.emplace_back(float(p.x * 25.4), float(p.y * 25.4), float(p.z * 25.4));
    return out;
  };
  for (const auto& [name, got, want] : {std::tuple{"scan", &millimetres.scan, times(inches.scan)},
                                        std::tuple{"placed", &millimetres.placed, times(inches.placed)},
                                        std::tuple{"constrained", &millimetres.constrained, times(inches.constrained)},
                                        std::tuple{"cloud", &millimetres.cloud, times(inches.cloud)}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(got->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_TRUE((*got)[i] == want[i]) << "point " << i;
  }
  EXPECT_EQ(scan->GetUserValue(), kMillimetre) << "a mesh with a unit takes the new one";
  EXPECT_EQ(constrained->GetUserValue(), 0) << "a mesh without one keeps none";
  // The points of `placed` are scaled themselves, so only the translation may grow with them: 25.4
  // p + 25.4 t is 25.4 (p + t). If the diagonal were scaled as well, the size would be multiplied
  // twice. The x offset goes from 1.5 to 38.1.
  for (int k : {12, 13, 14})
    EXPECT_EQ(millimetres.placement.m[k], float(inches.placement.m[k] * 25.4)) << "placement element " << k;
  for (int k : {0, 5, 10, 15})
    EXPECT_EQ(millimetres.placement.m[k], 1.0f) << "the placement does not scale";
  twBox3f box;
  scan->GetBoundingBox(box, 0);
  // The top of the scan in y goes from -1.45 to -36.83. A box left over from before the conversion
  // would still report the inch value.
  EXPECT_NEAR(box.max.y, (-2.7 + 1.25) * 25.4, 1e-3) << "the box follows";
  EXPECT_NEAR(millimetres.plane.origin.y, 1.25 * 25.4, 1e-9);
  EXPECT_NEAR(millimetres.plane.umax, 3 * 25.4, 1e-9);
  EXPECT_NEAR(millimetres.plane.vmin, -2 * 25.4, 1e-9);
  EXPECT_NEAR(millimetres.ball.origin.z, 3 * 25.4, 1e-9);
  EXPECT_NEAR(millimetres.ball.umax, 0.75 * 25.4, 1e-9) << "the radius";
  // The clipping box is stored under the plane's id but apart from the plane, so it could be left
  // behind when the plane is converted. Its lower y must become -12.7 and its upper x 50.8.
  const twBox3d clip = analytics->GetBox(0x130000);
  EXPECT_NEAR(clip.min.y, -0.5 * 25.4, 1e-9);
  EXPECT_NEAR(clip.max.x, 2 * 25.4, 1e-9);
  double landmark[3];
  aligned->GetLandmark(landmark, 0);
  EXPECT_NEAR(landmark[1], 25.4, 1e-5);
  EXPECT_NEAR(landmark[2], -0.25 * 25.4, 1e-5);
  float alignedNow[16];
  aligned->GetTransform(alignedNow);
  EXPECT_EQ(alignedNow[12], float(0.125 * 25.4));
  EXPECT_EQ(alignedNow[13], float(2.0 * 25.4));
  EXPECT_EQ(alignedNow[0], 1.0f) << "the alignment does not scale";

  // The same unit again changes nothing; back to inches restores it all.
  ASSERT_TRUE(RunUnit(host, twTaskDataConvertUnit::kConvertScene, kMillimetre));
  EXPECT_TRUE(read().scan == millimetres.scan);
  ASSERT_TRUE(RunUnit(host, twTaskDataConvertUnit::kConvertScene, kInch));
  EXPECT_EQ(host.App().GetLongFlag(kSceneUnitFlag), kInch);
  const Held back = read();
  // One float step at most, relative to each coordinate.
  const auto withinAStep = [](float got, float want) {
    // Epsilon times the value is at least one float step at that size and less than two, so only
    // the original number or a direct neighbour passes. For an expected zero the bound is zero and
    // the match must be exact.
    return std::abs(got - want) <= std::numeric_limits<float>::epsilon() * std::abs(want);
  };
  for (const auto& [got, want] : {std::pair{&back.scan, &inches.scan}, std::pair{&back.cloud, &inches.cloud}})
    for (size_t i = 0; i < want->size(); ++i) {
      const twVec3f& a = (*got)[i];
      const twVec3f& b = (*want)[i];
      EXPECT_TRUE(withinAStep(a.x, b.x) && withinAStep(a.y, b.y) && withinAStep(a.z, b.z)) << "point " << i;
    }
  EXPECT_NEAR(back.plane.umax, 3.0, 1e-12);
  EXPECT_EQ(scan->GetUserValue(), kInch);
}

// A scene without a unit has no size to keep: only the unit changes.
TEST(UnitConversionTask, SceneWithoutAUnitOnlyTakesOne)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  // Unit 0 gives the conversion nothing to compute a factor from. It is set explicitly so that the
  // test does not depend on the unit a new host starts with.
  host.App().SetLongFlag(kSceneUnitFlag, 0, false);
  twTriMesh* mesh = host.AddMesh(1, Moved(MeshTaskShapes::Sphere(2, 6, 12), {3, 4, 5}));
  const MeshState before = Capture(mesh);
  ASSERT_TRUE(RunUnit(host, twTaskDataConvertUnit::kConvertScene, kMillimetre));
  EXPECT_TRUE(Capture(mesh) == before);
  EXPECT_EQ(host.App().GetLongFlag(kSceneUnitFlag), kMillimetre);
}

// --- Orient by plane ---------------------------------------------------------------------------

struct OrientResult {
  bool ran = false;
  twPlane3f plane;
  twMat4f transform;
};

// The task rewrites the plane in its record and fills in the transform, so both are copied out
// before `run` goes out of scope and releases the record.
OrientResult RunOrient(MeshTaskHost& host, const twPlane3f& plane)
{
  TaskRun run(host, kOrientTask);
  auto& record = run.As<twTaskDataOrientByPlane>();
  record.plane = plane;
  OrientResult result;
  result.ran = run.Run();
  result.plane = record.plane;
  result.transform = record.transform;
  return result;
}

// Bytes are compared instead of values because one refused frame contains a NaN, which is unequal
// to itself under ==. Adding the fields one by one also keeps padding in the struct, if there is
// some, out of the comparison.
std::vector<uint8_t> PlaneBytes(const twPlane3f& p)
{
  std::vector<uint8_t> out;
  auto add = [&](const void* data, size_t size) {
    out.insert(out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  };
  for (const twVec3f* v : {&p.origin, &p.normal, &p.uAxis, &p.vAxis})
    add(v, sizeof(twVec3f));
  for (const float* f : {&p.umin, &p.umax, &p.vmin, &p.vmax, &p.wmin, &p.wmax})
    add(f, sizeof(float));
  return out;
}

TEST(OrientByPlaneTask, PlaneAboveTheOriginMovesTheSelectedMeshesDown)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1, 6, 12));
  twTriMesh* other = host.AddMesh(2, MeshTaskShapes::Sphere(1, 6, 12), false);
  const auto before = MeshTaskHost::Positions(mesh);
  const MeshState otherBefore = Capture(other);
  twPlane3f plane;
  plane.origin = {0, 0, 5};

  const OrientResult result = RunOrient(host, plane);
  ASSERT_TRUE(result.ran);
  twMat4f expected;
  // Element 11 is the z translation. With the plane 5 above the origin and its axes already along
  // the coordinate axes, moving down by 5 is the whole transform.
  expected.m[11] = -5;
  EXPECT_EQ(result.transform, expected);
  // The record's plane is moved along with the meshes, so afterwards it describes the xy plane
  // itself.
  EXPECT_EQ(result.plane.origin, twVec3f(0, 0, 0));
  EXPECT_EQ(result.plane.normal, twVec3f(0, 0, 1));
  EXPECT_EQ(result.plane.uAxis, twVec3f(1, 0, 0));
  EXPECT_EQ(result.plane.vAxis, twVec3f(0, 1, 0));
  const auto after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(NearPerAxis(after[i], before[i] - twVec3f(0, 0, 5), 1e-5f)) << "vertex " << i;
  EXPECT_TRUE(Capture(other) == otherBefore);
}

TEST(OrientByPlaneTask, PlaneAxesBecomeTheCoordinateAxes)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Cube());
  const auto before = MeshTaskHost::Positions(mesh);
  std::vector<twVec3f> normalsBefore;
  for (size_t v = 0; v < before.size(); ++v)
    normalsBefore.push_back(VertexNormal(mesh, int(v)));
  // The frame is right-handed, since u × v = y × z = x, which is the normal. The coordinates are
  // therefore permuted in a cycle and nothing is mirrored: the point (1, 0, 0), one unit along the
  // normal, must end at (0, 0, 1).
  twPlane3f plane;
  plane.normal = {1, 0, 0};
  plane.uAxis = {0, 1, 0};
  plane.vAxis = {0, 0, 1};

  const OrientResult result = RunOrient(host, plane);
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.plane.normal, twVec3f(0, 0, 1));
  EXPECT_EQ(result.plane.uAxis, twVec3f(1, 0, 0));
  EXPECT_EQ(result.plane.vAxis, twVec3f(0, 1, 0));
  EXPECT_EQ(result.transform.m[3], 0.0f);
  EXPECT_EQ(result.transform.m[7], 0.0f);
  EXPECT_EQ(result.transform.m[11], 0.0f);
  const auto after = MeshTaskHost::Positions(mesh);
  // Guards the explicit (1, 0, 0) check in the loop, which would otherwise pass unnoticed if the
  // cube had no such vertex.
  bool sawUnitX = false;
  for (size_t v = 0; v < before.size(); ++v) {
    const twVec3f& p = before[v];
    // (u · p, v · p, n · p)
    EXPECT_TRUE(NearPerAxis(after[v], twVec3f(p.y, p.z, p.x), 1e-6f)) << "vertex " << v;
    const twVec3f& n = normalsBefore[v];
    EXPECT_TRUE(NearPerAxis(VertexNormal(mesh, int(v)), twVec3f(n.y, n.z, n.x), 1e-5f)) << "normal " << v;
    if (p == twVec3f(1, 0, 0)) {
      sawUnitX = true;
      EXPECT_TRUE(NearPerAxis(after[v], twVec3f(0, 0, 1), 1e-6f));
    }
  }
  EXPECT_TRUE(sawUnitX);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST(OrientByPlaneTask, FramesThatWouldDistortTheMeshesAreRefused)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    twVec3f normal, u, v;
  };
  // Each row breaks one condition. The skewed v has unit length but u · v is about 0.0995; the
  // left-handed frame has u × v = +z against a normal of -z and would mirror the mesh; the scaled
  // u has length 2. The NaN row matters because comparisons such as `error > limit` are false for
  // NaN and would let it pass.
  const Row rows[] = {
      {"skewed", {0, 0, 1}, {1, 0, 0}, twVec3f(0.1f, 1, 0).Normalized()},
      {"left-handed", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
      {"scaled", {0, 0, 1}, {2, 0, 0}, {0, 1, 0}},
      {"not a number", {0, 0, 1}, {nan, 0, 0}, {0, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1, 6, 12));
    const MeshState before = Capture(mesh);
    TaskRun run(host, kOrientTask);
    auto& record = run.As<twTaskDataOrientByPlane>();
    record.plane.origin = {1, 2, 3};
    record.plane.normal = row.normal;
    record.plane.uAxis = row.u;
    record.plane.vAxis = row.v;
    // A mark that differs from the transform's initial state, so a refused run that resets or
    // partly fills the transform is caught. RunOrient is not used here because the record has to
    // be prepared before the run and inspected after it.
    record.transform.m[5] = 7.0f;
    const std::vector<uint8_t> planeBefore = PlaneBytes(record.plane);
    const twMat4f transformBefore = record.transform;

    EXPECT_FALSE(run.Run());
    EXPECT_EQ(PlaneBytes(record.plane), planeBefore);
    EXPECT_EQ(std::memcmp(&record.transform, &transformBefore, sizeof(twMat4f)), 0);
    EXPECT_TRUE(Capture(mesh) == before);
  }
}

// --- Reverse orientation -----------------------------------------------------------------------

TEST(ReverseOrientationTask, OneMeshTurnsInsideOutAndBack)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  // The mesh is left unselected and is addressed by its index 3, which shows that operation 1 does
  // not look at the selection.
  twTriMesh* mesh = host.AddMesh(3, MeshTaskShapes::Sphere(1, 6, 12), false);
  StoreFaceNormals(mesh);
  AddBothUVSets(mesh);
  const MeshState before = Capture(mesh);
  const auto uvA = CornerUVs(mesh, kCornerUVs);
  const auto uvB = CornerUVs(mesh, kCornerUVsB);
  std::map<int, std::array<int, 3>> triples, neighbours;
  std::map<int, twVec3f> faceNormals;
  for (int f : LiveFaces(mesh)) {
    triples[f] = Triple(mesh, f);
    neighbours[f] = Neighbours(mesh, f);
    faceNormals[f] = FaceNormal(mesh, f);
  }

  ASSERT_TRUE(RunReverse(host, 1, 3));
  for (int f : LiveFaces(mesh)) {
    const auto& t = triples[f];
    const auto& n = neighbours[f];
    EXPECT_EQ(Triple(mesh, f), (std::array<int, 3>{t[2], t[1], t[0]})) << "face " << f;
    // Neighbour k lies across the edge from corner k to corner k + 1. After reversal the edges run
    // t2-t1, t1-t0 and t0-t2, which are the old edges 1, 0 and 2. So the first two neighbours swap
    // and the third stays, although it is corners 0 and 2 that swap.
    EXPECT_EQ(Neighbours(mesh, f), (std::array<int, 3>{n[1], n[0], n[2]})) << "face " << f;
    EXPECT_EQ(FaceNormal(mesh, f), -faceNormals[f]) << "face " << f;
  }
  for (int v : MeshTaskHost::LiveVertices(mesh)) {
    const twVec3f* n = reinterpret_cast<const twVec3f*>(before.vertexNormals.data()) + v;
    EXPECT_EQ(VertexNormal(mesh, v), -*n) << "vertex " << v;
  }
  EXPECT_EQ(CornerUVs(mesh, kCornerUVs), uvA) << "each corner keeps its texture point";
  EXPECT_EQ(CornerUVs(mesh, kCornerUVsB), uvB) << "in the second set too";
  EXPECT_TRUE(CheckTopology(*mesh));
  // The face normals stored now agree with the reversed corners.
  for (int f : LiveFaces(mesh)) {
    const auto t = Triple(mesh, f);
    const twVec3f a = *mesh->GetPointSetSlot(0)->GetPoint(t[0]);
    const twVec3f b = *mesh->GetPointSetSlot(0)->GetPoint(t[1]);
    const twVec3f c = *mesh->GetPointSetSlot(0)->GetPoint(t[2]);
    // The cross product of the new corner order must point to the same side as the stored normal.
    // This ties the two together independently of the checks above, which only compare each with
    // its own old value.
    EXPECT_GT((b - a).Cross(c - a).Dot(FaceNormal(mesh, f)), 0.0f) << "face " << f;
  }

  ASSERT_TRUE(RunReverse(host, 1, 3));
  EXPECT_TRUE(Capture(mesh) == before) << "twice is the identity, byte for byte";
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST(ReverseOrientationTask, PackedNormalsTurnWithoutDrifting)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1, 6, 12));
  // Normals kept packed only, as clouds of millions of points keep them.
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const std::set<int> live = MeshTaskHost::LiveVertices(mesh);
  std::map<int, twVec3f> normals;
  for (int v : live)
    normals[v] = VertexNormal(mesh, v);
  // The full normals are read into `normals` before they are deleted, since the packed values are
  // built from them. With the full array gone, VertexNormal has only the packed normals to answer
  // from.
  ASSERT_TRUE(vertices->DeleteAttribute(twVertexAttr::kNormals));
  ASSERT_TRUE(vertices->CreateAttribute(kPackedNormals));
  for (int v : live)
    vertices->SetValueULong(kPackedNormals, v, PackUnitNormal(normals[v]));
  const MeshState before = Capture(mesh);

  ASSERT_TRUE(RunReverse(host, 0));
  // The bound allows for the coarse packed format, in which a turned normal matches the original
  // only approximately. The second run is held to identical bytes instead, so a reversal that lost
  // a little each time would not pass.
  for (int v : live)
    EXPECT_TRUE(NearPerAxis(VertexNormal(mesh, v), -normals[v], 2.0f / 1023.0f)) << "vertex " << v;
  EXPECT_TRUE(CheckTopology(*mesh));
  ASSERT_TRUE(RunReverse(host, 0));
  EXPECT_TRUE(Capture(mesh) == before) << "twice is the identity, byte for byte";
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST(ReverseOrientationTask, FacesWithoutTopologyReverseTheirCornersOnly)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Cube(), MeshKernel::kNoTopology);
  // Makes sure that the mesh really lacks neighbours, since otherwise the test would cover the
  // ordinary case. The visitor is run on the mesh directly here, without the task manager.
  ASSERT_FALSE(mesh->GetTriSet()->HasAttribute(kFaceNeighbours));
  std::vector<std::array<int, 3>> before;
  for (int f : LiveFaces(mesh.get()))
    before.push_back(Triple(mesh.get(), f));

  RevertFaceNormal revert;
  ASSERT_TRUE(mesh->ForEachFace(&revert, 1, 0, 0x12000000, nullptr, 1));
  const std::vector<int> faces = LiveFaces(mesh.get());
  ASSERT_EQ(faces.size(), before.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    const auto& t = before[i];
    EXPECT_EQ(Triple(mesh.get(), faces[i]), (std::array<int, 3>{t[2], t[1], t[0]}));
  }
  // The reversal must not create the neighbour array as a side effect of looking for it.
  EXPECT_FALSE(mesh->GetTriSet()->HasAttribute(kFaceNeighbours));
}

TEST(ReverseOrientationTask, HoleLoopsRunTheOtherWayRound)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, GridWithTwoHoles());
  const auto holes = Holes(mesh);
  ASSERT_EQ(holes.size(), 3u) << "the rim and two inner holes";
  const MeshState before = Capture(mesh);

  ASSERT_TRUE(RunReverse(host, 1, 1));
  const auto reversed = Holes(mesh);
  ASSERT_EQ(reversed.size(), holes.size());
  for (const auto& [id, lists] : holes) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(reversed.count(id));
    std::deque<int> vertices(lists.first.rbegin(), lists.first.rend());
    std::deque<int> faces(lists.second.rbegin(), lists.second.rend());
    // With face i on the edge from vertex i to vertex i + 1, loop v0 v1 v2 v3 has faces f0 f1 f2
    // f3. The reversed loop v3 v2 v1 v0 starts with edge v3-v2, which belongs to f2, so the faces
    // must read f2 f1 f0 f3. Plain reversal gives f3 f2 f1 f0, and moving the first to the end
    // corrects it.
    faces.push_back(faces.front());
    faces.pop_front();
    EXPECT_EQ(reversed.at(id).first, vertices);
    EXPECT_EQ(reversed.at(id).second, faces);
  }
  EXPECT_TRUE(CheckTopology(*mesh));

  ASSERT_TRUE(RunReverse(host, 1, 1));
  EXPECT_TRUE(Capture(mesh) == before);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST(ReverseOrientationTask, OneMeshRequestWithoutSuchMeshFails)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::OpenBox());
  const MeshState before = Capture(mesh);
  // No mesh has index 7, and naming a missing mesh is a failure. An unknown operation, by
  // contrast, succeeds without doing anything.
  EXPECT_FALSE(RunReverse(host, 1, 7));
  EXPECT_TRUE(Capture(mesh) == before);
}

TEST(ReverseOrientationTask, SelectedMeshesReverseHiddenFacesToo)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, GridWithTwoHoles());
  twTriMesh* other = host.AddMesh(2, MeshShapes::OpenBox(), false);
  StoreFaceNormals(mesh);
  AddBothUVSets(mesh);
  const int hidden = LiveFaces(mesh)[5];
  // The face is hidden before the capture, and the byte comparison after two runs therefore covers
  // it too. Skipping it would leave one face wound against its neighbours, which CheckTopology
  // reports.
  mesh->GetTriSet()->SetElementHidden(hidden, true);
  const auto hiddenTriple = Triple(mesh, hidden);
  const MeshState before = Capture(mesh);
  const MeshState otherBefore = Capture(other);

  ASSERT_TRUE(RunReverse(host, 0));
  EXPECT_EQ(Triple(mesh, hidden), (std::array<int, 3>{hiddenTriple[2], hiddenTriple[1], hiddenTriple[0]}));
  EXPECT_TRUE(CheckTopology(*mesh)) << "no face is left facing against its neighbours";
  EXPECT_TRUE(Capture(other) == otherBefore) << "an unselected mesh stays";

  ASSERT_TRUE(RunReverse(host, 0));
  EXPECT_TRUE(Capture(mesh) == before);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST(ReverseOrientationTask, UnknownOperationChangesNothing)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::OpenBox());
  const MeshState before = Capture(mesh);
  EXPECT_TRUE(RunReverse(host, 5));
  EXPECT_TRUE(Capture(mesh) == before);
}

// Operation 2 on the real face feature selection, which grows the
// selected faces to their whole pieces.

TEST(ReverseOrientationTask, RegionTurnsOnlyThePieceOfASelectedFace)
{
  struct Case {
    const char* name;
    // `first` and `second` are joined by TwoPieces, so face numbers in the expectations refer to
    // the joined mesh and those of the second piece start at `split`.
    MeshShape first, second;
    // Which piece the selected face is in.
    bool inSecond;
    // A face hidden before the run (counted from the piece's first face),
    // -1 for none: the selection's flood passes it without selecting it,
    // and it must turn with its piece all the same.
    int hidden = -1;
  };
  const MeshShape box = MeshShapes::OpenBox();
  const Case cases[] = {
      {"two open boxes, the second", box, box, true},
      {"two open boxes, the first", box, box, false},
      {"two open boxes, the second with a hidden face", box, box, true, 4},
      {"a grid with two holes beside a sphere, the grid", GridWithTwoHoles(), MeshTaskShapes::Sphere(1, 6, 12), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host({TW_MESH_SELECTION_PLUGIN});
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(1, TwoPieces(c.first, c.second, {8, 0, 0}));
    StoreFaceNormals(mesh);
    AddBothUVSets(mesh);
    const int split = static_cast<int>(c.first.faces.size());
    // True for the faces of the piece that should turn. It needs no knowledge of the flood that
    // the task runs, so the expectation is independent of the code under test.
    const auto inTurned = [&](int f) { return (f >= split) == c.inSecond; };
    if (c.hidden >= 0)
      mesh->GetTriSet()->SetElementHidden((c.inSecond ? split : 0) + c.hidden, true);
    const MeshState before = Capture(mesh);
    const auto holes = Holes(mesh);
    std::map<int, std::array<int, 3>> triples;
    std::set<int> turnedVertices;
    for (int f : LiveFaces(mesh)) {
      triples[f] = Triple(mesh, f);
      if (inTurned(f))
        turnedVertices.insert(triples[f].begin(), triples[f].end());
    }
    // The third face of the piece, and later the fourth, is used as the seed. Neither is the
    // hidden face, which has number 4 within its piece, so the seed is visible in both runs.
    const int seed = c.inSecond ? split + 2 : 2;
    mesh->GetTriSet()->SelectElement(seed, false);

    ASSERT_TRUE(RunReverse(host, 2));
    for (int f : LiveFaces(mesh)) {
      const auto& t = triples[f];
      const std::array<int, 3> expected = inTurned(f) ? std::array<int, 3>{t[2], t[1], t[0]} : t;
      EXPECT_EQ(Triple(mesh, f), expected) << "face " << f;
    }
    for (int v : MeshTaskHost::LiveVertices(mesh)) {
      const twVec3f n = reinterpret_cast<const twVec3f*>(before.vertexNormals.data())[v];
      EXPECT_EQ(VertexNormal(mesh, v), turnedVertices.count(v) ? -n : n) << "vertex " << v;
    }
    for (const auto& [id, lists] : Holes(mesh)) {
      // A hole belongs to the piece of the faces on its rim, so one face is enough to place it. A
      // loop of three or more different vertices never equals its own reverse, so equality with
      // the old list means exactly that the hole was not turned.
      const bool turned = inTurned(lists.second.front());
      EXPECT_EQ(lists.first == holes.at(id).first, !turned) << "hole " << id;
    }
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 0);
    EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedHoles(), 0);
    if (c.hidden >= 0) {
      EXPECT_TRUE(mesh->GetTriSet()->IsElementHidden((c.inSecond ? split : 0) + c.hidden)) << "hidden again";
    }

    // The first run ended with nothing selected, so the piece has to be chosen again. A different
    // face is picked to show that the result depends on the piece and not on the face that stands
    // for it.
    mesh->GetTriSet()->SelectElement(seed + 1, false);
    ASSERT_TRUE(RunReverse(host, 2));
    EXPECT_TRUE(Capture(mesh) == before) << "twice is the identity, byte for byte";
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

class ReverseRegionTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so every test starts with its own host
  // and an empty scene. The module loaded here provides the face feature selection that operation
  // 2 needs.
  MeshTaskHost host_{{TW_MESH_SELECTION_PLUGIN}};
};

TEST_F(ReverseRegionTest, NoSelectedFaceChangesNothing)
{
  ASSERT_TRUE(host_.Started());
  twTriMesh* mesh = host_.AddMesh(1, GridWithTwoHoles());
  int hole = -1;
  mesh->GetTriSet()->GetFirstHoleId(&hole);
  // Only a hole is selected, which gives operation 2 no face to grow from. The run still succeeds
  // and still clears the selection, which has to be checked separately because MeshState does not
  // record it.
  mesh->GetTriSet()->SelectHole(hole);
  const MeshState before = Capture(mesh);

  EXPECT_TRUE(RunReverse(host_, 2));
  EXPECT_TRUE(Capture(mesh) == before);
  EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedHoles(), 0) << "the hole selection ends cleared";
}

TEST(ReverseOrientationTask, RegionWithoutFaceFeatureSelectionChangesNothing)
{
  MeshTaskHost host;  // no module offers task 0x2003
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, TwoPieces(MeshShapes::OpenBox(), MeshShapes::OpenBox(), {3, 0, 0}));
  mesh->GetTriSet()->SelectElement(12, false);
  const MeshState before = Capture(mesh);

  // A missing selection task is a failure, unlike a selection with no faces in it. The request
  // must fail before the user's selection is touched, because nothing would be left to restore it
  // from.
  EXPECT_FALSE(RunReverse(host, 2));
  EXPECT_TRUE(Capture(mesh) == before);
  EXPECT_TRUE(mesh->GetTriSet()->IsElementSelected(12)) << "the face selection is left as it was";
  EXPECT_TRUE(CheckTopology(*mesh));
}

}  // namespace
