// The database manager's services on surface points, with the built
// twKernel module (point-set and mesh managers) registered by a real
// application object: validity, positions and normals per kind, the faces
// a point touches, element numbers, interpolation between two picks, and
// texture coordinates and colours per texture source.
//
// Most cases run on a flat 2 x 2 grid in z = 0: vertex (x, y) has index
// 3y + x; cell (x, y) holds the faces 2(2y + x) = (a, a+1, a+4) and
// 2(2y + x) + 1 = (a, a+4, a+3) with a = 3y + x.  Vertex 4 is the interior
// one, with the faces 0, 1, 3, 4, 6 and 7 around it.

#include "FileIOHost.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twNeutralImage.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twSurfacePointServices.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;

// Base of the helpers below. The kinds used here are 0 explicit, 1 vertex, 2 edge, 3 face, 8 cloud
// point and 110 picked position; 255 marks an interpolation without a result.
ConstrainedPoint Point(uint8_t kind, int object, int element)
{
  ConstrainedPoint p{};
  p.kind = kind;
  p.meshId = object;
  p.element = element;
  return p;
}

ConstrainedPoint Vertex(int v, int mesh = 1) { return Point(1, mesh, v); }

// The parameter t is the weight of the first vertex a, and b gets 1 - t. Edge(0, 4, 0.2f)
// therefore lies at 0.2 (0, 0) + 0.8 (1, 1) = (0.8, 0.8).
ConstrainedPoint Edge(int a, int b, float t, int mesh = 1)
{
  ConstrainedPoint p = Point(2, mesh, a);
  p.edge = {b, t};
  return p;
}

// The parameters u and v weigh the first and second corner, and the third gets 1 - u - v. Face(0,
// 0.2f, 0.3f) has corners 0, 1 and 4 and lies at 0.2 (0, 0) + 0.3 (1, 0) + 0.5 (1, 1) = (0.8,
// 0.5).
ConstrainedPoint Face(int f, float u, float v, int mesh = 1)
{
  ConstrainedPoint p = Point(3, mesh, f);
  p.face = {u, v};
  return p;
}

// The kind is overwritten after the position is stored, so a record with explicit coordinates can
// also carry another tag, such as 110.
ConstrainedPoint Explicit(float x, float y, float z, uint8_t kind = 0)
{
  ConstrainedPoint p = ConstrainedPoint::Explicit({x, y, z});
  p.kind = kind;
  return p;
}

// Reads the coordinates stored in the record itself, so it fits records that hold a position, not
// ones that name a mesh element.
twVec3f PositionOf(const ConstrainedPoint& p) { return p.ExplicitPosition(); }

using Rgba = std::array<unsigned char, 4>;

// A width x height image of 8-bit channels, rows from the first.
class FakeImage : public twNeutralImage {
public:
  // The pixel vector must hold width x height x channels bytes, because the sampler indexes it
  // directly.
  FakeImage(int width, int height, int channels, std::vector<unsigned char> pixels)
      : width_(width), height_(height), channels_(channels), pixels_(std::move(pixels))
  {
  }
  unsigned char* GetPixels() override { return pixels_.data(); }
  void SetMask(int) override {}
  int GetMask() override { return 0; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  int GetChannels() override { return channels_; }
  // The nearest pixel at or below (u (width - 1), v (height - 1)), u and v
  // clamped; the modes asked for are noted.
  uint32_t* SampleRGBAUV(uint32_t* out, float u, float v, int mode, bool) override
  {
    // The set gathers modes over the whole test and is not cleared between calls, so a test can
    // state at its end which modes its colour sources asked for.
    modes.insert(mode);
    u = std::min(std::max(u, 0.0f), 1.0f);
    v = std::min(std::max(v, 0.0f), 1.0f);
    // The cast truncates. In an image two pixels wide, u = 0.5 still reads column 0 and only u = 1
    // reaches column 1, so blended coordinates tend to land on the first pixel.
    const int x = static_cast<int>(u * static_cast<float>(width_ - 1));
    const int y = static_cast<int>(v * static_cast<float>(height_ - 1));
    // Rows follow each other without padding. The packed word has red in its lowest byte and alpha
    // in its highest, and a three-channel image reads as opaque.
    const unsigned char* px = &pixels_[(static_cast<size_t>(y) * width_ + x) * channels_];
    *out = px[0] | px[1] << 8 | px[2] << 16 | uint32_t(channels_ == 4 ? px[3] : 255) << 24;
    return out;
  }
  std::set<int> modes;

private:
  int width_, height_, channels_;
  std::vector<unsigned char> pixels_;
};

// The services with images that the test hands them by id.
class ServicesWithImages : public twSurfacePointServices {
public:
  using twSurfacePointServices::twSurfacePointServices;
  // The pointers are not owned. A test may erase an entry to simulate an image that has gone away.
  std::map<int, twImage*> images;

protected:
  // Replaces the image lookup behind the texture sources. An unknown id gives null, on which the
  // colour query is expected to answer false.
  twImage* FindImage(int id) override
  {
    const auto it = images.find(id);
    return it == images.end() ? nullptr : it->second;
  }
};

// Each test starts with a fresh host and the grid as mesh 1. The raw pointers come from host_ and
// are null until SetUp has run.
class SurfacePointServicesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the pointers
    // without checking them.
    ASSERT_TRUE(host_.Started());
    db_ = host_.Database();
    meshes_ = host_.Meshes();
    points_ = host_.Points();
    ASSERT_NE(meshes_, nullptr);
    ASSERT_NE(points_, nullptr);
    grid_ = Grid(1);
  }

  // The 2 x 2 grid under the index, topology and normals built.
  twTriMesh* Grid(int index, int kind = kMeshes)
  {
    twTriMesh* mesh = meshes_->CreateMesh(index, kind, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    // With x running fastest, the order of insertion yields the documented indices: point (2, 1)
    // is the sixth one added and becomes vertex 5. The expectations throughout depend on this
    // order.
    for (int y = 0; y <= 2; ++y)
      for (int x = 0; x <= 2; ++x)
        vertices->SetPointXYZ(vertices->AddElement(), float(x), float(y), 0.0f);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(27);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        // Cell (1, 0) has a = 1 and so adds faces 2 = (1, 2, 5) and 3 = (1, 5, 4). Both triangles
        // wind counter-clockwise seen from +z, which is why the flat grid's normals are (0, 0, 1).
        const int a = 3 * y + x;
        const int f0[3] = {a, a + 1, a + 4};
        const int f1[3] = {a, a + 4, a + 3};
        faces->SetFaceVertices(faces->AddElement(), f0);
        faces->SetFaceVertices(faces->AddElement(), f1);
      }
    // Has to come after the faces are in, since it works from them. The edge, fan and normal
    // queries in the tests need its result.
    mesh->BuildTopology(1, 0, 100);
    return mesh;
  }

  twPointSet* Vertices() { return grid_->GetPointSetSlot(0); }

  // A point cloud of three points under the index.
  twPointSet* Cloud(int index)
  {
    twPointSet* cloud = points_->CreatePointSet({index, 0x11000000, nullptr, nullptr});
    cloud->CreateAttribute(27);
    // The points are (0, 5, 6), (1, 5, 6) and (2, 5, 6), away from the grid's plane, so a cloud
    // point mistaken for a mesh vertex shows in its position.
    for (int i = 0; i < 3; ++i)
      cloud->SetPointXYZ(cloud->AddElement(), float(i), 5.0f, 6.0f);
    return cloud;
  }

  // A UV point set of n points under the index, coordinates in `attribute`.
  twPointSet* UVSet(int index, int attribute, const std::vector<twVec2f>& uvs)
  {
    twPointSet* set = points_->CreatePointSet({index, kMeshes, nullptr, nullptr});
    // The size is set before the attribute array is filled, because the copy below writes
    // uvs.size() entries without a bounds check.
    set->SetNumElements(static_cast<uint32_t>(uvs.size()));
    set->CreateAttribute(attribute);
    std::copy(uvs.begin(), uvs.end(), set->GetAttributeArrayVec2f(attribute));
    return set;
  }

  // Three indices per face into a UV point set.
  void SetCorners(int attribute, const std::vector<int>& corners)
  {
    // The list must hold three entries per face, 24 for the whole grid, in face order: entry 3f +
    // c belongs to corner c of face f.
    twTriSet* faces = grid_->GetTriSet();
    faces->CreateAttribute(attribute);
    std::copy(corners.begin(), corners.end(), faces->GetAttributeArrayLong(attribute));
  }

  // Expects one coordinate per vertex, nine for the grid, and writes them straight into the array.
  // The attribute decides the use: the tests pass 352 + k or 474 + k for layer k.
  void SetVertexUVs(int attribute, const std::vector<twVec2f>& uvs)
  {
    Vertices()->CreateAttribute(attribute);
    std::copy(uvs.begin(), uvs.end(), Vertices()->GetAttributeArrayVec2f(attribute));
  }

  void SetColours(const std::vector<Rgba>& colours)
  {
    // Attribute 33 holds the vertex colours; a test that deletes it takes away the last source a
    // colour query can fall back on.
    Vertices()->CreateAttribute(33);
    for (size_t v = 0; v < colours.size(); ++v) {
      TData32 c;
      c.rgba = {colours[v][0], colours[v][1], colours[v][2], colours[v][3]};
      Vertices()->SetColour(static_cast<int>(v), &c);
    }
  }

  twVec3f Pick(const ConstrainedPoint& p, bool applyTransform = false)
  {
    // No expected position contains -9, so a call that reports success without writing its output
    // still fails the comparison.
    float out[3] = {-9, -9, -9};
    EXPECT_TRUE(db_->GetPickPosition(&p, out, 0, applyTransform));
    return {out[0], out[1], out[2]};
  }

  FileIOHost host_;
  twDataBaseMgr* db_ = nullptr;
  twSurfaceMgr* meshes_ = nullptr;
  twPointMgr* points_ = nullptr;
  twTriMesh* grid_ = nullptr;
};

