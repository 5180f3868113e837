// The translate (0x2023), rotate (0x2025), scale (0x2024) and sync (0x2026)
// tasks run through the task manager on the host's meshes: where the
// vertices, normals, centre vectors and frame matrices go, which meshes each
// operation reaches, and that a request the task refuses leaves every mesh
// byte for byte as it was.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twBox.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twQuat4.h"
#include "twSurfaceMgr.h"
#include "twTaskDataRotateMesh.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskDataSyncMesh.h"
#include "twTaskDataTranslateMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kTranslate = 0x2023;
constexpr int kScale = 0x2024;
constexpr int kRotate = 0x2025;
constexpr int kSync = 0x2026;
constexpr int kFrameKeyFlag = 0x20081;
constexpr float kNear = 1e-5f;

// A sphere off the origin with stored face normals, as a loaded model has
// them.
twTriMesh* AddSphere(MeshTaskHost& host, int index, bool select, const twVec3f& at = twVec3f(0.3f, -0.2f, 0.5f))
{
  MeshShape shape = MeshTaskShapes::Sphere(1.0f, 8, 12);
  for (twVec3f& p : shape.points)
    p += at;
  twTriMesh* mesh = host.AddMesh(index, shape, select);
  if (mesh) {
    mesh->GetTriSet()->CreateAttribute(twFaceAttr::kNormals);
    mesh->UpdateNormals(false, false, false);
  }
  return mesh;
}

twVec3f Mapped(const twMat4f& m, const twVec3f& p) { return TransformPointGuarded(m, p); }

twMat4f RotationAbout(const twVec3f& axis, float degrees)
{
  const twQuat4d q = QuaternionFromAxisAngle(twVec3d(axis), degrees * 0.017453292519943295);
  return QuaternionToMatrix(twQuat4f(float(q.x), float(q.y), float(q.z), float(q.w)));
}

// Every vertex of `after` is `m` applied to the same vertex of `before`.
void ExpectMappedBy(const std::vector<twVec3f>& before, const std::vector<twVec3f>& after, const twMat4f& m)
{
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectNear(after[i], Mapped(m, before[i]));
  }
}

// Stored face and vertex normals that are what a full normal update of the
// mesh as it now stands computes (the update is run here to compare).
void ExpectNormalsFitGeometry(twTriMesh* mesh)
{
  twPointSet* vertices = Vertices(mesh);
  twTriSet* faces = mesh->GetTriSet();
  const twVec3f* faceNormals = faces->GetAttributeArrayVec3f(twFaceAttr::kNormals);
  const twVec3f* vertexNormals = vertices->GetAttributeArrayVec3f(twVertexAttr::kNormals);
  ASSERT_NE(faceNormals, nullptr);
  ASSERT_NE(vertexNormals, nullptr);
  const std::vector<twVec3f> faceHad(faceNormals, faceNormals + faces->GetNumElements());
  const std::vector<twVec3f> vertexHad(vertexNormals, vertexNormals + vertices->GetNumElements());
  mesh->UpdateNormals(false, false, false);
  faceNormals = faces->GetAttributeArrayVec3f(twFaceAttr::kNormals);
  vertexNormals = vertices->GetAttributeArrayVec3f(twVertexAttr::kNormals);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    SCOPED_TRACE(testing::Message() << "face " << f);
    ExpectNear(faceHad[f], faceNormals[f], 1e-4f);
  }
  for (int v : MeshTaskHost::LiveVertices(mesh)) {
    SCOPED_TRACE(testing::Message() << "vertex " << v);
    ExpectNear(vertexHad[v], vertexNormals[v], 1e-4f);
  }
}

// What a refused request must not touch: the bytes of the positions and of
// both normal arrays, the centre vector, frame matrix and transform under
// the keys used here, and the box.
struct TransformSnapshot {
  std::vector<twVec3f> positions;
  std::vector<twVec3f> vertexNormals;
  std::vector<twVec3f> faceNormals;
  std::vector<float> keyed;

