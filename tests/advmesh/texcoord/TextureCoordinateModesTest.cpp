// The mode table of the texture-coordinate task: what each operation code
// answers and which display flags it leaves, the record's projection
// settings, deletion, the copy of set A into set B, and the layer
// projections' guards (a flat mesh, an id holding another primitive).
#include "TexCoordFixture.h"

#include "MeshTaskShapes.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAppearance.h"
#include "twPointMgr.h"
#include "twSphere3d.h"

#include <algorithm>
#include <string>

using namespace TexCoord;

namespace TextureCoordinateModesTestDetail {

constexpr int kShown = 0x10149, kDisplay = 0x20071, kKind = 0x20072;

struct ModeRow {
  int mode;
  bool result;
  // -1: the flags stay as they were.
  int shown, display, kind;
};

}  // namespace TextureCoordinateModesTestDetail

using namespace TextureCoordinateModesTestDetail;

// One mesh serves the whole table and is never rebuilt, so each mode runs on whatever coordinates
// the rows before it left behind. Reordering the rows changes what the later ones start from.
TEST_F(TexCoordTest, EveryModeAnswersAndSetsItsDisplayFlags)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  ASSERT_NE(mesh, nullptr);
  const std::vector<ModeRow> rows = {
      {0, true, -1, -1, -1},  {1, true, -1, -1, -1},  {2, true, 1, 2, 5},    {3, true, 1, 2, 5},
      {5, true, -1, -1, -1},  {6, true, -1, -1, -1},  {7, true, -1, -1, -1},   {8, true, -1, -1, -1},
      {9, true, -1, -1, -1},  {10, true, -1, -1, -1}, {11, false, -1, -1, -1},
      {12, true, 0, 2, 0},    {13, true, 1, 2, 0},    {14, true, 1, 2, 0},   {15, true, 1, 2, 0},
      {16, true, 1, 2, 0},    {17, true, 1, 2, 0},    {18, true, 1, 2, 0},   {19, true, 1, 2, 0},
      {20, true, 1, 2, 0},    {21, true, 1, 2, 0},    {22, true, -1, -1, -1}, {23, true, -1, -1, -1},
      {24, false, -1, -1, -1}, {-1, false, -1, -1, -1},
  };
  for (const ModeRow& row : rows) {
    SCOPED_TRACE("mode " + std::to_string(row.mode));
    // 9 names no kind of coordinates: modes 0 and 1 delete nothing.
    App().SetBooleanFlag(kShown, row.shown == 0, false);
    // 9 differs from each value the table expects in these two flags (0, 2 and 5), so a write
    // shows up, and a row of -1 proves that the mode left the flag alone.
    App().SetLongFlag(kDisplay, 9, false);
    App().SetLongFlag(kKind, 9, false);
    EXPECT_EQ(Run(row.mode), row.result);
    // The flag was preset to the opposite of a stated outcome: false where 1 is expected, true
    // where 0 is, so a mode that forgets to write it fails. For -1 the expression row.shown == 0
    // is false, which is the same value the preset used.
    EXPECT_EQ(App().GetBooleanFlag(kShown), row.shown < 0 ? row.shown == 0 : row.shown == 1);
    EXPECT_EQ(App().GetLongFlag(kDisplay), row.display < 0 ? 9 : row.display);
    EXPECT_EQ(App().GetLongFlag(kKind), row.kind < 0 ? 9 : row.kind);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

// Mode 2 has to leave room in u for the overlap, uMax = 1 - overlap / 360, so 36 degrees gives
// 0.9. The second half uses mode 3 to check that an axis number outside 0 to 2 behaves like axis
// 1.
TEST_F(TexCoordTest, OverlapNarrowsTheRangeAndAnOddAxisProjectsAlongY)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(2.0f, 10, 20));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Takes a copy of the vertex layer, because the next run writes the same attribute and a
  // comparison needs the earlier values.
  const auto layer = [&] {
    std::vector<twVec2f> out;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      out.push_back(*vertices->GetValueVec2f(474, v));
    return out;
  };

  struct Row {
    const char* name;
    float overlap;
    float uMax;
  };
  for (const Row& row : {Row{"no overlap", 0.0f, 1.0f}, Row{"36 degrees", 36.0f, 0.9f}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(Run(2, [&](twTaskDataMeshTextureCoordinateEditor& r) { r.seamOverlapAngle = row.overlap; }));
    float lo = 1e9f, hi = -1e9f;
    for (const twVec2f& st : layer()) {
      lo = std::min(lo, st.x);
      hi = std::max(hi, st.x);
      EXPECT_TRUE(Finite(st));
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, row.uMax);
    // Vertices are discrete and need not land on the end of the range, hence the slack of 0.1:
    // with 36 degrees the largest u must lie above 0.8 and at most at 0.9.
    EXPECT_GT(hi, row.uMax - 0.1f) << "the range is used up to its end";
    EXPECT_EQ(vertices->GetLayerValue(474), 1);
    // Compared exactly, without a tolerance: the stored upper u limit has to be the same float as
    // the literal in the row.
    EXPECT_EQ(vertices->GetLayerRange(474)[2], row.uMax);
  }

  ASSERT_TRUE(Run(3, [](twTaskDataMeshTextureCoordinateEditor& r) { r.projectionAxis = 1; }));
  const std::vector<twVec2f> alongY = layer();
  ASSERT_TRUE(Run(3, [](twTaskDataMeshTextureCoordinateEditor& r) { r.projectionAxis = 7; }));
  EXPECT_EQ(layer(), alongY);
  // Guards the comparison above: if the axis were ignored altogether, 7 and 1 would agree as well,
  // but then 2 would match them too.
  ASSERT_TRUE(Run(3, [](twTaskDataMeshTextureCoordinateEditor& r) { r.projectionAxis = 2; }));
  EXPECT_NE(layer(), alongY);
}