// The tolerance absorbs rounding in blended values. Failures are reported at these lines, so
// callers in a loop need SCOPED_TRACE to tell which case failed.
void ExpectNear(const twVec3f& actual, const twVec3f& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// --- Validity, position, normals ---------------------------------------------------------------

TEST_F(SurfacePointServicesTest, PickPositionsPerKindInObjectAndSceneSpace)
{
  Cloud(3);
  twXformf shift;
  // Element 12 is the x translation, so scene positions on the grid lie 10 further along x: vertex
  // 4 moves from (1, 1, 0) to (11, 1, 0).
  shift.m[12] = 10.0f;
  grid_->SetTransform(0, shift.m);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    twVec3f own;
    twVec3f scene;
  };
  // Explicit positions have no object to follow, and the cloud has no transform of its own set, so
  // their two columns are equal. Only points on the shifted grid differ between own and scene
  // space.
  const Case cases[] = {
      {"explicit", Explicit(1, 2, 3), {1, 2, 3}, {1, 2, 3}},
      {"picked position", Explicit(4, 5, 6, 110), {4, 5, 6}, {4, 5, 6}},
      {"vertex", Vertex(4), {1, 1, 0}, {11, 1, 0}},
      {"edge at t = 0 is on its second vertex", Edge(0, 4, 0.0f), {1, 1, 0}, {11, 1, 0}},
      {"edge at t = 1 is on its first vertex", Edge(0, 4, 1.0f), {0, 0, 0}, {10, 0, 0}},
      {"face at u = 1 is on its first corner", Face(3, 1.0f, 0.0f), {1, 0, 0}, {11, 0, 0}},
      {"face at v = 1 is on its second corner", Face(3, 0.0f, 1.0f), {2, 1, 0}, {12, 1, 0}},
      {"cloud point", Point(8, 3, 2), {2, 5, 6}, {2, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Pick(c.point, false), c.own);
    ExpectNear(Pick(c.point, true), c.scene);
  }
  for (const ConstrainedPoint& p :
       {Explicit(1, 2, 3), Vertex(4), Edge(0, 4, 0.5f), Face(3, 0.2f, 0.2f), Point(8, 3, 2)})
    EXPECT_TRUE(db_->IsSurfacePointValid(&p));
}

TEST_F(SurfacePointServicesTest, PointsThatNameNothingAreInvalidAndHaveNoPosition)
{
  // Deleting leaves a gap and does not renumber: the other elements keep their indices, and a
  // record naming a deleted one must be refused.
  Cloud(3)->DeleteElement(1);
  Vertices()->DeleteElement(8);
  grid_->GetTriSet()->DeleteElement(2);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    bool printed;  // "Unhandled point type"
    bool zeroed;   // the position is written as (0, 0, 0)
  };
  // A missing object or a deleted cloud point leaves the output as it was, while the other
  // failures write the origin. Only the default record and the unknown kind print the message;
  // kinds 4 and 5 fail quietly.
  const Case cases[] = {
      {"deleted vertex", Vertex(8), false, true},
      {"edge with a deleted vertex", Edge(4, 8, 0.5f), false, true},
      {"deleted face", Face(2, 0.2f, 0.2f), false, true},
      {"missing mesh", Vertex(0, 42), false, false},
      {"deleted cloud point", Point(8, 3, 1), false, false},
      {"missing cloud", Point(8, 42, 0), false, false},
      {"no point", Point(4, 1, 0), false, true},
      {"curve without a curve manager", Point(5, 1, 0), false, true},
      {"default record", ConstrainedPoint{}, true, true},
      {"unknown kind", Point(9, 1, 0), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two calls are captured separately, to show that each one prints the message by itself
    // and just once.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(db_->IsSurfacePointValid(&c.point));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed ? "Unhandled point type\n" : "");
    float out[3] = {-9, -9, -9};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(db_->GetPickPosition(&c.point, out, 0, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed ? "Unhandled point type\n" : "");
    EXPECT_EQ(out[0], c.zeroed ? 0.0f : -9.0f);
  }
  // A picked position is a place, but no point the other services know.
  const ConstrainedPoint picked = Explicit(1, 2, 3, 110);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(db_->IsSurfacePointValid(&picked));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unhandled point type\n");
}

TEST_F(SurfacePointServicesTest, ExplicitAndLinkedPoints)
{
  ConstrainedPoint p = Vertex(4);
  twXformf shift;
  // Element 13 is the y translation: vertex 4 at (1, 1, 0) becomes (1, 4, 0) in the scene.
  shift.m[13] = 3.0f;
  grid_->SetTransform(0, shift.m);
  EXPECT_TRUE(db_->MakeSurfacePointExplicit(&p, true));
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.meshId, -1);
  EXPECT_EQ(PositionOf(p), twVec3f(1, 4, 0));
  // A second conversion must not apply the shift again, which would give (1, 7, 0). The record no
  // longer names a mesh, so there is no transform left to apply.
  EXPECT_TRUE(db_->MakeSurfacePointExplicit(&p, true)) << "already explicit";
  EXPECT_EQ(PositionOf(p), twVec3f(1, 4, 0));

  Vertices()->DeleteElement(8);
  p = Vertex(8);
  // The record is rewritten even on failure, as an explicit point at the origin. Only the return
  // value tells this from a real point there.
  EXPECT_FALSE(db_->MakeSurfacePointExplicit(&p, true));
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(PositionOf(p), twVec3f(0, 0, 0));

  // From here on, points on mesh 1 are redirected to mesh 2. A mesh without a link keeps its id
  // and still counts as success, while a cloud point is refused although its object id is the
  // linked 1.
  meshes_->SetMeshLink(1, 2);
  for (ConstrainedPoint q : {Vertex(4), Edge(0, 4, 0.5f), Face(0, 0.1f, 0.1f)}) {
    EXPECT_TRUE(db_->MapSurfacePointObject(&q));
    EXPECT_EQ(q.meshId, 2);
  }
  ConstrainedPoint unlinked = Vertex(4, 5);
  EXPECT_TRUE(db_->MapSurfacePointObject(&unlinked));
  EXPECT_EQ(unlinked.meshId, 5);
  ConstrainedPoint cloud = Point(8, 1, 0);
  EXPECT_FALSE(db_->MapSurfacePointObject(&cloud));
  EXPECT_EQ(cloud.meshId, 1);
}

TEST_F(SurfacePointServicesTest, NormalsPerKindTurnWithTheObject)
{
  twXformf turn;  // a quarter turn about x: +z becomes -y
  // The four entries below replace the y and z block of the identity, row first: y' = -z and z' =
  // y. The normal (0, 0, 1) thus becomes (0, -1, 0).
  turn(1, 1) = 0.0f;
  turn(2, 2) = 0.0f;
  turn(1, 2) = -1.0f;
  turn(2, 1) = 1.0f;
  grid_->SetTransform(0, turn.m);
  float n[3];
  const ConstrainedPoint face = Face(0, 0.2f, 0.3f);
  ASSERT_TRUE(db_->GetSurfacePointNormal(&face, n, false));
  ExpectNear({n[0], n[1], n[2]}, {0, 0, 1});
  ASSERT_TRUE(db_->GetSurfacePointNormal(&face, n, true));
  ExpectNear({n[0], n[1], n[2]}, {0, -1, 0});
  // Without the transform, the sum for a face point has length 3 and is no unit normal. The turned
  // sum for the edge point below has length 1.
  ASSERT_TRUE(db_->GetSurfacePointNormalSum(&face, n, false));
  ExpectNear({n[0], n[1], n[2]}, {0, 0, 3});
  const ConstrainedPoint edge = Edge(0, 4, 0.5f);
  ASSERT_TRUE(db_->GetSurfacePointNormalSum(&edge, n, true));
  ExpectNear({n[0], n[1], n[2]}, {0, -1, 0});

  // Explicit points, deleted elements and clouds without normals have none.
  twPointSet* cloud = Cloud(3);
  // Face 5 is deleted only now, so that the normals above are taken on the intact grid.
  grid_->GetTriSet()->DeleteElement(5);
  for (const ConstrainedPoint& p : {Explicit(1, 2, 3), Face(5, 0.1f, 0.1f), Point(8, 3, 0)}) {
    n[0] = n[1] = n[2] = -9;
    EXPECT_FALSE(db_->GetSurfacePointNormal(&p, n, false));
    // A failing call still writes something: (1, 0, 0) for the deleted face and zero for the
    // explicit and cloud points. The output alone therefore does not show whether a normal exists.
    EXPECT_EQ(twVec3f(n[0], n[1], n[2]), twVec3f(p.kind == 3 ? 1.0f : 0.0f, 0, 0));
    EXPECT_FALSE(db_->GetSurfacePointNormalSum(&p, n, false));
  }
  const ConstrainedPoint cloudPoint = Point(8, 3, 0);
  EXPECT_FALSE(db_->GetSurfacePointAreaNormal(&cloudPoint, 1, n, false));
  // Attribute 58 holds the normals. With it in place, the same cloud point that was refused above
  // has an answer.
  cloud->CreateAttribute(58);
  const twVec3f up(0, 1, 0);
  cloud->SetNormal(0, &up);
  EXPECT_TRUE(db_->GetSurfacePointNormal(&cloudPoint, n, true));
  EXPECT_EQ(twVec3f(n[0], n[1], n[2]), up) << "a cloud's normal is not turned";
}

// Only mesh 1 is turned, and the constrained mesh gets neither faces nor positions. A result of
// (0, -1, 0) can therefore come only from the surface points that its vertices refer to, with the
// transform of mesh 1 applied.
TEST_F(SurfacePointServicesTest, ConstrainedMeshTakesItsNormalsFromTheMeshItStandsOn)
{
  twXformf turn;
  turn(1, 1) = 0.0f;
  turn(2, 2) = 0.0f;
  turn(1, 2) = -1.0f;
  turn(2, 1) = 1.0f;
  grid_->SetTransform(0, turn.m);
  twTriMesh* constrained = meshes_->CreateMesh(2, kConstrainedMeshes, nullptr, nullptr);
  twPointSet* vertices = constrained->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  // Attribute 32 stores for each vertex the surface point it stands on. It is what links this mesh
  // to mesh 1 and must be filled before the normals are updated.
  vertices->CreateAttribute(32);
  const ConstrainedPoint on[3] = {Vertex(4), Edge(0, 4, 0.5f), Face(6, 0.2f, 0.2f)};
  for (const ConstrainedPoint& p : on) {
    const int v = vertices->AddElement();
    vertices->SetAttr32Value(v, &p);
  }
  ASSERT_TRUE(constrained->UpdateConstrainedNormals());
  // The test never creates attribute 58 on this mesh, so the update has to add it.
  ASSERT_TRUE(vertices->HasAttribute(58));
  for (int v = 0; v < 3; ++v)
    ExpectNear(vertices->GetNormal(v, 0), {0, -1, 0});
}

// --- Faces and numbers ---------------------------------------------------------------------------

TEST_F(SurfacePointServicesTest, FacesAtAPointAreFacesOnly)
{
  // Face 5 = (3, 7, 6) does not touch vertex 4, so the interior fan in the first case stays
  // complete.
  grid_->GetTriSet()->DeleteElement(5);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    std::set<int> faces;
  };
  const Case cases[] = {
      {"interior vertex: its whole fan", Vertex(4), {0, 1, 3, 4, 6, 7}},
      {"boundary vertex: no hole id", Vertex(1), {0, 2, 3}},
      {"boundary edge: one face", Edge(0, 1, 0.5f), {0}},
      {"interior edge: both faces", Edge(4, 0, 0.5f), {0, 1}},
      {"face", Face(3, 0.1f, 0.1f), {3}},
      {"deleted face", Face(5, 0.1f, 0.1f), {}},
      {"explicit", Explicit(1, 1, 0), {}},
      {"missing mesh", Vertex(4, 42), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<int>* faces = db_->GetFacesAtSurfacePoint(&c.point);
    // A point that touches nothing yields an empty set and not a null pointer, so the result can
    // be iterated without a test.
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(*faces, c.faces);
  }

  const ConstrainedPoint corner = Vertex(2);  // faces 2 only, and the hole
  db_->SetFaceFlagAtPoint(&corner, 3);
  const ConstrainedPoint edge = Edge(4, 0, 0.5f);
  // Adds faces 0 and 1, the two sides of the diagonal, to face 2 from the corner. The earlier
  // selection must survive the second call.
  db_->SetFaceFlagAtPoint(&edge, 3);
  std::set<int> selected;
  for (int f = 0; f < 8; ++f)
    if (grid_->GetTriSet()->IsElementSelected(f))
      selected.insert(f);
  EXPECT_EQ(selected, (std::set<int>{0, 1, 2}));
}

TEST_F(SurfacePointServicesTest, NumbersReplaceIndicesOfLiveElements)
{
  Vertices()->DeleteElement(0);
  grid_->GetTriSet()->DeleteElement(0);
  // Live elements are numbered in sequence from 0. With vertex 0 and face 0 gone, vertex 4 gets
  // number 3 and face 3 number 2. Records are translated against these numbers, so this call has
  // to come first.
  db_->NumberAllElements();
  ConstrainedPoint v = Vertex(4);
  db_->NumberSurfacePoint(&v);
  EXPECT_EQ(v.element, 3);
  ConstrainedPoint e = Edge(5, 4, 0.5f);
  // Both ends of an edge are translated, vertex 5 to 4 and vertex 4 to 3, while the position along
  // the edge is not a number to replace.
  db_->NumberSurfacePoint(&e);
  EXPECT_EQ(e.element, 4);
  EXPECT_EQ(e.edge.vertex, 3);
  ConstrainedPoint f = Face(3, 0.5f, 0.5f);
  db_->NumberSurfacePoint(&f);
  EXPECT_EQ(f.element, 2);
  EXPECT_EQ(f.face.u, 0.5f);
  ConstrainedPoint gone = Vertex(0);
  db_->NumberSurfacePoint(&gone);
  EXPECT_EQ(gone.element, 0) << "a deleted vertex has no number";
}

// --- Interpolation -------------------------------------------------------------------------------

TEST_F(SurfacePointServicesTest, InterpolationStaysOnTheSharedElement)
{
  // In the mesh's own space: a shifted mesh gives the same parameters.
  twXformf shift;
  shift.m[12] = 10.0f;
  grid_->SetTransform(0, shift.m);
  struct Case {
    const char* name;
    ConstrainedPoint a, b;
    float t;
    uint8_t kind;
    int element;
    twVec3f position;  // in the mesh's own space
  };
  // The parameter t runs from a to b. Two points on an edge stored in the same direction, or one
  // of them and an end vertex, stay on that edge; other pairs move to a face both touch. In the
  // first face case, Face(0, 1, 0) is vertex 0, so halfway to vertex 4 is (0.5, 0.5). An edge
  // given once as 4-0 and once as 0-4 is not matched as one edge and yields a face point.
  const Case cases[] = {
      {"two points on one edge", Edge(0, 4, 0.2f), Edge(0, 4, 0.8f), 0.5f, 2, 0, {0.5f, 0.5f, 0}},
      {"one edge, a quarter of the way", Edge(0, 4, 1.0f), Edge(0, 4, 0.0f), 0.25f, 2, 0, {0.25f, 0.25f, 0}},
      {"edge point and vertex", Edge(0, 4, 1.0f), Vertex(4), 0.5f, 2, 0, {0.5f, 0.5f, 0}},
      {"vertex and edge point", Vertex(0), Edge(0, 4, 0.0f), 0.75f, 2, 0, {0.75f, 0.75f, 0}},
      {"face point and vertex", Face(0, 1.0f, 0.0f), Vertex(4), 0.5f, 3, 0, {0.5f, 0.5f, 0}},
      {"vertex and face point", Vertex(5), Face(3, 1.0f, 0.0f), 0.5f, 3, 3, {1.5f, 0.5f, 0}},
      {"two edges of one face", Edge(0, 1, 0.5f), Edge(1, 4, 0.5f), 0.5f, 3, 0, {0.75f, 0.25f, 0}},
      {"one edge in both directions", Edge(4, 0, 1.0f), Edge(0, 4, 0.5f), 0.5f, 3, 0, {0.75f, 0.75f, 0}},
      // Face 2 = (1, 2, 5) has two edges on the hole: the hole is on the
      // same side of both, and still no face.
      {"two boundary edges of one face", Edge(2, 1, 0.5f), Edge(5, 2, 0.5f), 0.5f, 3, 2, {1.75f, 0.25f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConstrainedPoint r = db_->InterpolateSurfacePoints(c.a, c.b, c.t);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.meshId, 1);
    EXPECT_EQ(r.element, c.element);
    // Compared by position, which checks the parameters of the result without fixing how they are
    // spread over u, v and t.
    ExpectNear(Pick(r, false), c.position);
  }
}

TEST_F(SurfacePointServicesTest, InterpolationOfExplicitPointsAndOfPairsThatShareNothing)
{
  // A quarter of the way from the origin to (4, 8, -4) is (1, 2, -1). Explicit pairs are blended
  // by coordinates, so the result names no mesh.
  const ConstrainedPoint r = db_->InterpolateSurfacePoints(Explicit(0, 0, 0), Explicit(4, 8, -4), 0.25f);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.meshId, -1);
  EXPECT_EQ(PositionOf(r), twVec3f(1, 2, -1));

  Vertices()->DeleteElement(8);
  struct Case {
    const char* name;
    ConstrainedPoint a, b;
  };
  // Vertices 0 and 4 share an edge and two faces, and still a pair of vertices gives no result.
  // Edge 0-1 borders only face 0, edge 4-0 faces 0 and 1, and edge 6-7 only face 5, so the last
  // two pairs have nothing in common.
  const Case cases[] = {
      {"two vertices", Vertex(0), Vertex(4)},
      {"explicit and vertex", Explicit(0, 0, 0), Vertex(4)},
      {"edge and explicit", Edge(0, 4, 0.5f), Explicit(0, 0, 0)},
      {"edge on a deleted vertex", Edge(4, 8, 0.5f), Vertex(4)},
      {"edges without a face in common", Edge(0, 1, 0.5f), Edge(6, 7, 0.5f)},
      {"edges without a face in common, the first one interior", Edge(4, 0, 0.5f), Edge(6, 7, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db_->InterpolateSurfacePoints(c.a, c.b, 0.5f).kind, 255);
  }
}

// --- Texture coordinates -------------------------------------------------------------------------

TEST_F(SurfacePointServicesTest, VertexUVsOfLayerZero)
{
  // Every vertex gets its own coordinate, (0.1 v, 0.05 v + 0.5), so a value read from the wrong
  // vertex cannot pass.
  std::vector<twVec2f> uvs;
  for (int v = 0; v < 9; ++v)
    uvs.emplace_back(0.1f * v, 0.05f * v + 0.5f);
  SetVertexUVs(352, uvs);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    twVec2f uv;
  };
  const Case cases[] = {
      {"vertex", Vertex(7), uvs[7]},
      {"face at u = 1 is its first corner exactly", Face(3, 1.0f, 0.0f), uvs[1]},
      {"edge at t = 0 is its second vertex exactly", Edge(4, 5, 0.0f), uvs[5]},
      {"edge halfway", Edge(4, 5, 0.5f), (uvs[4] + uvs[5]) * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float uv[2] = {-9, -9};
    // Layer 5 has no coordinates here. With the first flag true, the answer still comes from
    // attribute 352, whatever layer is named.
    EXPECT_TRUE(db_->GetSurfacePointUV(&c.point, uv, true, false, 5));
    EXPECT_NEAR(uv[0], c.uv.x, 1e-6f);
    EXPECT_NEAR(uv[1], c.uv.y, 1e-6f);
  }
}

TEST_F(SurfacePointServicesTest, CornerUVsServeFacesAndEdgesButNoVertex)
{
  // Corner c of face f uses UV point 3f + c = (0.1 f + 0.01 c, 0.5).
  std::vector<twVec2f> uvs;
  std::vector<int> corners;
  for (int f = 0; f < 8; ++f)
    for (int c = 0; c < 3; ++c) {
      corners.push_back(3 * f + c);
      uvs.emplace_back(0.1f * f + 0.01f * c, 0.5f);
    }
  // Three things work together: the UV point set 60, the mesh's reference to it, and attribute 40
  // with the indices into it. Removing attribute 40 at the end is enough to leave the faces
  // without coordinates.
  UVSet(60, 352, uvs);
  grid_->SetExtraPointSetA(60);
  SetCorners(40, corners);

  float uv[2] = {-9, -9};
  const ConstrainedPoint face = Face(3, 1.0f, 0.0f);
  ASSERT_TRUE(db_->GetSurfacePointUV(&face, uv, true, false, 0));
  EXPECT_NEAR(uv[0], 0.30f, 1e-6f);
  // Edge 1 -> 4: faces 0 (1 -> 4) and 3 (4 -> 1); the second one's corners
  // count: vertex 1 is corner 0 of face 3 = (1, 5, 4), vertex 4 corner 2.
  const ConstrainedPoint edge = Edge(1, 4, 0.25f);
  ASSERT_TRUE(db_->GetSurfacePointUV(&edge, uv, true, false, 0));
  // Gives 0.315. Face 0 would have given 0.25 x 0.01 + 0.75 x 0.02 = 0.0175, so the value shows
  // which face was read.
  EXPECT_NEAR(uv[0], 0.32f + 0.25f * (0.30f - 0.32f), 1e-6f);
  // A vertex has one coordinate per face around it and no way to choose.
  const ConstrainedPoint vertex = Vertex(4);
  uv[0] = uv[1] = -9;
  EXPECT_FALSE(db_->GetSurfacePointUV(&vertex, uv, true, false, 0));
  // This form of the query overwrites the output with zero on failure, whereas the layer form
  // tested below leaves it alone.
  EXPECT_EQ(uv[0], 0.0f);
  EXPECT_EQ(uv[1], 0.0f);
  // Nothing to read at all.
  grid_->GetTriSet()->DeleteAttribute(40);
  uv[0] = -9;
  EXPECT_FALSE(db_->GetSurfacePointUV(&face, uv, true, false, 0));
  EXPECT_EQ(uv[0], 0.0f);
}

TEST_F(SurfacePointServicesTest, SecondUVLayersFollowTheFaceLayerMasks)
{
  std::vector<twVec2f> uvs;
  for (int v = 0; v < 9; ++v)
    uvs.emplace_back(0.1f * v, 0.25f);
  SetVertexUVs(474 + 2, uvs);
  // Layer 2 is bit 4.  A mask of all ones marks a face never sorted.
  twTriSet* faces = grid_->GetTriSet();
  faces->CreateAttribute(8);
  // Faces 0 and 3 belong to layer 2. Face 5 has only bits 0 and 1 set, and face 1 does not count
  // although all ones includes bit 2.
  const int64_t masks[8] = {0b100, -1, 0, 0b110, 0, 0b011, 0, 0};
  std::copy(std::begin(masks), std::end(masks), faces->GetAttributeArrayInt64(8));
  struct Case {
    const char* name;
    ConstrainedPoint point;
    bool checkMask;
    bool found;
    float u;
  };
  // Vertices and edges need a neighbouring face in the layer even when checkMask is false; for
  // face points the flag decides. Edge 4-0 borders face 0, which is in the layer, and gives 0.5 x
  // 0.4 = 0.2. Edge 3-4 borders faces 1 and 4, and neither counts.
  const Case cases[] = {
      {"vertex with a face of the layer", Vertex(0), false, true, 0.0f},
      {"vertex without one", Vertex(2), false, false, 0},
      {"edge with one face of the layer", Edge(4, 0, 0.5f), false, true, 0.2f},
      {"edge without one", Edge(3, 4, 0.5f), false, false, 0},
      {"face outside the layer, mask ignored", Face(1, 1.0f, 0.0f), false, true, 0.0f},
      {"face outside the layer, mask checked", Face(1, 1.0f, 0.0f), true, false, 0},
      {"face inside the layer", Face(0, 0.0f, 1.0f), true, true, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float uv[2] = {-9, -9};
    EXPECT_EQ(db_->GetSurfacePointUV(&c.point, uv, false, c.checkMask, 2), c.found);
    EXPECT_NEAR(uv[0], c.found ? c.u : -9.0f, 1e-6f);
  }
  const ConstrainedPoint vertex = Vertex(0);
  float uv[2];
  EXPECT_FALSE(db_->GetSurfacePointUV(&vertex, uv, false, false, 3)) << "layer 3 has no coordinates";
  EXPECT_FALSE(db_->GetSurfacePointUV(&vertex, uv, false, false, 61)) << "no such layer";
}

TEST_F(SurfacePointServicesTest, AFaceAcrossTheTextureSeamIsBlendedOnOneSide)
{
  // Face 3 = (1, 5, 4) straddles the wrap at u = 0 / 1 of layer 0.
  std::vector<twVec2f> uvs(9, twVec2f(0.5f, 0.5f));
  // Face 3 gets the u values 0.1, 0.9 and 0.15. They are close together across the wrap but 0.8
  // apart as plain numbers, so a plain blend would run through the whole texture.
  uvs[1] = {0.1f, 0.5f};
  uvs[5] = {0.9f, 0.5f};
  uvs[4] = {0.15f, 0.5f};
  SetVertexUVs(474, uvs);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    float u;
  };
  // The two low corners are raised by 1 and the high one stays: 0.1, 0.9 and 0.15 become 1.1, 0.9
  // and 1.15. Halfway between corners 0 and 1 is then 1.0, on the seam, and not 0.5.
  const Case wrapped[] = {
      {"corner 0", Face(3, 1.0f, 0.0f), 1.1f},
      {"corner 1 is above the centre", Face(3, 0.0f, 1.0f), 0.9f},
      {"corner 2", Face(3, 0.0f, 0.0f), 1.15f},
      {"between corners 0 and 1", Face(3, 0.5f, 0.5f), 1.0f},
  };
  float uv[2];
  // A layer value of 1 turns the wrap handling on for these coordinates; it is set back to 0 below
  // to show the unshifted corner.
  Vertices()->SetLayerValue(474, 1);
  for (const Case& c : wrapped) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db_->GetSurfacePointUV(&c.point, uv, false, false, 0));
    EXPECT_NEAR(uv[0], c.u, 1e-6f);
  }
  Vertices()->SetLayerValue(474, 0);
  ASSERT_TRUE(db_->GetSurfacePointUV(&wrapped[0].point, uv, false, false, 0));
  EXPECT_NEAR(uv[0], 0.1f, 1e-6f) << "without the wrap mode the corners stay";
}