  explicit TransformSnapshot(twTriMesh* mesh)
  {
    twPointSet* vertices = Vertices(mesh);
    twTriSet* faces = mesh->GetTriSet();
    positions = MeshTaskHost::Positions(mesh);
    if (const twVec3f* n = vertices->GetAttributeArrayVec3f(twVertexAttr::kNormals))
      vertexNormals.assign(n, n + vertices->GetNumElements());
    if (const twVec3f* n = faces->GetAttributeArrayVec3f(twFaceAttr::kNormals))
      faceNormals.assign(n, n + faces->GetNumElements());
    for (int key : {0, 3}) {
      twVec3f v;
      mesh->GetVector(v, key);
      float m[16], t[16];
      mesh->GetMatrix(m, key);
      mesh->GetTransform(t, key);
      keyed.insert(keyed.end(), {v.x, v.y, v.z});
      keyed.insert(keyed.end(), m, m + 16);
      keyed.insert(keyed.end(), t, t + 16);
    }
    twBox3f box;
    mesh->GetBoundingBox(box, 0);
    keyed.insert(keyed.end(), {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z});
  }

  static bool Same(const std::vector<twVec3f>& a, const std::vector<twVec3f>& b)
  {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(twVec3f)) == 0);
  }
  bool operator==(const TransformSnapshot& o) const
  {
    return Same(positions, o.positions) && Same(vertexNormals, o.vertexNormals) && Same(faceNormals, o.faceNormals) &&
           keyed.size() == o.keyed.size() && std::memcmp(keyed.data(), o.keyed.data(), keyed.size() * 4) == 0;
  }
};

void SetMatrix(twTriMesh* mesh, int key, const twMat4f& m)
{
  const twXformf xf = ToXformf(m);
  mesh->SetMatrix(key, xf.m);
}

twMat4f MatrixOf(twTriMesh* mesh, int key)
{
  twXformf xf;
  mesh->GetMatrix(xf.m, key);
  return ToMat4f(xf);
}

twVec3f VectorOf(twTriMesh* mesh, int key)
{
  twVec3f v;
  mesh->GetVector(v, key);
  return v;
}

bool IsIdentityTransform(twTriMesh* mesh, int key)
{
  twXformf xf;
  mesh->GetTransform(xf.m, key);
  return xf.IsIdentity();
}

void ExpectMatrixNear(const twMat4f& got, const twMat4f& want)
{
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(got.m[i], want.m[i], kNear) << "element " << i;
}

}  // namespace

// --- Rotate ------------------------------------------------------------------------------------

// Axis choice 2, 90 degrees, identity frame, pivot (1, 0, 0): the vertex at
// (2, 0, 0) lands on (1, 1, 0); normals, frame and centre turn with it, and
// the record keeps the quaternion it built.
TEST(RotateMeshTask, QuarterTurnAboutAPivotMovesEverythingTheSameWay)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true, twVec3f(1.0f, 0.0f, 0.0f));
  ASSERT_NE(mesh, nullptr);
  // The sphere's equator vertex on +x sits at (2, 0, 0).
  int onX = -1;
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i)
    if (std::fabs(before[i].x - 2.0f) < 1e-6f && std::fabs(before[i].y) < 1e-6f && std::fabs(before[i].z) < 1e-6f)
      onX = int(i);
  ASSERT_GE(onX, 0);
  mesh->SetVector(0, twVec3f(3.0f, 0.0f, 0.0f));

  auto record = NewTaskRecord<twTaskDataRotateMesh>(host, 1);
  ASSERT_NE(record, nullptr);
  record->axisChoice = 2;
  record->angle = 90.0f;
  record->frameSource = 1;
  record->pivotSource = 2;
  record->pivot = twVec3f(1.0f, 0.0f, 0.0f);
  ASSERT_TRUE(host.Run(kRotate, record.get()));

  const std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
  ExpectNear(after[onX], twVec3f(1.0f, 1.0f, 0.0f));
  const twMat4f turn = TranslationMat4f(twVec3f(1.0f, 0.0f, 0.0f)) * RotationAbout(twVec3f(0, 0, 1), 90.0f) *
                       TranslationMat4f(twVec3f(-1.0f, 0.0f, 0.0f));
  ExpectMappedBy(before, after, turn);
  ExpectNormalsFitGeometry(mesh);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(record->rotation.x, 0.0f, kNear);
  EXPECT_NEAR(record->rotation.y, 0.0f, kNear);
  EXPECT_NEAR(record->rotation.z, h, kNear);
  EXPECT_NEAR(record->rotation.w, h, kNear);
  ExpectMatrixNear(MatrixOf(mesh, 0), RotationAbout(twVec3f(0, 0, 1), 90.0f));
  ExpectNear(VectorOf(mesh, 0), twVec3f(1.0f, 2.0f, 0.0f));
  EXPECT_TRUE(IsIdentityTransform(mesh, 0));
}

