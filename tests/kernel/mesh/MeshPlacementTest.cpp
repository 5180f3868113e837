// A mesh's placement as the plane cut and the picks use it: a plane or ray
// of the scene carried into the stored coordinates must measure stored
// positions as the scene measures the placed ones, and normals found on
// the stored surface must come out normal to the placed one, also under a
// placement that scales unevenly and shears.  Placements that cannot be
// carried (none, projective, singular) hand everything back untouched.

#include "MeshFixture.h"
#include "twMeshPlacement.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mesh_placement_test {

twXformf Turned()
{
  const double a = 0.7, b = -0.4;
  twXformf turn, tip;
  turn(0, 0) = float(std::cos(a)), turn(0, 2) = float(std::sin(a));
  turn(2, 0) = float(-std::sin(a)), turn(2, 2) = float(std::cos(a));
  tip(1, 1) = float(std::cos(b)), tip(1, 2) = float(-std::sin(b));
  tip(2, 1) = float(std::sin(b)), tip(2, 2) = float(std::cos(b));
  twXformf m = turn * tip;
  m(0, 3) = 1.5f, m(1, 3) = -2.0f, m(2, 3) = 0.25f;
  return m;
}

twXformf ScaledAndSheared()
{
  twXformf m = Turned();
  twXformf s;
  s(0, 0) = 2.0f, s(1, 1) = 0.5f, s(2, 2) = 1.25f, s(0, 1) = 0.3f;
  return m * s;
}

struct Case {
  const char* name;
  twXformf placement;
  bool carried;
};

std::vector<Case> Cases()
{
  twXformf projective;
  projective(3, 0) = 0.01f;
  twXformf singular = Turned();
  singular(0, 1) = singular(1, 1) = singular(2, 1) = 0.0f;
  return {{"turned and moved", Turned(), true},
          {"scaled unevenly and sheared", ScaledAndSheared(), true},
          {"none", twXformf(), false},
          {"projective", projective, false},
          {"singular", singular, false}};
}

TEST(MeshPlacement, SceneGeometryMeasuresStoredPositionsAsPlacedOnes)
{
  MeshKernel kernel;
  const std::vector<twVec3f> stored = {{0, 0, 0}, {1, 2, 3}, {-2.5f, 0.5f, 1}, {0.3f, -1, -2}};
  twPlane3f plane(twVec3f(0.5f, 1, -1), twVec3f(0.2f, 0.9f, -0.4f).Normalized());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto mesh = kernel.Make(MeshShapes::Triangle());
    mesh->SetTransform(0, c.placement.m);
    const twMeshPlacement placement(mesh.get());
    ASSERT_EQ(placement.IsSet(), c.carried);
    if (!c.carried) {
      // Untouched, so an unplaced mesh takes its old path bit for bit.
      EXPECT_TRUE(placement.Stored(plane) == plane);
      const twLine3d ray(twVec3d(1, 2, 3), twVec3d(0, 1, 0));
      EXPECT_EQ(placement.Stored(ray).origin, ray.origin);
      EXPECT_EQ(placement.Stored(ray).direction, ray.direction);
      for (const twVec3f& p : stored)
        EXPECT_EQ(placement.Placed(p), p);
      EXPECT_EQ(placement.PlacedNormal(twVec3d(0, 0.6, 0.8)), twVec3d(0, 0.6, 0.8));
      continue;
    }

    const twPlane3f local = placement.Stored(plane);
    for (const twVec3f& p : stored) {
      const twVec3f placed = placement.Placed(p);
      EXPECT_EQ(placed, c.placement.TransformAffinePoint(p)) << "placed as drawn";
      EXPECT_NEAR(local.SignedDistance(p), plane.SignedDistance(placed), 1e-4);
      const twVec2f a = local.GetPlaneCoords(p), b = plane.GetPlaneCoords(placed);
      EXPECT_NEAR(a.x, b.x, 1e-4);
      EXPECT_NEAR(a.y, b.y, 1e-4);
    }

    // A ray of the scene through a placed point holds the stored point, in
    // the same order along it.
    const twVec3d target(stored[1]);
    const twVec3d seen = placement.Placed(target);
    const twVec3d towards = twVec3d(-0.3, 0.2, -1.0).Normalized();
    const twLine3d ray = twLine3d::FromPointAndDirection(seen - towards * 5.0, towards);
    const twLine3d carried = placement.Stored(ray);
    EXPECT_NEAR(carried.direction.Length(), 1.0, 1e-12);
    EXPECT_NEAR((carried.FootOf(target) - target).Length(), 0.0, 1e-5);
    EXPECT_GT((target - carried.origin).Dot(carried.direction), 0.0);
    EXPECT_NEAR((placement.Placed(carried.origin) - ray.origin).Length(), 0.0, 1e-5);

    // A stored face's normal comes out normal to the placed face, facing
    // the same way.
    const twVec3d p0(stored[0]), p1(stored[1]), p2(stored[2]);
    const twVec3d n = (p1 - p0).Cross(p2 - p0).Normalized();
    const twVec3d q0 = placement.Placed(p0), q1 = placement.Placed(p1), q2 = placement.Placed(p2);
    const twVec3d out = placement.PlacedNormal(n);
    EXPECT_NEAR(out.Length(), 1.0, 1e-12);
    EXPECT_NEAR(out.Dot((q1 - q0).Normalized()), 0.0, 1e-6);
    EXPECT_NEAR(out.Dot((q2 - q0).Normalized()), 0.0, 1e-6);
    EXPECT_GT(out.Dot((q1 - q0).Cross(q2 - q0)), 0.0);
  }
}

}  // namespace mesh_placement_test