TEST_F(SurfacePointServicesTest, TriangleUVsAcrossTheSeamAreMovedAWholePeriod)
{
  std::vector<twVec2f> uvs(9, twVec2f(0.5f, 0.5f));
  uvs[0] = {0.1f, 0.3f};
  uvs[1] = {0.9f, 0.4f};
  uvs[2] = {0.2f, 0.35f};
  SetVertexUVs(352, uvs);
  // Vertices 0, 1 and 2 lie in a row on the border and form no face: the query takes any three
  // surface points and handles each by itself.
  const ConstrainedPoint corners[3] = {Vertex(0), Vertex(1), Vertex(2)};
  float uv[6];
  ASSERT_TRUE(db_->GetTriangleUVs(corners, uv, true, false, 0));
  // The output holds u and v in turn. The u values spread by 0.9 - 0.1 = 0.8, so 0.1 and 0.2 move
  // up to 1.1 and 1.2; the v values spread by only 0.1 and stay.
  EXPECT_NEAR(uv[0], 1.1f, 1e-6f);
  EXPECT_NEAR(uv[2], 0.9f, 1e-6f);
  EXPECT_NEAR(uv[4], 1.2f, 1e-6f);
  EXPECT_NEAR(uv[1], 0.3f, 1e-6f) << "v spreads less than half the range";

  // One corner without a coordinate is enough to fail the whole triangle.
  Vertices()->DeleteElement(2);
  EXPECT_FALSE(db_->GetTriangleUVs(corners, uv, true, false, 0));
}