// Operations 0, 1 and 2 over four meshes: 1 selected and active, 2 not
// selected, 3 selected but without object flag 0, 4 selected but hidden.
TEST(RotateMeshTask, EachOperationTurnsItsOwnMeshes)
{
  struct Case {
    int operation;
    std::set<int> turned;
  };
  for (const Case& c : {Case{0, {1, 2}}, Case{1, {1}}, Case{2, {2}}}) {
    SCOPED_TRACE(c.operation);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* meshes[4] = {AddSphere(host, 1, true), AddSphere(host, 2, false), AddSphere(host, 3, true),
                            AddSphere(host, 4, true)};
    meshes[2]->SetFlag0(false, false);
    meshes[3]->SetVisible(false, false);
    // The last one selected is the active object.
    host.Meshes()->UnselectObject(1, false);
    host.Meshes()->SelectObject(1, false);
    std::vector<std::vector<twVec3f>> before;
    for (twTriMesh* mesh : meshes)
      before.push_back(MeshTaskHost::Positions(mesh));

    auto record = NewTaskRecord<twTaskDataRotateMesh>(host, c.operation);
    record->objectIndex = 2;
    record->axisChoice = 0;
    record->angle = 30.0f;
    record->frameSource = 1;
    record->pivotSource = 1;
    ASSERT_TRUE(host.Run(kRotate, record.get()));
    const twMat4f turn = RotationAbout(twVec3f(1, 0, 0), 30.0f);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i + 1);
      if (c.turned.count(i + 1))
        ExpectMappedBy(before[i], MeshTaskHost::Positions(meshes[i]), turn);
      else
        EXPECT_EQ(before[i], MeshTaskHost::Positions(meshes[i]));
    }
  }
}

// Axis choice 4 turns by the quaternion the previous request left in the
// record, whatever the angle says.
TEST(RotateMeshTask, AxisChoiceFourReusesTheStoredRotation)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true);
  auto record = NewTaskRecord<twTaskDataRotateMesh>(host, 1);
  record->axisChoice = 1;
  record->angle = 40.0f;
  record->frameSource = 1;
  record->pivotSource = 1;
  ASSERT_TRUE(host.Run(kRotate, record.get()));
  const twQuat4f built = record->rotation;

  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  record->axisChoice = 4;
  record->angle = 5.0f;
  ASSERT_TRUE(host.Run(kRotate, record.get()));
  EXPECT_EQ(record->rotation, built);
  ExpectMappedBy(before, MeshTaskHost::Positions(mesh), RotationAbout(twVec3f(0, 1, 0), 40.0f));
  ExpectNormalsFitGeometry(mesh);
}

// The frame's axes: choice 0 of an object whose frame under the current
// frame key is turned 90 degrees about z is the world y axis.  The key is
// read on every run: back on key 0 the same request uses that key's
// identity frame.
TEST(RotateMeshTask, FrameAxesComeFromTheFrameUnderTheCurrentKey)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true);
  SetMatrix(mesh, 3, RotationAbout(twVec3f(0, 0, 1), 90.0f));
  host.App().SetLongFlag(kFrameKeyFlag, 3, false);

  auto record = NewTaskRecord<twTaskDataRotateMesh>(host, 1);
  record->axisChoice = 0;
  record->angle = 90.0f;
  record->frameSource = 0;
  record->pivotSource = 1;
  record->rotateFrame = 0;
  record->rotateCentre = 0;
  std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  ASSERT_TRUE(host.Run(kRotate, record.get()));
  // Key 3 has no geometry of its own: the turn stays pending there.
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
  twXformf pending;
  mesh->GetTransform(pending.m, 3);
  ExpectMatrixNear(ToMat4f(pending), RotationAbout(twVec3f(0, 1, 0), 90.0f));

  host.App().SetLongFlag(kFrameKeyFlag, 0, false);
  ASSERT_TRUE(host.Run(kRotate, record.get()));
  ExpectMappedBy(before, MeshTaskHost::Positions(mesh), RotationAbout(twVec3f(1, 0, 0), 90.0f));
}

