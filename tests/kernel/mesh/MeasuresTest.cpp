// Mesh measures: signed volume, surface area, face triangles and the
// point-in-face test, dihedral angles, scaling about a centre and the mean
// edge length that a mesh reports as its alignment tolerance.

#include "MeshFixture.h"
#include "twMeshMeasures.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class MeasuresTest : public ::testing::Test {
protected:
  MeshKernel kernel;
};

// Scales about the origin first and adds the offset afterwards, so the offset itself is not
// scaled. The face triples stay as they are, and with a positive scale so does the winding.
MeshShape Transformed(MeshShape shape, float scale, twVec3f offset)
{
  for (twVec3f& p : shape.points)
    p = p * scale + offset;
  return shape;
}

// Swapping the last two corners turns each triangle's winding round and keeps its first corner:
// {0, 2, 1} becomes {0, 1, 2}. The shape is a copy, so the caller's faces keep their order.
MeshShape Reversed(MeshShape shape)
{
  for (auto& f : shape.faces)
    std::swap(f[1], f[2]);
  return shape;
}

TEST_F(MeasuresTest, VolumeIsSignedAndAreaIsNot)
{
  struct Case {
    const char* name;
    MeshShape shape;
    double volume;
    double area;
  };
  // The open box's 2/3 follows from summing signed tetrahedra between the origin and each face.
  // The sides x = 0, y = 0 and z = 0 pass through the origin and add nothing, while x = 1, y = 1
  // and z = 1 add 1/3 each. Without z = 1 two thirds remain, and the area falls from 6 to 5.
  const Case cases[] = {
      {"unit cube", MeshShapes::Cube(), 1.0, 6.0},
      {"inside out", Reversed(MeshShapes::Cube()), -1.0, 6.0},
      {"scaled by 2 and moved", Transformed(MeshShapes::Cube(), 2.0f, {5, -3, 2}), 8.0, 24.0},
      {"open box: the formula as it stands", MeshShapes::OpenBox(), 2.0 / 3.0, 5.0},
      {"flat grid", MeshShapes::Grid(3), 0.0, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = kernel.Make(c.shape);
    EXPECT_NEAR(mesh->GetVolume(), c.volume, 1e-5);
    EXPECT_NEAR(mesh->GetSurfaceArea(), c.area, 1e-5);
  }
}

TEST_F(MeasuresTest, DeletedFacesAreNotMeasured)
{
  auto mesh = kernel.Make(MeshShapes::Cube());
  // A side of the cube is two triangles of area 0.5, so losing one leaves 6 - 0.5 = 5.5.
  mesh->FaceSet()->DeleteElement(0);
  EXPECT_NEAR(mesh->GetSurfaceArea(), 5.5, 1e-6);

  // The corners start at a value no cube vertex has, so a failing call that wrote to the triangle
  // would show.
  twTriangle3f t(twVec3f(7, 7, 7), twVec3f(7, 7, 7), twVec3f(7, 7, 7));
  EXPECT_FALSE(mesh->GetFaceTriangle(0, t, twTriMeshImpl::kPositions));
  EXPECT_EQ(t.p0, twVec3f(7, 7, 7)) << "left unchanged";
  EXPECT_FALSE(mesh->GetFaceTriangle(-3, t, twTriMeshImpl::kPositions));
  EXPECT_FALSE(mesh->GetFaceTriangle(12, t, twTriMeshImpl::kPositions));

  ASSERT_TRUE(mesh->GetFaceTriangle(1, t, twTriMeshImpl::kPositions));  // {1, 2, 3}
  EXPECT_EQ(t.p0, twVec3f(1, 0, 0));
  EXPECT_EQ(t.p1, twVec3f(0, 1, 0));
  EXPECT_EQ(t.p2, twVec3f(1, 1, 0));
  EXPECT_FALSE(mesh->GetFaceTriangle(1, t, 200)) << "no such position attribute";
}

TEST_F(MeasuresTest, PointInFace)
{
  MeshShape shapes;
  // Face 1 has corners (1, 0, 0), (2, 0, 0) and (2, 1e-9, 0), an area of about 5e-10. The point
  // asked about is one of its own corners and still counts as not inside.
  shapes.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1e-9f, 0}};
  shapes.faces = {{0, 1, 2}, {1, 3, 4}};
  auto mesh = kernel.Make(shapes, MeshKernel::kNoTopology);
  struct Case {
    const char* name;
    int face;
    twVec3f p;
    bool inside;
  };
  // The slanted edge of face 0 is x + y = 1: (0.5, 0.5) sums to 1 and lies on it, (0.75, 0.75)
  // sums to 1.5 and lies beyond.
  const Case cases[] = {
      {"inside", 0, {0.25f, 0.25f, 0}, true},
      {"above the inside: projected", 0, {0.25f, 0.25f, 3}, true},
      {"on an edge", 0, {0.5f, 0.5f, 0}, true},
      {"outside", 0, {0.75f, 0.75f, 0}, false},
      {"on a sliver with a 1e-9 edge", 1, {2, 0, 0}, false},
      {"no such face", 5, {0.25f, 0.25f, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mesh->IsPointInFace(c.face, c.p, twTriMeshImpl::kPositions), c.inside) << c.name;

  mesh->FaceSet()->DeleteElement(0);
  EXPECT_TRUE(mesh->IsPointInFace(0, {0.25f, 0.25f, 0}, twTriMeshImpl::kPositions)) << "the use flag is not asked";
}

TEST_F(MeasuresTest, DihedralAngleIsTheAngleBetweenFaceNormals)
{
  auto cube = kernel.Make(MeshShapes::Cube());
  // Edge 0-1 joins the sides z = 0 and y = 0, whose normals are perpendicular.
  EXPECT_NEAR(cube->GetDihedralAngle(0, 1), std::numbers::pi / 2, 1e-6) << "a cube edge";
  EXPECT_NEAR(cube->GetDihedralAngle(1, 0), std::numbers::pi / 2, 1e-6);
  EXPECT_EQ(cube->GetDihedralAngle(1, 2), 0.0) << "the diagonal of a side";
  EXPECT_EQ(cube->GetDihedralAngle(0, 7), 0.0) << "no such edge";

  auto box = kernel.Make(MeshShapes::OpenBox());
  EXPECT_EQ(box->GetDihedralAngle(4, 5), 0.0) << "a border edge";

  // Two triangles back to back: every edge is a knife edge.
  MeshShape pillow;
  pillow.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The second triple is the first one reversed, so the two normals point in opposite directions
  // and the angle is pi.
  pillow.faces = {{0, 1, 2}, {0, 2, 1}};
  auto knife = kernel.Make(pillow);
  EXPECT_NEAR(knife->GetDihedralAngle(0, 1), std::numbers::pi, 1e-12);
}

TEST_F(MeasuresTest, ScaleVerticesAboutACentre)
{
  const twVec3f centre(1, 2, 3);
  struct Case {
    const char* name;
    double factor;
  };
  for (const Case& c : {Case{"identity", 1.0}, Case{"collapse", 0.0}, Case{"double", 2.0}, Case{"mirror", -0.5}}) {
    SCOPED_TRACE(c.name);
    MeshShape shape = MeshShapes::Cube();
    shape.points.push_back({9, 9, 9});  // a vertex no longer in use
    auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
    twPointSet* vertices = mesh->VertexSet();
    vertices->DeleteElement(8);
    // Read after the deletion, so the check below covers just what ScaleVertices does to the
    // position.
    const twVec3f deleted = *vertices->GetPoint(8);
    mesh->ScaleVertices(c.factor, centre);
    const auto f = static_cast<float>(c.factor);
    for (int v = 0; v < 8; ++v) {
      const twVec3f p = shape.points[v];
      // The comparison is exact, so the expectation is worked out in float too. For the mirror
      // case vertex 0 goes from (0, 0, 0) to (1.5, 3, 4.5); for the collapse all eight land on the
      // centre.
      const twVec3f expected(centre.x + f * (p.x - centre.x), centre.y + f * (p.y - centre.y),
                             centre.z + f * (p.z - centre.z));
      EXPECT_EQ(*vertices->GetPoint(v), expected) << "vertex " << v;
    }
    EXPECT_EQ(*vertices->GetPoint(8), deleted) << "a deleted vertex stays where it was";
  }
}

TEST_F(MeasuresTest, MeanEdgeLengthCountsEachEdgeFromItsHigherEnd)
{
  // Of the triangle (0, 1, 2) only the edge 2 -> 0 runs from the higher
  // index down: the hypotenuse 1 -> 2 is not met.
  auto triangle = kernel.Make(MeshShapes::Triangle());
  EXPECT_NEAR(triangle->Measures().MeanEdgeLength(), 1.0, 1e-7);
  triangle->SetTolerance(-1.0f);
  EXPECT_NEAR(triangle->GetTolerance(), 1.0f, 1e-7f) << "a mesh without tolerance reports the mean";

  // Every cube edge is interior and met once: twelve unit edges, six
  // diagonals.
  auto cube = kernel.Make(MeshShapes::Cube());
  EXPECT_NEAR(cube->Measures().MeanEdgeLength(), (12.0 + 6.0 * std::sqrt(2.0)) / 18.0, 1e-6);

  MeshShape none;
  auto empty = kernel.Make(none, MeshKernel::kNoTopology);
  // With no edges there is nothing to divide by, and the mean must be 0 and not a NaN.
  EXPECT_EQ(empty->Measures().MeanEdgeLength(), 0.0);
}

}  // namespace
