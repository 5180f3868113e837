// The texture coordinates of the sdk's plane, sphere and cylinder, in both
// precisions: the seam and pole conventions, the rotation, the Near
// variants that carry coordinates across the seam, and the degenerate
// inputs that must still give finite coordinates.
#include "twCylinder3d.h"
#include "twCylinder3f.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twSphere3d.h"
#include "twSphere3f.h"
#include "twTriangle2f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ProjectionGeometryTestDetail {

// Checks texture coordinates against values worked out by hand, from a table for the sphere and
// point by point for the cylinder and plane. In the double sphere and cylinder cases s counts
// turns from +v towards -u, and t climbs from 0 at the -normal end to 1 at the +normal end. Each
// test builds its own shapes, so no state passes between them and their order is free. Double
// results are mostly held to 1e-12 and float ones to 1e-6.
struct SphereRow {
  const char* name;
  twVec3d p;
  double rotationDegrees;
  double s, t;
};

}  // namespace ProjectionGeometryTestDetail

using namespace ProjectionGeometryTestDetail;

TEST(ProjectionGeometryTest, SphericalCoordinatesInBothPrecisions)
{
  const twSphere3d sphere({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0);
  const twSphere3f sphereF({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0f);
  // Points lie at distance 1 inside a sphere of radius 2, so the expected values depend on
  // direction alone. Rotation is subtracted from s: +v turned by 90 degrees goes 0 - 0.25 and
  // wraps to 0.75. At the poles and centre, where no angle exists, s is 0.
  const SphereRow rows[] = {
      {"+u axis", {1, 0, 0}, 0, 0.75, 0.5},
      {"+v axis wraps to 0", {0, 1, 0}, 0, 0.0, 0.5},
      {"-v axis", {0, -1, 0}, 0, 0.5, 0.5},
      {"+u turned 90 degrees", {1, 0, 0}, 90, 0.5, 0.5},
      {"+v turned 90 degrees", {0, 1, 0}, 90, 0.75, 0.5},
      {"+normal pole", {0, 0, 1}, 0, 0.0, 1.0},
      {"-normal pole", {0, 0, -1}, 0, 0.0, 0.0},
      {"centre", {0, 0, 0}, 0, 0.0, 0.5},
  };
  for (const SphereRow& row : rows) {
    SCOPED_TRACE(row.name);
    const double rotation = row.rotationDegrees * 0.017453292519943295;
    const twVec2d st = sphere.GetSphericalTexCoords(row.p, rotation);
    // The difference is plain, not modulo 1, so a seam point returned as just under 1 instead of 0
    // fails.
    EXPECT_NEAR(st.x, row.s, 1e-12);
    EXPECT_NEAR(st.y, row.t, 1e-12);
    const twVec2f stf = sphereF.GetSphericalTexCoords(twVec3f(row.p), float(rotation));
    EXPECT_NEAR(stf.x, row.s, 1e-6);
    EXPECT_NEAR(stf.y, row.t, 1e-6);
  }
}

TEST(ProjectionGeometryTest, CylindricalCoordinatesAndContainment)
{
  // The height is passed as -3 yet must yield the ordered range -3 to 3.
  const twCylinder3f cylinder({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0f, 1.0f, -3.0f);
  EXPECT_EQ(cylinder.wmax, 3.0f);
  EXPECT_EQ(cylinder.wmin, -3.0f);
  EXPECT_NEAR(cylinder.GetCylindricalTexCoords({2, 0, 0}, 0).x, 0.75f, 1e-6);
  EXPECT_NEAR(cylinder.GetCylindricalTexCoords({2, 0, 0}, 0).y, 0.5f, 1e-6);
  // The top end must stay at 1 rather than wrap to 0.
  EXPECT_NEAR(cylinder.GetCylindricalTexCoords({0, 1, 3}, 0).y, 1.0f, 1e-6);
  EXPECT_NEAR(cylinder.GetCylindricalTexCoords({0, 1, -3}, 0).y, 0.0f, 1e-6);
  // Beyond the ends the height wraps by whole steps: 1.5 -> 0.5, -0.25 -> 0.75.
  EXPECT_NEAR(cylinder.GetCylindricalTexCoords({0, 1, 6}, 0).y, 0.5f, 1e-6);
  EXPECT_NEAR(cylinder.GetCylindricalTexCoords({0, 1, -4.5f}, 0).y, 0.75f, 1e-6);

  // The radii are 2 along u and 1 along v, so 1.9 on u is inside while 1.1 on v is outside.
  EXPECT_TRUE(cylinder.Contains({1.9f, 0, 2.9f}));
  EXPECT_FALSE(cylinder.Contains({0, 1.1f, 0}));
  EXPECT_FALSE(cylinder.Contains({0, 0, 3.1f}));

  // Converts through the plane base class; the 0.75 below, (1.5 + 3) / 6, needs the height range
  // to survive that trip.
  const twCylinder3d twin{twPlane3d(static_cast<const twPlane3f&>(cylinder))};
  const twVec2d st = twin.GetCylindricalTexCoords({0, 1, 1.5}, 0.0);
  EXPECT_NEAR(st.x, 0.0, 1e-12);
  EXPECT_NEAR(st.y, 0.75, 1e-12);
}

TEST(ProjectionGeometryTest, NearCarriesCoordinatesAcrossTheSeam)
{
  const twSphere3d sphere({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0);
  // A point just past the seam has s near 0; near a reference at 0.95 it
  // reads 1.05.
  const double a = 0.05 * 2.0 * 3.141592653589793;
  const twVec3d p(-std::sin(a), std::cos(a), 0.0);
  EXPECT_NEAR(sphere.GetSphericalTexCoords(p, 0.0).x, 0.05, 1e-12);
  // Plain s is 0.05, 0.9 away from the reference; adding one turn brings it within 0.1.
  const twVec2d near = sphere.GetSphericalTexCoordsNear(p, {0.95, 0.5});
  EXPECT_NEAR(near.x, 1.05, 1e-12);
  EXPECT_NEAR(near.y, 0.5, 1e-12);
  EXPECT_NEAR(sphere.GetSphericalTexCoordsNear(p, {0.2, 0.5}).x, 0.05, 1e-12) << "no turn when close";

  const twCylinder3d cylinder({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 1);
  EXPECT_NEAR(cylinder.GetCylindricalTexCoordsNear(p, {0.95, 0.5}).x, 1.05, 1e-12);
  // Height wraps the same way: (0.9 + 1) / 2 = 0.95, and one step down gives -0.05, close to -0.1.
  EXPECT_NEAR(cylinder.GetCylindricalTexCoordsNear({0, 1, 0.9}, {0.0, -0.1}).y, -0.05, 1e-12);
}

TEST(ProjectionGeometryTest, DegenerateInputsGiveFiniteCoordinatesAtOnce)
{
  twCylinder3d flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0);
  EXPECT_EQ(flat.GetCylindricalTexCoords({1, 0, 0}, 0).y, 0.5) << "no height: middle row";

  twPlane3d line;
  // Equal bounds leave a zero-width range to divide by, so the expected coordinate is the middle,
  // 0.5.
  line.umin = line.umax = 2.0;
  const twVec2d st = line.GetTexCoords({5, 0, 0});
  EXPECT_EQ(st.x, 0.5);
  EXPECT_NEAR(st.y, 0.5, 1e-12);
  twPlane3f lineF;
  lineF.vmin = lineF.vmax = 0.0f;
  EXPECT_EQ(lineF.GetTexCoords({0, 7, 0}).y, 0.5f);

  // Far-away points wrap without walking: the answers are immediate and
  // inside the unit range.
  const twCylinder3d cylinder({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 1);
  for (const double z : {1e30, -1e30, 1e300}) {
    const twVec2d far = cylinder.GetCylindricalTexCoords({1, 0, z}, 1e20);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y)) << z;
    EXPECT_GE(far.y, 0.0);
    EXPECT_LE(far.y, 1.0);
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Only finiteness is required here, since an infinite point has no meaningful position to
  // compare.
  const twVec2d bad = cylinder.GetCylindricalTexCoords({inf, 0, inf}, 0);
  EXPECT_TRUE(std::isfinite(bad.x) && std::isfinite(bad.y));
}

TEST(ProjectionGeometryTest, TrianglePerimeter)
{
  // A right triangle with sides 3, 4 and 5.
  EXPECT_FLOAT_EQ(twTriangle2f({0, 0}, {3, 0}, {3, 4}).GetPerimeter(), 12.0f);
  EXPECT_FLOAT_EQ(twTriangle2f({1, 1}, {1, 1}, {1, 1}).GetPerimeter(), 0.0f);
}