TEST_F(TexCoordTest, SeamTaggingMarksTheFacesThatStraddleTheSeam)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  // The projection has to run first: it writes the layer 474 that the loop reads and sets the face
  // bits under test.
  ASSERT_TRUE(Run(2));
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  int tagged = 0;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* v = faces->GetFaceVertices(f);
    // The start values lie outside the 0 to 1 range of u, so the first corner replaces both.
    float lo = 2.0f, hi = -1.0f;
    for (int k = 0; k < 3; ++k) {
      lo = std::min(lo, vertices->GetValueVec2f(474, v[k])->x);
      hi = std::max(hi, vertices->GetValueVec2f(474, v[k])->x);
    }
    // Bit 5 must be set exactly when the corners span more than 0.4 in u. Corners at 0.95, 0.0 and
    // 0.05 span 0.95 and are tagged, while 0.50, 0.55 and 0.55 span 0.05 and are not.
    EXPECT_EQ(faces->TestElementFlagBit(f, 5), hi - lo > 0.4f) << "face " << f;
    tagged += faces->TestElementFlagBit(f, 5) ? 1 : 0;
  }
  // Without this, a mesh with no straddling face would pass the loop with nothing tagged and prove
  // little.
  EXPECT_GT(tagged, 0);
}

TEST_F(TexCoordTest, AFlatMeshUnderTheCylinderGetsFiniteCoordinates)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshShapes::Grid(4));
  ASSERT_TRUE(Run(3));  // along z: the grid has no height
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec2f st = *vertices->GetValueVec2f(474, v);
    EXPECT_TRUE(Finite(st)) << v;
    // With no height there is no range to spread v over, and a plain division would be 0 / 0. The
    // expected answer is the middle of the range, exactly 0.5, on each vertex.
    EXPECT_EQ(st.y, 0.5f) << v;
  }
  // A vertex at the centre has no direction from it, so normalising that zero vector is the case
  // that could yield NaN here.
  ASSERT_TRUE(Run(2));  // the grid's centre vertex sits at the sphere's centre
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    EXPECT_TRUE(Finite(*vertices->GetValueVec2f(474, v))) << v;
}

