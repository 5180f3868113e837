/*
 * Exercises plane, cylinder, sphere and circle primitives, then float plane helpers and free line
 * and angle functions, against results worked out by hand. Cylinder and sphere are also viewed
 * through their plane base, because frame and extents live there while evaluation and containment
 * read those same extents as radii, heights or angles. Table-driven cases name their row with
 * SCOPED_TRACE, so a failure inside a loop can be placed. Outputs passed by reference are often
 * preset to sentinel values, which shows whether a call that reports no hit wrote to them. Exact
 * comparison is used for copied, defaulted or exactly zero results, and a tolerance where rounding
 * enters.
 */
#include "GeomTestSupport.h"

#include "twCircle3d.h"
#include "twCylinder3d.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twSphere3d.h"
#include "twToolGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// ---------------------------------------------------------------- planes

TEST(Plane3d, PointAndNormalGiveAUnitRightHandedFrame)
{
  // The normals have lengths other than 1 in several rows, so the constructor has to normalise
  // them; the origin is taken over exactly.
  struct Row {
    const char* name;
    twVec3d point, normal;
  } rows[] = {
      {"z axis, scaled", {1, 2, 3}, {0, 0, 2}},
      {"negative y", {0, 0, 0}, {0, -3, 0}},
      {"x axis", {-4, 0, 1}, {1, 0, 0}},
      {"diagonal", {5, 5, 5}, {1, 1, 1}},
      {"skew", {0.5, -2, 9}, {-0.2, 0.9, 0.1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twPlane3d plane(row.point, row.normal);
    EXPECT_EQ(plane.origin, row.point);
    ExpectNear(plane.normal, row.normal.Normalized(), 1e-15);
    // Compared exactly against the normal stored in the plane, not the row's raw one: the u axis
    // must come from the already normalised vector, or the last bits could differ.
    EXPECT_EQ(plane.uAxis, plane.normal.Perpendicular());
    EXPECT_NEAR(plane.uAxis.Length(), 1, 1e-15);
    EXPECT_NEAR(plane.vAxis.Length(), 1, 1e-15);
    EXPECT_NEAR(plane.uAxis.Dot(plane.normal), 0, 1e-15);
    // The order matters: u x v gives +normal, while a left-handed frame would give -normal and
    // still pass the length and right-angle checks above.
    ExpectNear(plane.uAxis.Cross(plane.vAxis), plane.normal, 1e-15);
    // A plane made from a point and a normal gets the default extents of -1 to 1 in all three
    // directions, with the symmetry flags set.
    EXPECT_EQ(plane.umin, -1);
    EXPECT_EQ(plane.umax, 1);
    EXPECT_EQ(plane.vmin, -1);
    EXPECT_EQ(plane.vmax, 1);
    EXPECT_EQ(plane.wmin, -1);
    EXPECT_EQ(plane.wmax, 1);
    EXPECT_TRUE(plane.symmetricU && plane.symmetricV && plane.symmetricW);
  }
}

TEST(Plane3d, SetAxesNormalisesButDoesNotOrthogonalise)
{
  twPlane3d plane({1, 2, 3}, {0, 1, 0});
  // Changed from its default of 1 so that the last check can tell whether SetAxes resets the
  // extents.
  plane.umax = 7;
  plane.SetAxes({2, 0, 0}, {1, 1, 0});
  EXPECT_EQ(plane.uAxis, twVec3d(1, 0, 0));
  // (1, 1, 0) is only scaled to unit length, so v stays at 45 degrees to u instead of being turned
  // to (0, 1, 0).
  ExpectNear(plane.vAxis, {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15);
  // With axes 45 degrees apart, u x v has length sin 45 = 0.707, so the normal needs its own
  // normalisation to reach (0, 0, 1). It also replaces the (0, 1, 0) given to the constructor.
  ExpectNear(plane.normal, {0, 0, 1}, 1e-15);
  EXPECT_EQ(plane.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(plane.umax, 7);
}

TEST(Plane3d, ToPlane3fNarrowsEveryMember)
{
  twPlane3d plane;
  // Values such as 0.1 have no exact binary form, so narrowing really rounds. Each extent differs
  // from the others, which exposes a member copied into the wrong place.
  plane.origin = {0.1, 1e10, -3.3};
  plane.normal = {0.6, 0, 0.8};
  plane.uAxis = {0.8, 0, -0.6};
  plane.vAxis = {0, 1, 0};
  plane.umin = -0.7, plane.umax = 1.1, plane.vmin = -2.2, plane.vmax = 3.3, plane.wmin = -4.4, plane.wmax = 5.5;
  // Two flags are switched off against their default of true, and v differs from its neighbours,
  // so neither a forgotten nor a swapped flag goes unnoticed.
  plane.symmetricU = false, plane.symmetricV = true, plane.symmetricW = false;

  const twPlane3f f = plane.ToPlane3f();
  EXPECT_EQ(f.origin, twVec3f(plane.origin));
  EXPECT_EQ(f.normal, twVec3f(plane.normal));
  EXPECT_EQ(f.uAxis, twVec3f(plane.uAxis));
  EXPECT_EQ(f.vAxis, twVec3f(plane.vAxis));
  EXPECT_EQ(f.umin, -0.7f);
  EXPECT_EQ(f.umax, 1.1f);
  EXPECT_EQ(f.vmin, -2.2f);
  EXPECT_EQ(f.vmax, 3.3f);
  EXPECT_EQ(f.wmin, -4.4f);
  EXPECT_EQ(f.wmax, 5.5f);
  EXPECT_FALSE(f.symmetricU);
  EXPECT_TRUE(f.symmetricV);
  EXPECT_FALSE(f.symmetricW);
}

TEST(Plane3d, DistancesAreMeasuredAlongTheNormal)
{
  // The normal is passed with length 2 but distances come out in world units: z = 10 lies 10 - 3 =
  // 7 above the plane, not 14. Points below the plane are negative.
  const twPlane3d plane({1, 2, 3}, {0, 0, 2});
  EXPECT_DOUBLE_EQ(plane.SignedDistance({5, -5, 10}), 7);
  EXPECT_DOUBLE_EQ(plane.SignedDistance({0, 0, 1}), -2);
  EXPECT_DOUBLE_EQ(plane.SignedDistance({9, 9, 3}), 0);

  // The unit normal is (1, 1, 0) / sqrt(2). From the origin (1, 1, 1), the point (2, 2, 7) is
  // offset by (1, 1, 6), giving 2 / sqrt(2) = sqrt(2); (0, 0, -7) gives the same with a minus
  // sign, which AbsDistance drops.
  const twPlane3f tilted({1, 1, 1}, {1, 1, 0});
  const float half_diagonal = std::sqrt(2.0f);
  EXPECT_NEAR(tilted.AbsDistance({2, 2, 7}), half_diagonal, 1e-6f);
  EXPECT_NEAR(tilted.AbsDistance({0, 0, -7}), half_diagonal, 1e-6f);
  EXPECT_NEAR(tilted.AbsDistance({2, 0, 5}), 0, 1e-6f);
}

TEST(Plane3d, HandleParamsFollowTheExtentRectangle)
{
  twPlane3d plane;
  // Lopsided extents separate "zero" from "middle": handle 4 is (-2, 0), although the middle of
  // -4..5 would be 0.5. Handles 0 to 3 are the corners, 4 to 7 put one parameter at an extent and
  // the other at 0, and the out-of-range numbers 8 and -1 fall back to (0, 0).
  plane.umin = -2, plane.umax = 3, plane.vmin = -4, plane.vmax = 5;
  struct Row {
    int handle;
    double u, v;
  } rows[] = {
      {0, -2, -4}, {1, -2, 5}, {2, 3, -4}, {3, 3, 5}, {4, -2, 0},
      {5, 3, 0},   {6, 0, -4}, {7, 0, 5},  {8, 0, 0}, {-1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.handle);
    const twVec2d params = plane.GetHandleParams(row.handle);
    EXPECT_EQ(params.x, row.u);
    EXPECT_EQ(params.y, row.v);
  }
}

TEST(Plane3d, HandlePointsLieOnThePlane)
{
  EXPECT_EQ(twPlane3d().GetHandlePoint(3), twVec3d(1, 1, 0));

  twPlane3d plane({10, 20, 30}, {0, 0, 1});
  plane.SetAxes({0, 1, 0}, {-1, 0, 0});  // turned a quarter about z
  plane.umin = -2, plane.umax = 3, plane.vmin = -4, plane.vmax = 5;
  // Handle 0 has the parameters (-2, -4). With u = +y and v = -x that is 10 + 4 in x and 20 - 2 in
  // y.
  ExpectNear(plane.GetHandlePoint(0), {10 + 4, 20 - 2, 30}, 1e-12);
  ExpectNear(plane.GetHandlePoint(3), {10 - 5, 20 + 3, 30}, 1e-12);
  ExpectNear(plane.GetHandlePoint(7), {10 - 5, 20, 30}, 1e-12);
  // An unknown handle number has the parameters (0, 0), so its point is the plane's origin.
  ExpectNear(plane.GetHandlePoint(42), {10, 20, 30}, 1e-12);
}

TEST(Plane3d, IntersectRayReportsHitsInFrontOnly)
{
  const twPlane3d plane({0, 0, 2}, {0, 0, 1});
  // t is a distance, because the ray direction is normalised: the oblique ray climbs 2 in z at 45
  // degrees and so travels 2 * sqrt(2). A plane behind the start returns false but still writes
  // its negative t, whereas a parallel or nearly parallel ray (1e-9 off) leaves t alone. Starting
  // on the plane counts as a hit at 0.
  struct Row {
    const char* name;
    twVec3d origin, direction;
    bool hit;
    double t;  // 42 = left untouched
  } rows[] = {
      {"towards the plane", {0, 0, 5}, {0, 0, -1}, true, 3},
      {"pointing away", {0, 0, 5}, {0, 0, 1}, false, -3},
      {"oblique", {3, -1, 0}, {1, 0, 1}, true, 2 * std::sqrt(2.0)},
      {"starting on the plane", {1, 1, 2}, {0, 1, 1}, true, 0},
      {"parallel", {0, 0, 5}, {1, 0, 0}, false, 42},
      {"almost parallel", {0, 0, 5}, {1, 0, 1e-9}, false, 42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twLine3d ray = twLine3d::FromPointAndDirection(row.origin, row.direction);
    // Set again for every row; otherwise a value from the previous row would hide whether the
    // parallel cases wrote to t.
    double t = 42;
    EXPECT_EQ(plane.IntersectRay(ray, t), row.hit);
    EXPECT_NEAR(t, row.t, 1e-12);
  }
}

// ------------------------------------------------------------- cylinders

TEST(Cylinder3d, BuiltFromAPlaneKeepsItsFrameAndExtents)
{
  twPlane3d plane({1, 2, 3}, {0, 1, 0});
  // The w range is deliberately lopsided and its symmetry flag is off, so building the cylinder
  // must copy the extents and not rebuild them from a half height.
  plane.umin = -2, plane.umax = 2, plane.vmin = -3, plane.vmax = 3, plane.wmin = -4, plane.wmax = 5;
  plane.symmetricW = false;
  const twCylinder3d cyl(plane);
  EXPECT_EQ(static_cast<const twPlane3d&>(cyl), plane);
  // Read as a cylinder: angle and height, not plane coordinates.
  ExpectNear(cyl.Evaluate(0, 4), plane.origin + plane.normal * 4 + plane.uAxis * 2, 1e-12);
}

TEST(Cylinder3d, KeepsTheRadiiAndHeightItIsGiven)
{
  // The last three arguments are the radius along u, the radius along v and the half height, each
  // mirrored into a min and max pair. The axes are normalised, and the normal follows as y x z =
  // x.
  const twCylinder3d cyl({1, 2, 3}, {0, 2, 0}, {0, 0, 5}, 2, 3, 5);
  EXPECT_EQ(cyl.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(cyl.uAxis, twVec3d(0, 1, 0));
  EXPECT_EQ(cyl.vAxis, twVec3d(0, 0, 1));
  EXPECT_EQ(cyl.normal, twVec3d(1, 0, 0));
  EXPECT_EQ(cyl.umin, -2);
  EXPECT_EQ(cyl.umax, 2);
  EXPECT_EQ(cyl.vmin, -3);
  EXPECT_EQ(cyl.vmax, 3);
  EXPECT_EQ(cyl.wmin, -5);
  EXPECT_EQ(cyl.wmax, 5);

  // Signs are kept, not folded away: a radius of -2 leaves umax = -2 and umin = 2, so code using
  // these extents can't assume min <= max.
  const twCylinder3d flipped({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -2, 3, -5);
  EXPECT_EQ(flipped.umax, -2);
  EXPECT_EQ(flipped.umin, 2);
  EXPECT_EQ(flipped.wmax, -5);
  EXPECT_EQ(flipped.wmin, 5);
}

TEST(Cylinder3d, EvaluateWalksAroundAndAlongTheAxis)
{
  // Evaluate takes an angle in radians from u towards v, then a height along the normal. At pi / 2
  // the point is 3 along v, giving (1, 5, 3); at pi with height 4 it is 2 along -u and 4 up,
  // giving (-1, 2, 7).
  const twCylinder3d cyl({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 2, 3, 5);
  ExpectNear(cyl.Evaluate(0, 0), {3, 2, 3}, 1e-12);
  ExpectNear(cyl.Evaluate(kPi / 2, 0), {1, 5, 3}, 1e-12);
  ExpectNear(cyl.Evaluate(kPi, 4), {-1, 2, 7}, 1e-12);
  ExpectNear(cyl.Evaluate(-kPi / 2, -5), {1, -1, -2}, 1e-12);
}

TEST(Cylinder3d, HandlesSitOnTheCylinderWall)
{
  const twCylinder3d cyl({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 2, 3, 5);
  // Handle 4 is (umin, 0): the angle -2 radians at mid height.
  const twVec3d expected(1 + 2 * std::cos(-2.0), 2 + 3 * std::sin(-2.0), 3);
  ExpectNear(cyl.GetHandlePoint(4), expected, 1e-12);
  // Going through the base reference must still reach the cylinder's curved surface. If the call
  // were bound to the plane's own evaluation, handle 4 would land at the flat position (-1, 2, 3).
  const twPlane3d& as_plane = cyl;
  ExpectNear(as_plane.GetHandlePoint(4), expected, 1e-12);

  for (int handle = 0; handle < 8; ++handle) {
    SCOPED_TRACE(handle);
    // Dividing by the squared radii 4 and 9 turns the wall into the equation x²/4 + y²/9 = 1.
    // Height is left out, because the handles spread over several heights.
    const twVec3d p = cyl.GetHandlePoint(handle) - cyl.origin;
    EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y / 9, 1, 1e-12);
  }
}

TEST(Cylinder3d, ContainsPointsWithinHeightAndEllipse)
{
  // Axis along x (u = y, v = z), radii 2 along y and 1 along z.
  const twCylinder3d cyl({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, 2, 1, 5);
  // Both caps and the wall itself count as inside. On the diagonals the offsets are divided by
  // their own radius: 1.4 / 2 and 0.7 / 1 give 0.49 + 0.49 = 0.98, inside, while 1.5 / 2 gives
  // 0.5625 + 0.49 = 1.0525, outside. The two 1.5 rows would swap results if the radii were
  // exchanged.
  struct Row {
    const char* name;
    twVec3d p;
    bool inside;
  } rows[] = {
      {"centre", {1, 2, 3}, true},
      {"on the axis at the top", {6, 2, 3}, true},
      {"just above the top", {6.000001, 2, 3}, false},
      {"on the axis at the bottom", {-4, 2, 3}, true},
      {"just below the bottom", {-4.000001, 2, 3}, false},
      {"on the wall along the larger radius", {1, 4, 3}, true},
      {"just outside along the larger radius", {1, 4.001, 3}, false},
      {"1.5 along the larger radius", {1, 3.5, 3}, true},
      {"1.5 along the smaller radius", {1, 2, 4.5}, false},
      {"inside the ellipse on a diagonal", {3, 2 + 1.4, 3 + 0.7}, true},
      {"outside the ellipse on a diagonal", {3, 2 + 1.5, 3 + 0.7}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cyl.Contains(row.p), row.inside);
  }
}

// --------------------------------------------------------------- spheres

TEST(Sphere3d, BuiltFromCentreAndRadiusOnTheZFrame)
{
  // The negative radius is intentional: the extents must come out as -2 to 2, with max above min.
  const twSphere3d sphere({1, 2, 3}, -2);
  EXPECT_EQ(sphere.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(sphere.normal, twVec3d(0, 0, 1));
  EXPECT_EQ(sphere.uAxis, twVec3d(1, 0, 0));
  EXPECT_EQ(sphere.vAxis, twVec3d(0, 1, 0));
  EXPECT_EQ(sphere.umax, 2);
  EXPECT_EQ(sphere.vmax, 2);
  EXPECT_EQ(sphere.wmax, 2);
  EXPECT_EQ(sphere.umin, -2);
  EXPECT_EQ(sphere.vmin, -2);
  EXPECT_EQ(sphere.wmin, -2);
  EXPECT_TRUE(sphere.symmetricU && sphere.symmetricV && sphere.symmetricW);

  twPlane3d plane({5, 5, 5}, {1, 0, 0});
  // Only the max extents are raised and the mins stay at -1, so the pole at 5 + 3 = 8 shows that
  // the radius is read from a max extent.
  plane.umax = plane.vmax = plane.wmax = 3;
  const twSphere3d fromPlane(plane);
  EXPECT_EQ(static_cast<const twPlane3d&>(fromPlane), plane);
  ExpectNear(fromPlane.Evaluate(0, 0), {8, 5, 5}, 1e-12);  // the pole along the normal
}

// One line against the sphere, shared by both IntersectLine overloads. tFar and tNear are signed
// distances along the unit direction, and far means the larger signed value: reversing the first
// line turns 8 and 4 into -4 and -8. For the off-centre chord the centre is passed at t = 5 at a
// distance of 1.2, the half chord is sqrt(4 - 1.44) = 1.6, and so t is 6.6 and 3.4. The t values
// are ignored when hit is false, which includes a tangent.
struct SphereLineRow {
  const char* name;
  twVec3d origin, direction;
  bool hit;
  double tFar, tNear;
};

// Sphere of radius 2 about (1, 0, 0).
const SphereLineRow kSphereLineRows[] = {
    {"through the centre", {-5, 0, 0}, {1, 0, 0}, true, 8, 4},
    {"from inside", {1, 0, 0}, {0, 0, 1}, true, 2, -2},
    {"reversed", {-5, 0, 0}, {-1, 0, 0}, true, -4, -8},
    {"off-centre chord", {1, -5, 1.2}, {0, 1, 0}, true, 6.6, 3.4},
    {"tangent", {-5, 2, 0}, {1, 0, 0}, false, 0, 0},
    {"miss", {-5, 3, 0}, {1, 0, 0}, false, 0, 0},
};

TEST(Sphere3d, IntersectLineGivesFarThenNear)
{
  const twSphere3d sphere({1, 0, 0}, 2);
  // Sentinel for the point overload, as -123 is for the distances: on a miss both overloads must
  // leave their outputs as they were.
  const twVec3d untouched(-99, -99, -99);
  for (const SphereLineRow& row : kSphereLineRows) {
    SCOPED_TRACE(row.name);
    const twLine3d line = twLine3d::FromPointAndDirection(row.origin, row.direction);
    double tFar = -123, tNear = -123;
    EXPECT_EQ(sphere.IntersectLine(line, tFar, tNear), row.hit);
    EXPECT_NEAR(tFar, row.hit ? row.tFar : -123, 1e-12);
    EXPECT_NEAR(tNear, row.hit ? row.tNear : -123, 1e-12);

    twVec3d pFar = untouched, pNear = untouched;
    // The overload with points must agree with the distance version, so its expected values are
    // the same t values pushed through PointAt.
    EXPECT_EQ(sphere.IntersectLine(line, pFar, pNear), row.hit);
    ExpectNear(pFar, row.hit ? line.PointAt(row.tFar) : untouched, 1e-12);
    ExpectNear(pNear, row.hit ? line.PointAt(row.tNear) : untouched, 1e-12);
  }
}

TEST(Sphere3d, ClosestPointToLine)
{
  const twSphere3d sphere({1, 0, 0}, 2);
  // When the line crosses, the gap is 0 and the two crossings are returned; otherwise both outputs
  // hold the one surface point facing the line. The tangent takes this second path, since
  // IntersectLine reports it as a miss. In the diagonal row the line passes sqrt(3² + 3²) =
  // sqrt(18) from the centre, so the gap is sqrt(18) - 2 and the facing point is offset by sqrt(2)
  // in x and y.
  struct Row {
    const char* name;
    twVec3d origin, direction;
    double gap;
    twVec3d pFar, pNear;
  } rows[] = {
      {"crossing gives both crossings", {-5, 0, 0}, {1, 0, 0}, 0, {3, 0, 0}, {-1, 0, 0}},
      {"tangent touches at one point", {-5, 2, 0}, {1, 0, 0}, 0, {1, 2, 0}, {1, 2, 0}},
      {"passing above", {-5, 0, 5}, {1, 0, 0}, 3, {1, 0, 2}, {1, 0, 2}},
      {"passing diagonally", {1 + 3, 0 + 3, -7}, {0, 0, 1}, std::sqrt(18.0) - 2,
       {1 + std::sqrt(2.0), std::sqrt(2.0), 0}, {1 + std::sqrt(2.0), std::sqrt(2.0), 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twLine3d line = twLine3d::FromPointAndDirection(row.origin, row.direction);
    twVec3d pFar, pNear;
    EXPECT_NEAR(sphere.ClosestPointToLine(line, pFar, pNear), row.gap, 1e-12);
    ExpectNear(pFar, row.pFar, 1e-12);
    ExpectNear(pNear, row.pNear, 1e-12);
  }

  // A point sphere on the line misses (no two crossings) and has no facing
  // direction; the answer is the centre itself.
  const twSphere3d point({1, 2, 3}, 0);
  twVec3d pFar, pNear;
  // Exact comparison also catches a division by the zero distance: the resulting NaN would compare
  // unequal to everything.
  EXPECT_EQ(point.ClosestPointToLine(twLine3d({0, 2, 3}, {5, 2, 3}), pFar, pNear), 0);
  EXPECT_EQ(pFar, twVec3d(1, 2, 3));
  EXPECT_EQ(pNear, twVec3d(1, 2, 3));
}

TEST(Sphere3d, NegativeRadiusGivesPositiveExtents)
{
  // Unlike the cylinder, which keeps the sign of its radii, the sphere takes the magnitude, here
  // through the constructor with explicit axes.
  const twSphere3d sphere({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, -3);
  EXPECT_EQ(sphere.umax, 3);
  EXPECT_EQ(sphere.vmax, 3);
  EXPECT_EQ(sphere.wmax, 3);
  EXPECT_EQ(sphere.umin, -3);
  EXPECT_EQ(sphere.vmin, -3);
  EXPECT_EQ(sphere.wmin, -3);
  // 5.9 is 2.9 from the centre and 6.1 is 3.1, on either side of the radius 3.
  EXPECT_TRUE(sphere.Contains({1, 2, 5.9}));
  EXPECT_FALSE(sphere.Contains({1, 2, 6.1}));
}

TEST(Sphere3d, EvaluateUsesLongitudeAndPolarAngle)
{
  // u = y, v = z, so the normal (the pole) is x.
  const twSphere3d sphere({1, 2, 3}, {0, 2, 0}, {0, 0, 3}, 2);
  // The polar angle is measured from the normal and the longitude from u towards v. For the last
  // row, cos(pi / 3) = 0.5 gives 1 along the pole, and sin(pi / 3) = sqrt(0.75) along -u gives the
  // y value. A negative polar angle doesn't cross to the opposite meridian: -pi / 2 at longitude 0
  // still lands on +u.
  struct Row {
    const char* name;
    double longitude, polar;
    twVec3d point;
  } rows[] = {
      {"north pole", 1.234, 0, {3, 2, 3}},
      {"south pole", 0.5, kPi, {-1, 2, 3}},
      {"equator along u", 0, kPi / 2, {1, 4, 3}},
      {"equator along v", kPi / 2, kPi / 2, {1, 2, 5}},
      {"negative polar angle folds onto the same meridian", 0, -kPi / 2, {1, 4, 3}},
      {"mid latitude", kPi, kPi / 3, {1 + 2 * 0.5, 2 - 2 * std::sqrt(0.75), 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectNear(sphere.Evaluate(row.longitude, row.polar), row.point, 1e-12);
  }
  // The handle parameters are read as longitude and polar angle, so they must land on the surface,
  // 2 from the centre, even though the extents of -2 to 2 are lengths.
  for (int handle = 0; handle < 8; ++handle) {
    SCOPED_TRACE(handle);
    EXPECT_NEAR((sphere.GetHandlePoint(handle) - sphere.origin).Length(), 2, 1e-12);
  }
}

TEST(Sphere3d, ContainsPointsWithinTheRadius)
{
  const twSphere3d sphere({1, 1, 1}, {0, 1, 1}, {1, 0, 0}, 2);
  // The surface itself is inside. On the diagonal, an offset of 1 per axis is sqrt(3) = 1.73 from
  // the centre, and 1.2 per axis is 2.08, just past the radius 2.
  struct Row {
    const char* name;
    twVec3d p;
    bool inside;
  } rows[] = {
      {"centre", {1, 1, 1}, true},
      {"on the surface", {3, 1, 1}, true},
      {"just outside", {1, 1, 3.001}, false},
      {"inside on a diagonal", {2, 2, 2}, true},
      {"outside on a diagonal", {2.2, 2.2, 2.2}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(sphere.Contains(row.p), row.inside);
  }
}

// ---------------------------------------------------------------- circles

TEST(Circle3d, KeepsTheAxesAsGivenAndTheRadiusAsExtents)
{
  // A default plane, used only as the source of the expected w extents.
  twPlane3d seed;
  const twCircle3d circle({1, 2, 3}, {0, 2, 0}, {0, 0, 3}, 4);
  EXPECT_EQ(circle.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(circle.uAxis, twVec3d(0, 2, 0));
  EXPECT_EQ(circle.vAxis, twVec3d(0, 0, 3));
  // (0, 2, 0) x (0, 0, 3) = (6, 0, 0). The plane's SetAxes would normalise all three vectors; the
  // circle keeps them as they are, so its normal can't be taken for a unit vector.
  EXPECT_EQ(circle.normal, twVec3d(6, 0, 0)) << "u x v, not normalised";
  EXPECT_EQ(circle.radius, 4);
  EXPECT_EQ(circle.umin, -4);
  EXPECT_EQ(circle.umax, 4);
  EXPECT_EQ(circle.vmin, -4);
  EXPECT_EQ(circle.vmax, 4);
  EXPECT_EQ(circle.wmin, seed.wmin) << "the normal extents keep the plane defaults";
  EXPECT_EQ(circle.wmax, seed.wmax);
  EXPECT_TRUE(circle.symmetricU && circle.symmetricV);
}

TEST(Circle3d, DistanceToLine)
{
  // Radius 2 about the origin in the plane z = 0.
  const twCircle3d circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2);
  const double r3 = std::sqrt(3.0);
  // For the oblique row the line meets z = 0 at (0, 4, 0), so the rim point is (0, 2, 0) and the
  // distance 4 - 2 = 2, measured in the circle's plane and not perpendicular to the slanted line.
  // A crossing at the centre favours no direction, and the rim point on +u is returned.
  struct Row {
    const char* name;
    twVec3d origin, direction;
    twVec3d nearest;
    double distance;
  } rows[] = {
      // Crossing lines are judged at the crossing point.
      {"through the centre along the normal", {0, 0, 5}, {0, 0, -1}, {2, 0, 0}, 2},
      {"crossing outside the rim", {3, 0, 5}, {0, 0, -1}, {2, 0, 0}, 1},
      {"crossing inside the rim", {0, -0.5, 5}, {0, 0, -1}, {0, -2, 0}, 1.5},
      {"oblique crossing", {0, 0, 4}, {0, 1, -1}, {0, 2, 0}, 2},
      // Parallel lines: start at the rim point facing the line's start and
      // turn towards the line.
      {"parallel straight above a diameter", {-10, 0, 1}, {1, 0, 0}, {-2, 0, 0}, 1},
      {"parallel above a chord", {-10, 1, 1}, {1, 0, 0}, {-r3, 1, 0}, std::sqrt((2 - r3) * (2 - r3) + 1)},
      {"parallel beyond the rim", {-10, 5, 1}, {1, 0, 0}, {0, 2, 0}, std::sqrt(4.0 + 9 + 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec3d nearest;
    EXPECT_NEAR(circle.DistanceToLine(twLine3d::FromPointAndDirection(row.origin, row.direction), nearest),
                row.distance, 1e-12);
    ExpectNear(nearest, row.nearest, 1e-12);
  }
}

TEST(Circle3d, DegenerateCirclesGiveFiniteAnswers)
{
  const twLine3d parallel = twLine3d::FromPointAndDirection({-10, 1, 1}, {1, 0, 0});
  twVec3d nearest;

  // A zero radius would divide the slide by 0: the rim is the centre.
  const twCircle3d point({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
  // With the rim shrunk to the centre, the answer is the distance from the origin to the line at y
  // = 1, z = 1, which is sqrt(1 + 1).
  EXPECT_NEAR(point.DistanceToLine(parallel, nearest), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(nearest, twVec3d(0, 0, 0));

  // Axes spanning no plane: the normal is zero, every line counts as
  // parallel and the tangent runs along the line; the rim point facing the
  // line's start stands, with the gap between the two lines.
  const twCircle3d flat({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 2);
  const twLine3d alongZ = twLine3d::FromPointAndDirection({3, 0, 5}, {0, 0, 1});
  const double d = flat.DistanceToLine(alongZ, nearest);
  EXPECT_EQ(nearest, twVec3d(0, 0, -2));
  // The line runs along z at x = 3, so the returned point on the z axis is 3 away from it.
  EXPECT_DOUBLE_EQ(d, 3);
}

// ------------------------------------------------- float plane helpers

TEST(Plane3f, ToRotationMat4fTakesPlaneAxesAsRows)
{
  const twPlane3f plane({5, 6, 7}, {1, 2, 2});
  const twMat4f m = plane.ToRotationMat4f();
  const twVec3f rows[3] = {plane.uAxis, plane.vAxis, plane.normal};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(m(r, 0), rows[r].x);
    EXPECT_EQ(m(r, 1), rows[r].y);
    EXPECT_EQ(m(r, 2), rows[r].z);
    // The plane's origin (5, 6, 7) must not appear here: the matrix only rotates, and a
    // translation would end up in this column.
    EXPECT_EQ(m(r, 3), 0.0f);
  }
  EXPECT_EQ(m(3, 0), 0.0f);
  EXPECT_EQ(m(3, 1), 0.0f);
  EXPECT_EQ(m(3, 2), 0.0f);
  EXPECT_EQ(m(3, 3), 1.0f);
  // Applied to a direction it gives the direction's plane coordinates.
  const twVec3f d = plane.uAxis * 2.0f - plane.normal * 3.0f;
  // d is 2 along u and -3 along the normal, so row 0 has to return 2 and row 2 has to return -3.
  EXPECT_NEAR(m(0, 0) * d.x + m(0, 1) * d.y + m(0, 2) * d.z, 2, 1e-6f);
  EXPECT_NEAR(m(2, 0) * d.x + m(2, 1) * d.y + m(2, 2) * d.z, -3, 1e-6f);
}

TEST(Plane3f, AngleOfPointIsTheElevationAboutTheUAxisLine)
{
  // A tilted plane far from the world origin: the axis line must run
  // through the plane's own origin.
  const twPlane3f plane({10, -5, 3}, {1, 2, -2});
  const twVec3f o = plane.origin, u = plane.uAxis, v = plane.vAxis, n = plane.normal;
  const float third = static_cast<float>(kPi / 3);
  // Only the height along n and the distance from the u axis line count: the offset along u has no
  // effect, and +v and -v give the same angle, so results stay between -pi / 2 and pi / 2. In the
  // last row the height is -3 * sqrt(3) at a distance of 3, whose ratio -sqrt(3) is the tangent of
  // -60 degrees.
  struct Row {
    const char* name;
    twVec3f p;
    float angle;
  } rows[] = {
      {"in the plane on the +v side", o + u * 4.0f + v * 2.0f, 0},
      {"in the plane on the -v side", o + u * 4.0f - v * 2.0f, 0},
      {"straight above the axis", o + u * 3.0f + n * 2.0f, 1.5707964f},
      {"straight below the axis", o - u * 1.0f - n * 2.0f, -1.5707964f},
      {"45 degrees up", o + u * 4.0f + v * 2.0f + n * 2.0f, static_cast<float>(kPi / 4)},
      {"45 degrees up on the -v side", o + u * 4.0f - v * 2.0f + n * 2.0f, static_cast<float>(kPi / 4)},
      {"60 degrees down", o + u * 5.0f + v * 3.0f - n * (3.0f * std::sqrt(3.0f)), -third},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(plane.AngleOfPoint(row.p), row.angle, 1e-5f);
  }
}

// -------------------------------------------------------- line helpers

TEST(ToolGeometry, CornerEdgesMeetThePlane)
{
  const twPlane3f plane({0, 0, 1}, {0, 0, 1});
  twVec3f out1, out2;
  // The first argument is the shared corner, the next two are the far ends of its edges. The first
  // edge rises from z = 0 to 4 and meets z = 1 a quarter of the way along, at (0.5, 0, 1); the
  // second rises to 2 and meets it halfway.
  IntersectPlaneWithCornerEdges({0, 0, 0}, {2, 0, 4}, {0, -1, 2}, out1, out2, plane);
  ExpectNear(out1, {0.5f, 0, 1}, 1e-6f);
  ExpectNear(out2, {0, -0.5f, 1}, 1e-6f);

  // A corner above a tilted plane, edges running down through it.
  const twPlane3f tilted({0, 0, 0}, {1, 1, 1});
  // The plane is x + y + z = 0. The corner sums to 3 and both far ends to -3, so each edge is cut
  // at its midpoint; for the second that is (-2, 1, 1).
  IntersectPlaneWithCornerEdges({1, 1, 1}, {-1, 1, -3}, {-5, 1, 1}, out1, out2, tilted);
  EXPECT_NEAR(tilted.SignedDistance(out1), 0, 1e-6f);
  EXPECT_NEAR(tilted.SignedDistance(out2), 0, 1e-6f);
  ExpectNear(out2, {-2, 1, 1}, 1e-6f);
}

TEST(ToolGeometry, ClearPointAndDirectionZeroesTheLine)
{
  // Starts out non-zero in both parts, so the zeros below can only come from the call.
  twLine3f line({1, 2, 3}, {4, 6, 3});
  ClearPointAndDirection3f(line);
  EXPECT_EQ(line.origin, twVec3f(0, 0, 0));
  EXPECT_EQ(line.direction, twVec3f(0, 0, 0));
}

TEST(ToolGeometry, VectorAngleInRadians)
{
  // The tiny angle rules out a plain arc cosine: cos(1e-4) is 1 - 5e-9, which rounds to 1 in float
  // and would give 0. The nearly opposite row sets the same trap at -1.
  struct Row {
    const char* name;
    twVec3f a, b;
    float angle;
  } rows[] = {
      {"perpendicular", {1, 0, 0}, {0, 3, 0}, static_cast<float>(kPi / 2)},
      {"45 degrees, different lengths", {2, 0, 0}, {5, 5, 0}, static_cast<float>(kPi / 4)},
      {"opposite", {0.3f, -0.7f, 0.1f}, {-0.6f, 1.4f, -0.2f}, static_cast<float>(kPi)},
      {"obtuse", {1, 0, 0}, {-1, std::sqrt(3.0f), 0}, static_cast<float>(2 * kPi / 3)},
      {"tenth of a milliradian", {2, 0, 0}, {1, 1e-4f, 0}, 1e-4f},
      {"nearly opposite", {0, 0, 1}, {1e-4f, 0, -1}, static_cast<float>(kPi - 1e-4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The tolerance scales with the angle, so the 1e-4 row has to be right to 1e-10 and can't pass
    // by returning 0.
    EXPECT_NEAR(VectorAngle3f(row.a, row.b), row.angle, 1e-6f * row.angle);
  }
}

TEST(ToolGeometry, VectorAngleInDouble)
{
  // The same trap at double precision: cos(1e-9) differs from 1 by 5e-19, too little for a double
  // to hold. A zero vector has no direction, so it is treated as (0, 0, 1), which is pi / 2 away
  // from y.
  struct Row {
    const char* name;
    twVec3d a, b;
    double angle;
  } rows[] = {
      {"perpendicular", {1, 0, 0}, {0, 3, 0}, kPi / 2},
      {"45 degrees, different lengths", {2, 0, 0}, {5, 5, 0}, kPi / 4},
      {"opposite", {0.3, -0.7, 0.1}, {-0.6, 1.4, -0.2}, kPi},
      {"obtuse", {1, 0, 0}, {-1, std::sqrt(3.0), 0}, 2 * kPi / 3},
      {"a nanoradian", {2, 0, 0}, {1, 1e-9, 0}, 1e-9},
      {"nearly opposite", {0, 0, 1}, {1e-9, 0, -1}, kPi - 1e-9},
      {"equal", {0.1, 1.0 / 3, std::sin(0.37)}, {0.1, 1.0 / 3, std::sin(0.37)}, 0},
      {"zero vector reads as +z", {0, 0, 0}, {0, 1, 0}, kPi / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double angle = VectorAngle3d(row.a, row.b);
    EXPECT_NEAR(angle, row.angle, 1e-15 * (1 + row.angle));
    // The tolerance above would let through a tiny non-zero angle, but equal vectors must give
    // exactly 0.
    if (row.angle == 0) {
      EXPECT_EQ(angle, 0);
    }
  }
}

TEST(ToolGeometry, VectorAngleOfEqualVectorsIsExactlyZero)
{
  // Rounding puts the normalised self-product of many of these past 1 and of
  // others just below it.
  int above_one = 0;
  for (int i = 1; i < 400; ++i) {
    const twVec3f v(0.1f * i, 1.0f / i, std::sin(0.37f * i));
    SCOPED_TRACE(i);
    // An arc cosine of such a product would be NaN, so these are the vectors that matter most
    // here.
    if (v.Normalized().Dot(v.Normalized()) > 1.0f)
      ++above_one;
    EXPECT_EQ(VectorAngle3f(v, v), 0.0f);
  }
  EXPECT_GT(above_one, 0) << "no vector exercises the rounding past 1";
}