TEST_F(SurfacePointServicesTest, SecondCornerUVsNameOnePlaceOnlyOffTheSeam)
{
  // UV point v for every corner at vertex v, except that faces 6 and 7
  // give vertex 4 a coordinate of its own (a seam through vertex 4).
  std::vector<twVec2f> uvs;
  for (int v = 0; v < 9; ++v)
    uvs.emplace_back(0.1f * v, 0.2f);
  uvs.emplace_back(0.9f, 0.9f);
  std::vector<int> corners;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const int a = 3 * y + x;
      // Only cell (1, 1) has a = 4, so only faces 6 and 7 take UV point 9. The other faces reach
      // vertex 4 as a + 1, a + 3 or a + 4 and use UV point 4.
      const int seam = a == 4 ? 9 : a;
      corners.insert(corners.end(), {seam, a + 1, a + 4, seam, a + 4, a + 3});
    }
  UVSet(61, 474, uvs);
  grid_->SetExtraPointSetB(61);
  SetCorners(41, corners);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    bool found;
    float u;
  };
  // An element is refused as soon as one of its vertices has two coordinates. Face(0, 1, 0) lies
  // exactly on vertex 0, yet it fails because vertex 4 is a corner of the face, even with weight
  // zero.
  const Case cases[] = {
      {"vertex off the seam", Vertex(2), true, 0.2f},
      {"vertex on the seam", Vertex(4), false, 0},
      {"edge off the seam", Edge(1, 2, 0.5f), true, 0.15f},
      {"edge touching the seam", Edge(4, 5, 0.5f), false, 0},
      {"face off the seam", Face(2, 1.0f, 0.0f), true, 0.1f},
      {"face touching the seam", Face(0, 1.0f, 0.0f), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float uv[2] = {-9, -9};
    EXPECT_EQ(db_->GetSurfacePointUV2(&c.point, uv, 0), c.found);
    // On failure the output keeps its sentinel, so a caller must not read it without checking the
    // result.
    EXPECT_NEAR(uv[0], c.found ? c.u : -9.0f, 1e-6f);
  }
  const ConstrainedPoint vertex = Vertex(2);
  float uv[2];
  EXPECT_FALSE(db_->GetSurfacePointUV2(&vertex, uv, 1)) << "only layer 0";
}