TEST_F(TexCoordTest, APrimitiveIdHoldingAnotherKindProjectsNothing)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 6, 12));
  twAnalyticSurfaceMgr* primitives = Primitives();
  ASSERT_NE(primitives, nullptr);
  const int id = 0x150001;
  // Asking for a sphere under this id occupies the id, which sets up the clash with the plane that
  // mode 5 wants.
  ASSERT_NE(primitives->GetSphere(id), nullptr);
  // Flag 0x27000 holds the id of the primitive mode 5 projects with, as 0x27006 does for mode 6 in
  // the next test. It must be set before the run.
  App().SetLongFlag(0x27000, id, false);

  EXPECT_FALSE(Run(5)) << "nothing was written";
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(474));
  EXPECT_TRUE(primitives->IsSphere(id)) << "the sphere is still there";
  EXPECT_FALSE(primitives->IsPlane(id));

  // A free id gets a default plane, which projects.
  App().SetLongFlag(0x27000, 0x150002, false);
  EXPECT_TRUE(Run(5));
  EXPECT_TRUE(primitives->IsPlane(0x150002));
  EXPECT_TRUE(mesh->GetPointSetSlot(0)->HasAttribute(474));
}

TEST_F(TexCoordTest, AnalyticLayerProjectionsStoreThePrimitivesCoordinates)
{
  twTriMesh* mesh = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 6, 12));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const int id = 0x300001;
  // The centre is off the origin on purpose: a projection that ignored the stored sphere and
  // worked from the origin would give other coordinates.
  twSphere3d sphere({0.5, 0, 0}, 3.0);
  Primitives()->GetSphere(id)->SetSphere3d(sphere);
  App().SetLongFlag(0x27006, id, false);
  ASSERT_TRUE(Run(6));
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    // The expectation is computed in double by the sphere itself and then narrowed to float, as
    // the layer stores floats; hence the comparison with float tolerance.
    const twVec2d expected = sphere.GetSphericalTexCoords(twVec3d(*vertices->GetPoint(v)), 0.0);
    EXPECT_FLOAT_EQ(vertices->GetValueVec2f(474, v)->x, float(expected.x)) << v;
    EXPECT_FLOAT_EQ(vertices->GetValueVec2f(474, v)->y, float(expected.y)) << v;
  }
}