// A zero axis of choice 3 turns about z; a real axis that a degenerate
// frame flattens to nothing is refused with nothing changed, the record's
// rotation included.
TEST(RotateMeshTask, ZeroAxisTurnsAboutZAndAFlattenedAxisIsRefused)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true);
  auto record = NewTaskRecord<twTaskDataRotateMesh>(host, 1);
  record->axisChoice = 3;
  record->angle = 60.0f;
  record->frameSource = 1;
  record->pivotSource = 1;
  std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  ASSERT_TRUE(host.Run(kRotate, record.get()));
  ExpectMappedBy(before, MeshTaskHost::Positions(mesh), RotationAbout(twVec3f(0, 0, 1), 60.0f));

  twXformf flat;
  flat(0, 0) = flat(1, 1) = flat(2, 2) = 0.0f;
  record->frameSource = 2;
  record->frame = flat;
  record->axis = twVec3f(0.0f, 1.0f, 0.0f);
  const twQuat4f kept = record->rotation;
  const TransformSnapshot still(mesh);
  EXPECT_FALSE(host.Run(kRotate, record.get()));
  EXPECT_TRUE(TransformSnapshot(mesh) == still);
  EXPECT_EQ(record->rotation, kept);
}

// Operation 2 with frame source 2 (turned and moved): the axis is the
// record frame's x axis (the translation does not bend it), the object's
// frame turns by the same rotation and its centre follows the geometry.
TEST(RotateMeshTask, OneObjectWithARecordFrameTurnsGeometryFrameAndCentreAlike)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, false);
  const twVec3f centre(0.5f, 0.5f, 0.5f);
  mesh->SetVector(0, centre);
  const twMat4f frame = TranslationMat4f(twVec3f(4.0f, -2.0f, 7.0f)) * RotationAbout(twVec3f(0, 0, 1), 90.0f);

  auto record = NewTaskRecord<twTaskDataRotateMesh>(host, 2);
  record->objectIndex = 1;
  record->axisChoice = 0;
  record->angle = 45.0f;
  record->frameSource = 2;
  record->frame = ToXformf(frame);
  record->pivotSource = 2;
  record->pivot = twVec3f(1.0f, 2.0f, 3.0f);
  std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  ASSERT_TRUE(host.Run(kRotate, record.get()));

  const twMat4f R = RotationAbout(twVec3f(0, 1, 0), 45.0f);
  const twMat4f L = TranslationMat4f(record->pivot) * R * TranslationMat4f(-record->pivot);
  ExpectMappedBy(before, MeshTaskHost::Positions(mesh), L);
  ExpectNormalsFitGeometry(mesh);
  ExpectMatrixNear(MatrixOf(mesh, 0), R);
  ExpectNear(VectorOf(mesh, 0), Mapped(L, centre));
}

// --- Translate ---------------------------------------------------------------------------------