// --- Colour --------------------------------------------------------------------------------------

TEST_F(SurfacePointServicesTest, VertexColoursAreBlendedAndTruncated)
{
  std::vector<Rgba> colours(9, Rgba{10, 20, 30, 40});
  colours[0] = {255, 0, 0, 255};
  colours[1] = {0, 255, 0, 255};
  colours[4] = {0, 0, 255, 101};
  SetColours(colours);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    int source;
    Rgba rgba;
  };
  // Channels are cut off, not rounded. Halfway between red and green gives 127.5, stored as 127;
  // edge weight 0.25 gives 63.75 and 191.25, stored as 63 and 191. Alpha is blended like the other
  // channels.
  const Case cases[] = {
      {"face, first source that answers", Face(0, 0.5f, 0.5f), 0, {127, 127, 0, 255}},
      {"face corner 2", Face(0, 0.0f, 0.0f), 6, {0, 0, 255, 101}},
      {"edge", Edge(0, 1, 0.25f), 6, {63, 191, 0, 255}},
      {"edge, first source that answers", Edge(0, 1, 0.25f), 0, {63, 191, 0, 255}},
      {"vertex", Vertex(7), 0, {10, 20, 30, 40}},
      // A malformed record: every channel blends to NaN, which reads as 0.
      {"face with NaN weights", Face(0, std::nanf(""), 0.5f), 6, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rgba rgba{1, 2, 3, 4};
    EXPECT_TRUE(db_->GetSurfacePointColor(&c.point, rgba.data(), c.source, 0));
    EXPECT_EQ(rgba, c.rgba);
  }
}