TEST_F(TexCoordTest, DeletionTakesTheKindTheDisplayFlagNames)
{
  twTriMesh* mesh = host_.AddMesh(1, QuadGrid(2, 2));
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Leaves both kinds of coordinates and a texture id in place, so each deletion can be checked
  // for what it spares as well as what it takes. A failed ASSERT_TRUE returns from this lambda
  // only, and the test body continues.
  const auto build = [&] {
    ASSERT_TRUE(Run(2));  // vertex layer 474
    ASSERT_TRUE(Run(14)); // set B, face attribute 41
    mesh->GetAppearance()->SetTextureId(0, 3);
  };

  build();
  App().SetLongFlag(kKind, 0, false);
  ASSERT_TRUE(Run(0));
  EXPECT_NE(mesh->GetExtraPointSetB(), nullptr);
  EXPECT_TRUE(vertices->HasAttribute(474));
  EXPECT_EQ(mesh->GetAppearance()->GetTextureId(0), 3) << "nothing named, nothing cleared";

  // Kind 3 stands for set B with its face corners, and kind 5, further down, for the vertex layer.
  // Modes 0 and 1 both go by this flag; either deletion also resets the texture id to -1.
  App().SetLongFlag(kKind, 3, false);
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(mesh->GetExtraPointSetB(), nullptr);
  EXPECT_FALSE(faces->HasAttribute(41));
  EXPECT_TRUE(vertices->HasAttribute(474));
  EXPECT_EQ(mesh->GetAppearance()->GetTextureId(0), -1);

  build();
  // The kind has to be set after build(), because modes 2 and 14 write this flag themselves and
  // would replace the choice.
  App().SetLongFlag(kKind, 5, false);
  ASSERT_TRUE(Run(0));
  EXPECT_FALSE(vertices->HasAttribute(474));
  EXPECT_NE(mesh->GetExtraPointSetB(), nullptr);
  EXPECT_EQ(mesh->GetAppearance()->GetTextureId(0), -1);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(TexCoordTest, CopyOfSetAIntoSetB)
{
  twTriMesh* mesh = host_.AddMesh(1, QuadGrid(2, 1));
  twTriMesh* bare = host_.AddMesh(2, QuadGrid(1, 1));
  twPointMgr* points = host_.Points();
  const int index = points->GetNewObjectIndex();
  twPointSet* setA = points->CreatePointSet({index, kMeshes, nullptr, nullptr});
  setA->CreateAttribute(352);
  // Five points against the mesh's six vertices (3 x 2), so a copy sized by vertices instead of by
  // set A would be noticed.
  setA->SetNumElements(5);
  for (int i = 0; i < 5; ++i)
    setA->SetValueVec2f(352, i, {0.1f * float(i), 1.0f - 0.1f * float(i)});
  mesh->SetExtraPointSetA(index);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(40);
  // The modulo keeps the corners inside the five points: face 3 gets 3, 4, 0. Each face has a
  // different triple, so mixed-up faces would show.
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->SetValueLong3(40, f, twLong3{{f % 5, (f + 1) % 5, (f + 2) % 5}});

  ASSERT_TRUE(Run(21));
  twPointSet* setB = mesh->GetExtraPointSetB();
  ASSERT_NE(setB, nullptr);
  ASSERT_EQ(setB->GetNumElements(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(*setB->GetValueVec2f(474, i), *setA->GetValueVec2f(352, i));
  for (int f = 0; f < faces->GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ((*faces->GetValueLong3(41, f))[k], (*faces->GetValueLong3(40, f))[k]);
  EXPECT_EQ(bare->GetExtraPointSetB(), nullptr) << "a mesh without set A is left alone";
}

TEST_F(TexCoordTest, NewRecordsCopyTheEditedDefaultsAndTheRunRewritesTheRectangle)
{
  auto* defaults = dynamic_cast<twTaskDataMeshTextureCoordinateEditor*>(host_.Tasks()->GetDefaultTaskData(kTask));
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->targetKind, kMeshes);
  EXPECT_EQ(defaults->faceSelector, 1);
  EXPECT_EQ(defaults->projectionAxis, 2);
  defaults->projectionAxis = 0;
  defaults->seamRotationAngle = 45.0f;
  defaults->projectionPlane.origin = {1, 2, 3};
  defaults->opCode = 17;

  // The edits were made on the default record itself, so a new record must start from them,
  // including the operation code.
  auto* copy = dynamic_cast<twTaskDataMeshTextureCoordinateEditor*>(host_.NewRecord(kTask));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->projectionAxis, 0);
  EXPECT_EQ(copy->seamRotationAngle, 45.0f);
  EXPECT_EQ(copy->projectionPlane.origin, twVec3f(1, 2, 3));
  EXPECT_EQ(copy->opCode, 17);

  copy->opCode = 23;
  copy->seamOverlapAngle = 90.0f;
  // Nonzero start values make it visible that the run rewrites the lower corner to 0 and does not
  // just leave it.
  copy->uvRect[0] = copy->uvRect[1] = 0.5f;
  EXPECT_TRUE(host_.Run(kTask, copy));
  EXPECT_EQ(copy->uvRect[0], 0.0f);
  EXPECT_EQ(copy->uvRect[1], 0.0f);
  // The right edge follows the overlap set above: 1 - 90 / 360 = 0.75.
  EXPECT_EQ(copy->uvRect[2], 0.75f);
  EXPECT_EQ(copy->uvRect[3], 1.0f);
  // Released last, since the rectangle is read from the record after the run.
  copy->Release();
}