// To position (5, 0, 0) in the identity frame: the active object's centre
// lands there and every selected mesh moves by the same offset; a mesh not
// selected, and a selected one that is hidden, stay.
TEST(TranslateMeshTask, ToPositionCarriesTheActiveCentreThere)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* a = AddSphere(host, 1, true);
  twTriMesh* b = AddSphere(host, 2, true, twVec3f(-3.0f, 1.0f, 0.0f));
  twTriMesh* c = AddSphere(host, 3, false);
  // Selected but hidden: the walks pass it by.
  twTriMesh* hidden = AddSphere(host, 4, true);
  hidden->SetVisible(false, false);
  host.Meshes()->UnselectObject(2, false);
  host.Meshes()->SelectObject(2, false);
  const twVec3f centre(1.0f, 2.0f, 3.0f);
  b->SetVector(0, centre);
  const auto beforeA = MeshTaskHost::Positions(a), beforeB = MeshTaskHost::Positions(b),
             beforeC = MeshTaskHost::Positions(c), beforeHidden = MeshTaskHost::Positions(hidden);

  auto record = NewTaskRecord<twTaskDataTranslateMesh>(host, 0);
  record->toPosition = 1;
  record->frameSource = 1;
  record->offset = twVec3f(5.0f, 0.0f, 0.0f);
  ASSERT_TRUE(host.Run(kTranslate, record.get()));

  const twMat4f move = TranslationMat4f(twVec3f(4.0f, -2.0f, -3.0f));
  ExpectMappedBy(beforeA, MeshTaskHost::Positions(a), move);
  ExpectMappedBy(beforeB, MeshTaskHost::Positions(b), move);
  EXPECT_EQ(beforeC, MeshTaskHost::Positions(c));
  EXPECT_EQ(beforeHidden, MeshTaskHost::Positions(hidden));
  ExpectNear(VectorOf(b, 0), twVec3f(5.0f, 0.0f, 0.0f));
  EXPECT_TRUE(IsIdentityTransform(a, 0));
  EXPECT_TRUE(IsIdentityTransform(b, 0));
}

// The offset is a vector of the frame: a record frame turned 90 degrees
// about z and moved maps (1, 0, 0) to the world y axis, its translation
// left out.  The centre follows by the offset, or becomes the centre of the
// box; without moveGeometry only the centre changes.
TEST(TranslateMeshTask, OffsetInTheFrameAndTheCentreRules)
{
  struct Case {
    bool moveGeometry;
    bool fromBox;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << c.moveGeometry << c.fromBox);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddSphere(host, 1, false);
    twTriMesh* other = AddSphere(host, 2, true);
    mesh->SetVector(0, twVec3f(9.0f, 9.0f, 9.0f));
    const auto before = MeshTaskHost::Positions(mesh), beforeOther = MeshTaskHost::Positions(other);

    auto record = NewTaskRecord<twTaskDataTranslateMesh>(host, 1);
    record->objectIndex = 1;
    record->frameSource = 2;
    record->frame = ToXformf(TranslationMat4f(twVec3f(10.0f, 20.0f, 30.0f)) * RotationAbout(twVec3f(0, 0, 1), 90.0f));
    record->offset = twVec3f(2.0f, 0.0f, 0.0f);
    record->moveGeometry = c.moveGeometry;
    record->centreFromBox = c.fromBox;
    ASSERT_TRUE(host.Run(kTranslate, record.get()));

    const twVec3f offset(0.0f, 2.0f, 0.0f);
    ExpectMappedBy(before, MeshTaskHost::Positions(mesh), TranslationMat4f(c.moveGeometry ? offset : twVec3f()));
    EXPECT_EQ(beforeOther, MeshTaskHost::Positions(other));
    if (c.fromBox) {
      twBox3f box;
      mesh->GetBoundingBox(box, 0);
      ExpectNear(VectorOf(mesh, 0), box.GetCenter());
      ExpectNear(VectorOf(mesh, 0), twVec3f(0.3f, 1.8f, 0.5f));
    }
    else {
      ExpectNear(VectorOf(mesh, 0), twVec3f(9.0f, 11.0f, 9.0f));
    }
  }
}

// Operation 2: offset (1, 2, 3) with lock 1 moves the unlocked vertices of
// the selected faces by (1, 2, 0); a locked one stays, the rest of the mesh
// stays, and the normals and box fit the moved geometry.
TEST(TranslateMeshTask, VertexMoveDropsTheLockedAxisAndKeepsLockedVertices)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, false);
  const std::set<int> chosenFaces = {30, 31, 32, 43};
  std::set<int> corners;
  for (int f : chosenFaces) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(f);
    corners.insert(t, t + 3);
  }
  const int locked = *corners.begin();
  Vertices(mesh)->SetElementLocked(locked, true);
  mesh->GetTriSet()->SelectElementSet(chosenFaces, false);
  const auto before = MeshTaskHost::Positions(mesh);

  auto record = NewTaskRecord<twTaskDataTranslateMesh>(host, 2);
  record->offset = twVec3f(1.0f, 2.0f, 3.0f);
  record->axisLock = 1;
  ASSERT_TRUE(host.Run(kTranslate, record.get()));

  const auto after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    const bool moves = corners.count(int(i)) && int(i) != locked;
    ExpectNear(after[i], moves ? before[i] + twVec3f(1.0f, 2.0f, 0.0f) : before[i], 0.0f);
  }
  ExpectNormalsFitGeometry(mesh);
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  twBox3f expected;
  for (int v : MeshTaskHost::LiveVertices(mesh))
    expected.AddPoint(after[v]);
  ExpectNear(box.min, expected.min, 0.0f);
  ExpectNear(box.max, expected.max, 0.0f);
}