TEST_F(SurfacePointServicesTest, ColourSourcesThatDoNotApplyAnswerFalse)
{
  SetColours(std::vector<Rgba>(9, Rgba{10, 20, 30, 40}));
  struct Case {
    const char* name;
    ConstrainedPoint point;
    int source;
    Rgba after;
  };
  const Rgba untouched{1, 2, 3, 4};
  // A source that does not apply leaves the caller's colour alone. The two kinds without a surface
  // colour, explicit and cloud point, write opaque black and still answer false, so that black is
  // not a colour found.
  const Case cases[] = {
      {"all layers, none painted", Face(0, 0.3f, 0.3f), 1, untouched},
      {"all layers at a vertex", Vertex(4), 1, untouched},
      {"corner UVs at an edge", Edge(0, 4, 0.5f), 4, untouched},
      {"source 5", Face(0, 0.3f, 0.3f), 5, untouched},
      {"source 7", Vertex(4), 7, untouched},
      {"source 9", Vertex(4), 9, untouched},
      {"no material texture", Vertex(4), 3, untouched},
      {"deleted face", Face(2, 0.3f, 0.3f), 6, untouched},
      {"explicit point", Explicit(1, 1, 1), 6, {0, 0, 0, 255}},
      {"point-set point", Point(8, 1, 0), 0, {0, 0, 0, 255}},
  };
  // The records in the table hold only an index, so the face can be deleted after they are built;
  // the query finds it gone.
  grid_->GetTriSet()->DeleteElement(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rgba rgba = untouched;
    EXPECT_FALSE(db_->GetSurfacePointColor(&c.point, rgba.data(), c.source, 0));
    EXPECT_EQ(rgba, c.after);
  }
  Vertices()->DeleteAttribute(33);
  Rgba rgba = untouched;
  const ConstrainedPoint vertex = Vertex(4);
  EXPECT_FALSE(db_->GetSurfacePointColor(&vertex, rgba.data(), 6, 0)) << "no vertex colours";
}