// --- Scale -------------------------------------------------------------------------------------

// Factors (2, 1, 1), identity frame, origin pivot: x doubles on every
// walked mesh and the normals are those of the stretched shape.
TEST(ScaleMeshTask, DoublesXAndRecomputesNormals)
{
  for (int operation : {0, 1}) {
    SCOPED_TRACE(operation);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* a = AddSphere(host, 1, true);
    twTriMesh* b = AddSphere(host, 2, false);
    twTriMesh* unfinished = AddSphere(host, 3, true);
    unfinished->SetFlag0(false, false);
    const auto beforeA = MeshTaskHost::Positions(a), beforeB = MeshTaskHost::Positions(b),
               beforeUnfinished = MeshTaskHost::Positions(unfinished);
    auto record = NewTaskRecord<twTaskDataScaleMesh>(host, operation);
    record->scale = twVec3f(2.0f, 1.0f, 1.0f);
    record->frameSource = 1;
    record->pivotSource = 1;
    ASSERT_TRUE(host.Run(kScale, record.get()));
    const twMat4f stretch = ScalingMat4f(twVec3f(2.0f, 1.0f, 1.0f));
    ExpectMappedBy(beforeA, MeshTaskHost::Positions(a), stretch);
    ExpectNormalsFitGeometry(a);
    if (operation == 0)
      ExpectMappedBy(beforeB, MeshTaskHost::Positions(b), stretch);
    else
      EXPECT_EQ(beforeB, MeshTaskHost::Positions(b));
    EXPECT_EQ(beforeUnfinished, MeshTaskHost::Positions(unfinished));
  }
}

// A record frame that is turned and moved: the scale acts along the
// frame's axes about the pivot, with the frame's rigid inverse taking
// points into it (S = T(c) F D F^-1 T(-c)); no point goes projective.
TEST(ScaleMeshTask, FrameWithTranslationScalesAlongItsAxes)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true);
  const auto before = MeshTaskHost::Positions(mesh);
  const twVec3f t(3.0f, -1.0f, 2.0f);
  const twVec3f pivot(0.5f, 0.25f, -0.5f);
  auto record = NewTaskRecord<twTaskDataScaleMesh>(host, 1);
  record->scale = twVec3f(3.0f, 1.0f, 1.0f);
  record->frameSource = 2;
  record->frame = ToXformf(TranslationMat4f(t) * RotationAbout(twVec3f(0, 0, 1), 90.0f));
  record->pivotSource = 2;
  record->pivot = pivot;
  ASSERT_TRUE(host.Run(kScale, record.get()));
  // The frame's x is the world y: y stretches threefold about the pivot
  // moved by the frame's origin.
  const auto after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    const float y0 = pivot.y + t.y;
    ExpectNear(after[i], twVec3f(before[i].x, y0 + 3.0f * (before[i].y - y0), before[i].z), 2e-5f);
  }
  ExpectNormalsFitGeometry(mesh);
}

// Frame and pivot of the active object under the current frame key: its
// frame turned 90 degrees about z makes factor x act along the world y
// axis, about its centre vector.
TEST(ScaleMeshTask, FrameAndPivotOfTheActiveObjectUnderTheKey)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* other = AddSphere(host, 1, true);
  twTriMesh* active = AddSphere(host, 2, true);
  host.App().SetLongFlag(kFrameKeyFlag, 3, false);
  SetMatrix(active, 3, RotationAbout(twVec3f(0, 0, 1), 90.0f));
  const twVec3f centre(0.0f, 1.0f, 0.0f);
  active->SetVector(3, centre);
  const auto before = MeshTaskHost::Positions(other);
  auto record = NewTaskRecord<twTaskDataScaleMesh>(host, 1);
  record->scale = twVec3f(0.5f, 1.0f, 1.0f);
  ASSERT_TRUE(host.Run(kScale, record.get()));
  const auto after = MeshTaskHost::Positions(other);
  for (size_t i = 0; i < before.size(); ++i)
    ExpectNear(after[i], twVec3f(before[i].x, 1.0f + 0.5f * (before[i].y - 1.0f), before[i].z));
  ExpectNormalsFitGeometry(other);
}

// applyTransform: the transform pending under the key is applied after the
// scale; a single zero factor flattens and is allowed.
TEST(ScaleMeshTask, AppliesThePendingTransformAndAllowsAFlattening)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true);
  const auto before = MeshTaskHost::Positions(mesh);
  const twXformf lift = ToXformf(TranslationMat4f(twVec3f(0.0f, 0.0f, 10.0f)));
  mesh->SetTransform(0, lift.m);
  auto record = NewTaskRecord<twTaskDataScaleMesh>(host, 0);
  record->scale = twVec3f(1.0f, 1.0f, 0.0f);
  record->frameSource = 1;
  record->pivotSource = 1;
  record->applyTransform = 1;
  ASSERT_TRUE(host.Run(kScale, record.get()));
  const auto after = MeshTaskHost::Positions(mesh);
  for (size_t i = 0; i < before.size(); ++i)
    ExpectNear(after[i], twVec3f(before[i].x, before[i].y, 10.0f));
  EXPECT_TRUE(IsIdentityTransform(mesh, 0));
}

// --- Sync --------------------------------------------------------------------------------------

// A transform that is a translation by (0, 0, 10) with the centre at the
// origin: sync moves every vertex by (0, 0, -10) and resets the transform;
// operation 1 applies the transform instead.
TEST(SyncMeshTask, SyncUndoesThePlacementAndApplyPerformsIt)
{
  for (int operation : {0, 1}) {
    SCOPED_TRACE(operation);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddSphere(host, 1, true);
    twTriMesh* other = AddSphere(host, 2, false);
    mesh->SetVector(0, twVec3f(0.0f, 0.0f, 0.0f));
    const twXformf lift = ToXformf(TranslationMat4f(twVec3f(0.0f, 0.0f, 10.0f)));
    mesh->SetTransform(0, lift.m);
    other->SetTransform(0, lift.m);
    const auto before = MeshTaskHost::Positions(mesh), beforeOther = MeshTaskHost::Positions(other);
    auto record = NewTaskRecord<twTaskDataSyncMesh>(host, operation);
    ASSERT_TRUE(host.Run(kSync, record.get()));
    ExpectMappedBy(before, MeshTaskHost::Positions(mesh),
                   TranslationMat4f(twVec3f(0.0f, 0.0f, operation == 0 ? -10.0f : 10.0f)));
    EXPECT_TRUE(IsIdentityTransform(mesh, 0));
    EXPECT_EQ(beforeOther, MeshTaskHost::Positions(other));
    ExpectNormalsFitGeometry(mesh);
  }
}

// A turned and moved transform with a centre: each vertex becomes
// R^T (p - c - t), the rigid inverse; matrices and vectors are reset.
TEST(SyncMeshTask, SyncTakesTheRigidInverseAboutTheCentre)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddSphere(host, 1, true);
  const twVec3f c(1.0f, 0.5f, -2.0f);
  const twVec3f t(0.0f, 3.0f, 1.0f);
  const twMat4f R = RotationAbout(twVec3f(1, 1, 0), 70.0f);
  mesh->SetVector(0, c);
  const twXformf placed = ToXformf(TranslationMat4f(t) * R);
  mesh->SetTransform(0, placed.m);
  SetMatrix(mesh, 0, R);
  const auto before = MeshTaskHost::Positions(mesh);
  auto record = NewTaskRecord<twTaskDataSyncMesh>(host, 0);
  ASSERT_TRUE(host.Run(kSync, record.get()));
  ExpectMappedBy(before, MeshTaskHost::Positions(mesh), R.Transposed() * TranslationMat4f(-(c + t)));
  EXPECT_TRUE(IsIdentityTransform(mesh, 0));
  ExpectMatrixNear(MatrixOf(mesh, 0), twMat4f());
  ExpectNormalsFitGeometry(mesh);
}