// Images for the texture sources: 7 a 2 x 2 RGBA picture (red, green /
// blue, white), 8 one green RGB pixel.
class SurfacePointColourTest : public SurfacePointServicesTest {
protected:
  void SetUp() override
  {
    // Must run first, because the services below are built on db_, which the base class sets.
    SurfacePointServicesTest::SetUp();
    // A second services object on the same database, so that the image lookup can be replaced
    // while meshes and attributes stay the real ones.
    services_ = std::make_unique<ServicesWithImages>(*db_);
    services_->images = {{7, &quad_}, {8, &green_}};
  }

  // Paints layer k with the image: the coordinates and byte weights per
  // vertex.
  void PaintLayer(int k, int image, const std::vector<twVec2f>& uvs, const std::vector<unsigned char>& weights)
  {
    // A painted layer needs three parts under matching numbers: coordinates in 352 + k, weights in
    // 413 + k, and the image id stored with the coordinates. Both vectors must have one entry per
    // vertex.
    SetVertexUVs(352 + k, uvs);
    Vertices()->CreateAttribute(413 + k);
    std::copy(weights.begin(), weights.end(), Vertices()->GetAttributeArrayUChar(413 + k));
    Vertices()->SetLayerTextureId(352 + k, image);
  }

  // Starts from a colour that no case expects, so a test can see whether the query wrote anything,
  // and checks the return value on the way.
  Rgba Colour(const ConstrainedPoint& p, int source, int layer, bool expectFound = true)
  {
    Rgba rgba{1, 2, 3, 4};
    EXPECT_EQ(services_->GetSurfacePointColor(&p, rgba.data(), source, layer), expectFound);
    return rgba;
  }