// --- Refusals ----------------------------------------------------------------------------------

// Requests the tasks refuse answer false and leave both meshes byte for
// byte as they were (positions, normals, keyed values, box) and a pending
// transform pending.
TEST(TransformTasks, RefusedRequestsChangeNothing)
{
  struct Case {
    const char* what;
    bool selectNothing;
    std::function<bool(MeshTaskHost&)> run;
  };
  auto translate = [](int operation, std::function<void(twTaskDataTranslateMesh&)> edit = {}) {
    return [=](MeshTaskHost& host) {
      auto r = NewTaskRecord<twTaskDataTranslateMesh>(host, operation);
      r->offset = twVec3f(1.0f, 1.0f, 1.0f);
      r->frameSource = 1;
      if (edit)
        edit(*r);
      return host.Run(kTranslate, r.get());
    };
  };
  auto rotate = [](int operation, std::function<void(twTaskDataRotateMesh&)> edit = {}) {
    return [=](MeshTaskHost& host) {
      auto r = NewTaskRecord<twTaskDataRotateMesh>(host, operation);
      r->angle = 30.0f;
      r->axisChoice = 2;
      if (edit)
        edit(*r);
      return host.Run(kRotate, r.get());
    };
  };
  auto scale = [](int operation, std::function<void(twTaskDataScaleMesh&)> edit = {}) {
    return [=](MeshTaskHost& host) {
      auto r = NewTaskRecord<twTaskDataScaleMesh>(host, operation);
      r->scale = twVec3f(2.0f, 2.0f, 2.0f);
      r->frameSource = 1;
      r->pivotSource = 1;
      if (edit)
        edit(*r);
      return host.Run(kScale, r.get());
    };
  };
  auto sync = [](int operation) {
    return [=](MeshTaskHost& host) {
      auto r = NewTaskRecord<twTaskDataSyncMesh>(host, operation);
      return host.Run(kSync, r.get());
    };
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"translate 0, empty selection", true, translate(0)},
      {"translate 1, no such mesh", false, translate(1, [](auto& r) { r.objectIndex = 99; })},
      {"translate, unknown operation", false, translate(7)},
      {"rotate 1, empty selection", true, rotate(1)},
      {"rotate 0, no active object", true, rotate(0)},
      {"rotate 2, no such object", false, rotate(2, [](auto& r) { r.objectIndex = 99; })},
      {"rotate, unknown operation", false, rotate(5)},
      {"scale 1, empty selection", true, scale(1)},
      {"scale 0, frame of no active object", true, scale(0, [](auto& r) { r.frameSource = 0; })},
      {"scale 0, pivot of no active object", true, scale(0, [](auto& r) { r.pivotSource = 0; })},
      {"scale, unknown operation", false, scale(4)},
      {"scale, all factors zero", false, scale(0, [](auto& r) { r.scale = twVec3f(0.0f, 0.0f, 0.0f); })},
      {"scale, factor not finite", false, scale(0, [nan](auto& r) { r.scale.y = nan; })},
      {"scale, pivot not finite", false,
       scale(0, [nan](auto& r) {
         r.pivotSource = 2;
         r.pivot.x = nan;
       })},
      {"sync 0, empty selection", true, sync(0)},
      {"sync 1, empty selection", true, sync(1)},
      {"sync, unknown operation", false, sync(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* a = AddSphere(host, 1, !c.selectNothing);
    twTriMesh* b = AddSphere(host, 2, false, twVec3f(4.0f, 0.0f, 0.0f));
    const twXformf lift = ToXformf(TranslationMat4f(twVec3f(0.0f, 0.0f, 10.0f)));
    a->SetTransform(0, lift.m);
    SetMatrix(a, 3, RotationAbout(twVec3f(0, 0, 1), 20.0f));
    a->SetVector(3, twVec3f(1.0f, 2.0f, 3.0f));
    const TransformSnapshot beforeA(a), beforeB(b);
    EXPECT_FALSE(c.run(host));
    EXPECT_TRUE(TransformSnapshot(a) == beforeA);
    EXPECT_TRUE(TransformSnapshot(b) == beforeB);
  }
}