  // Coordinates (0, 0), (1, 0), (0, 1) and (1, 1) read red, green, blue and white. Both images are
  // declared before services_ and so are destroyed after it, which keeps its pointers valid.
  FakeImage quad_{2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  FakeImage green_{1, 1, 3, {0, 255, 0}};
  std::unique_ptr<ServicesWithImages> services_;
};

TEST_F(SurfacePointColourTest, OneLayerShowsItsWeightAsAlpha)
{
  // Layer 2: red everywhere but at vertex 4, which samples white; weight 0
  // at vertex 0.
  std::vector<twVec2f> uvs(9, twVec2f(0, 0));
  uvs[4] = {1, 1};
  std::vector<unsigned char> weights(9, 200);
  weights[0] = 0;
  weights[4] = 100;
  PaintLayer(2, 7, uvs, weights);
  struct Case {
    const char* name;
    ConstrainedPoint point;
    Rgba rgba;
  };
  // The alpha is the blended weight, not the image's alpha. Face(3, 0.5, 0) takes half of vertex 1
  // and half of vertex 4, so 0.5 x 200 + 0.5 x 100 = 150; its coordinate (0.5, 0.5) still reads
  // the red pixel. With zero weight, vertices and faces return transparent black, but an edge
  // keeps the colour.
  const Case cases[] = {
      {"painted vertex", Vertex(1), {255, 0, 0, 200}},
      {"unpainted vertex is transparent black", Vertex(0), {0, 0, 0, 0}},
      {"unpainted face corner is transparent black", Face(0, 1.0f, 0.0f), {0, 0, 0, 0}},
      {"face corner 2", Face(0, 0.0f, 0.0f), {255, 255, 255, 100}},
      {"face between weights", Face(3, 0.5f, 0.0f), {255, 0, 0, 150}},
      {"unpainted edge end still shows the colour", Edge(1, 0, 0.0f), {255, 0, 0, 0}},
      {"edge", Edge(1, 2, 0.5f), {255, 0, 0, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Colour(c.point, 2, 2), c.rgba);
  }
  // A layer samples nearest (1), its edge form as a material does (0).
  EXPECT_EQ(quad_.modes, (std::set<int>{0, 1}));
  Colour(Vertex(1), 2, 3, false);  // layer 3 is not painted
  // The layer stays painted and keeps its image id; only the lookup now returns null, and the
  // query must answer false.
  services_->images.erase(7);
  Colour(Vertex(1), 2, 2, false);  // its image is gone
}

TEST_F(SurfacePointColourTest, AllLayersBlendByWeightAtFaces)
{
  PaintLayer(1, 8, std::vector<twVec2f>(9, twVec2f(0.5f, 0.5f)), std::vector<unsigned char>(9, 255));
  PaintLayer(2, 7, std::vector<twVec2f>(9, twVec2f(0, 0)), std::vector<unsigned char>(9, 200));
  // The factor is 1/255, so the weight is about 0.784 against 1 for the green layer. Dividing by
  // the sum of the weights gives red 200 / 1.784 = 112 and green 255 / 1.784 = 142, cut off, with
  // full alpha.
  const double w2 = 200 * 0.00392156862745098;
  const Rgba blended{static_cast<unsigned char>(255 * w2 / (1 + w2)), static_cast<unsigned char>(255 / (1 + w2)), 0,
                     255};
  EXPECT_EQ(Colour(Face(3, 0.2f, 0.3f), 1, 0), blended);
  EXPECT_EQ(Colour(Face(3, 0.2f, 0.3f), 0, 0), blended) << "the layers come first";
  // Layer 0 is the material's mapping and no painted layer.
  PaintLayer(0, 7, std::vector<twVec2f>(9, twVec2f(1, 1)), std::vector<unsigned char>(9, 255));
  // Layer 0 now samples white at full weight, so the unchanged result shows that it is left out of
  // the blend.
  EXPECT_EQ(Colour(Face(3, 0.2f, 0.3f), 1, 0), blended);
  // Only nearest sampling was asked for; a value of 0 here would mean that the material path had
  // been used.
  EXPECT_EQ(quad_.modes, std::set<int>{1});
  EXPECT_EQ(green_.modes, std::set<int>{1});
}

TEST_F(SurfacePointColourTest, MaterialTextureThroughVertexOrCornerUVs)
{
  // Gives the mesh image 7 as its material texture, which sources 3 and 4 read through vertex and
  // corner coordinates. Source 0 tries the sources in turn, so the later checks remove one at a
  // time.
  grid_->GetAppearance()->SetTextureId(0, 7);
  // Per-vertex UVs: vertex 4 samples white, the others red.
  std::vector<twVec2f> uvs(9, twVec2f(0, 0));
  uvs[4] = {1, 1};
  SetVertexUVs(352, uvs);
  SetColours(std::vector<Rgba>(9, Rgba{10, 20, 30, 40}));
  EXPECT_EQ(Colour(Vertex(4), 3, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(Colour(Vertex(4), 0, 0), (Rgba{255, 255, 255, 255})) << "before the vertex colour";
  // At t = 0 the point is on the second vertex, 0, whose coordinate (0, 0) reads red.
  EXPECT_EQ(Colour(Edge(4, 0, 0.0f), 3, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(Colour(Face(0, 0.0f, 0.0f), 0, 0), (Rgba{255, 255, 255, 255}));

  // Per-corner UVs: face 3's corners all sample green (u = 1, v = 0).
  std::vector<twVec2f> cornerUVs(24, twVec2f(0, 0));
  // Entries 9 to 11 are the three corners of face 3, since corner c of face f uses entry 3f + c.
  for (int c = 9; c < 12; ++c)
    cornerUVs[c] = {1, 0};
  std::vector<int> corners(24);
  for (int i = 0; i < 24; ++i)
    corners[i] = i;
  UVSet(60, 352, cornerUVs);
  grid_->SetExtraPointSetA(60);
  SetCorners(40, corners);
  EXPECT_EQ(Colour(Face(3, 0.2f, 0.3f), 4, 0), (Rgba{0, 255, 0, 255}));
  // Removes the coordinates of the grid's own vertices only. UV set 60 is another point set with
  // its own attribute 352, so the corner coordinates remain readable.
  Vertices()->DeleteAttribute(352);
  EXPECT_EQ(Colour(Face(3, 0.2f, 0.3f), 0, 0), (Rgba{0, 255, 0, 255})) << "corner UVs when no vertex UVs";
  EXPECT_EQ(Colour(Vertex(4), 0, 0), (Rgba{10, 20, 30, 40})) << "a vertex falls back to its colour";
  // Material textures sample bilinearly.
  EXPECT_EQ(quad_.modes, std::set<int>{0});
}

}  // namespace
