/*
 * Checks planes in float and double, each made of an origin, a normal, two in-plane axes and
 * extents along u, v and the normal, and then the sphere, which derives from the float plane and
 * reuses its frame and extents. Tests build a shape, apply one operation and compare the members
 * or the returned value, often over a table whose row name appears in a failure. Comparisons are
 * exact where the arithmetic loses nothing and use a tolerance where normalising or trigonometry
 * rounds. Outputs preset to -123 show whether a call wrote to them.
 */
#include "GeomTestSupport.h"

#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twQuat4.h"
#include "twSphere3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// --------------------------------------------------------------- frames

TEST(Plane, DefaultIsTheUnitSquareOfTheXyPlane)
{
  const twPlane3d d;
  EXPECT_EQ(d.origin, twVec3d(0, 0, 0));
  EXPECT_EQ(d.normal, twVec3d(0, 0, 1));
  EXPECT_EQ(d.uAxis, twVec3d(1, 0, 0));
  EXPECT_EQ(d.vAxis, twVec3d(0, 1, 0));
  EXPECT_EQ(d.umin, -1);
  EXPECT_EQ(d.vmax, 1);
  EXPECT_EQ(d.wmin, -1);
  EXPECT_TRUE(d.symmetricU && d.symmetricV && d.symmetricW);

  twPlane3d widened;
  // A value that differs from the default, so the comparison below fails if the assignment skips
  // the extents.
  widened.umax = 5;
  widened = twPlane3f();
  EXPECT_EQ(widened, d);
}

TEST(Plane, PointAndNormalBuildARightHandedFrame)
{
  struct Row {
    const char* name;
    twVec3f normal;
    twVec3f u, v;
  };
  // The normals have lengths 5, 2 and 1 to show that length is dropped. In each row v is normal x
  // u: for +x, (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
  const Row rows[] = {
      {"+z", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      {"+x", {2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"-z", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twPlane3f p({1, 2, 3}, row.normal);
    EXPECT_EQ(p.origin, twVec3f(1, 2, 3));
    EXPECT_TRUE(VecNear(p.normal, row.normal.Normalized(), 1e-7));
    EXPECT_TRUE(VecNear(p.uAxis, row.u, 1e-7));
    EXPECT_TRUE(VecNear(p.vAxis, row.v, 1e-7));
    EXPECT_EQ(p.umin, -1);
    EXPECT_EQ(p.wmax, 1);

    const twPlane3d d(twVec3d(1, 2, 3), twVec3d(row.normal));
    EXPECT_TRUE(VecNear(d.uAxis, twVec3d(row.u), 1e-15));
    EXPECT_TRUE(VecNear(d.vAxis, twVec3d(row.v), 1e-15));
  }

  // For a normal off the world axes only the properties of the frame are checked, not which u was
  // picked: u lies in the plane, and u x v gives back the normal.
  const twPlane3f slanted({0, 0, 0}, {1, -2, 0.5f});
  EXPECT_TRUE(VecNear(slanted.uAxis.Cross(slanted.vAxis), slanted.normal, 1e-6));
  EXPECT_NEAR(slanted.uAxis.Dot(slanted.normal), 0, 1e-6);
}

TEST(Plane, SetNormalKeepsOriginAndExtents)
{
  twPlane3d p({1, 1, 1}, {0, 0, 1});
  p.umax = 7;
  // The opposite normal keeps the same u as +x would and turns v instead: (-1, 0, 0) x (0, 1, 0) =
  // (0, 0, -1).
  p.SetNormal({-3, 0, 0});
  EXPECT_EQ(p.origin, twVec3d(1, 1, 1));
  EXPECT_EQ(p.umax, 7);
  EXPECT_EQ(p.normal, twVec3d(-1, 0, 0));
  EXPECT_TRUE(VecNear(p.uAxis, twVec3d(0, 1, 0), 1e-15));
  EXPECT_TRUE(VecNear(p.vAxis, twVec3d(0, 0, -1), 1e-15));
}

// Three points and the frame they should give. p0 becomes the origin, p0 to p1 sets u, and p0 to
// p2 minus its part along u sets v. For p1 = (2, 0, 0) and p2 = (1, 1, 0), the part (1, 0, 0) is
// removed and v is (0, 1, 0).
struct ThreePointRow {
  const char* name;
  twVec3d p0, p1, p2;
  twVec3d u, v, normal;
  double umax, vmax;
};

// An extent is twice the span of the three points along its axis, set to both sides of the origin.
// With u coordinates 0, 2 and 1 the span is 2 and umax is 4. If p0 and p1 coincide, u falls back
// to +x. The 1e-9 remainder is too short to give a direction, yet it still counts in the span,
// hence vmax 2e-9.
const ThreePointRow kThreePointRows[] = {
    {"unit triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 2},
    {"clockwise gives -z", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 2, 2},
    {"v is made orthogonal to u", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 4, 2},
    {"off the origin", {1, 1, 1}, {1, 1, 3}, {1, 4, 1}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 4, 6},
    // Span of u coordinates 0, 2, 5 is 5; all v coordinates are 0.
    {"collinear falls back to +y", {0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 10, 0},
    {"remainder below 1e-8 counts as collinear", {0, 0, 0}, {1, 0, 0}, {2, 1e-9, 0}, {1, 0, 0}, {0, 1, 0},
     {0, 0, 1}, 4, 2e-9},
    {"three equal points", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 0},
};

TEST(Plane, ThreePointFrameDouble)
{
  for (const ThreePointRow& row : kThreePointRows) {
    SCOPED_TRACE(row.name);
    const twPlane3d p(row.p0, row.p1, row.p2);
    EXPECT_EQ(p.origin, row.p0);
    EXPECT_TRUE(VecNear(p.uAxis, row.u, 1e-15));
    EXPECT_TRUE(VecNear(p.vAxis, row.v, 1e-15));
    EXPECT_TRUE(VecNear(p.normal, row.normal, 1e-15));
    EXPECT_NEAR(p.umax, row.umax, 1e-15);
    EXPECT_NEAR(p.wmax, row.umax, 1e-15) << "the normal extent follows u";
    EXPECT_NEAR(p.vmax, row.vmax, 1e-15);
    // Exact even where umax itself is only near the expected value, as the minimum has to be the
    // plain negation of the maximum.
    EXPECT_EQ(p.umin, -p.umax);
    EXPECT_EQ(p.vmin, -p.vmax);
    EXPECT_EQ(p.wmin, -p.wmax);
    EXPECT_TRUE(p.symmetricU && p.symmetricV && p.symmetricW);
  }
}

// Runs the same table with its points narrowed to float, so the limits are wider than in the
// double test.
TEST(Plane, ThreePointFrameFloat)
{
  for (const ThreePointRow& row : kThreePointRows) {
    SCOPED_TRACE(row.name);
    const twPlane3f p{twVec3f(row.p0), twVec3f(row.p1), twVec3f(row.p2)};
    EXPECT_TRUE(VecNear(p.uAxis, twVec3f(row.u), 1e-7));
    EXPECT_TRUE(VecNear(p.vAxis, twVec3f(row.v), 1e-7));
    EXPECT_TRUE(VecNear(p.normal, twVec3f(row.normal), 1e-7));
    EXPECT_NEAR(p.umax, row.umax, 1e-6);
    EXPECT_NEAR(p.wmax, row.umax, 1e-6);
    EXPECT_NEAR(p.vmax, row.vmax, 1e-6);
    EXPECT_EQ(p.umin, -p.umax);
    EXPECT_EQ(p.vmin, -p.vmax);
  }
}

// ------------------------------------------------------------ equality

TEST(Plane, EqualityComparesEveryMemberIncludingFlags)
{
  // Three points not on one line and p0 apart from p1, so the extents are nonzero; the nextafter
  // step below needs that to change wmin.
  const twPlane3f base({1, 2, 3}, {4, 5, 6}, {7, 8, 10});
  twPlane3f copy(base);
  EXPECT_TRUE(copy == base);
  EXPECT_FALSE(copy != base);

  copy.symmetricV = false;
  EXPECT_FALSE(copy == base);
  EXPECT_TRUE(copy != base);

  copy = base;
  // Moves wmin by the smallest step a float allows, which proves that equality has no tolerance.
  copy.wmin = std::nextafter(copy.wmin, 0.0f);
  EXPECT_NE(copy, base);

  twPlane3d d(twVec3d(1, 2, 3), twVec3d(0, 1, 0));
  twPlane3d& self = d;
  // Assigning a plane to itself through a reference must leave it as it was.
  d = self;
  EXPECT_EQ(d, twPlane3d(twVec3d(1, 2, 3), twVec3d(0, 1, 0)));
}

TEST(Plane, WideningCopiesEveryMember)
{
  twPlane3f f({1, 2, 3}, {0, 1, 1});
  // Six different values, so a swapped pair of extents shows. They are exact in binary, which lets
  // the double results be compared with ==.
  f.umin = -0.5f, f.umax = 3, f.vmin = -2, f.vmax = 0.25f, f.wmin = -4, f.wmax = 6;
  f.symmetricU = false, f.symmetricW = false;
  twPlane3d d;
  d = f;
  EXPECT_EQ(d.origin, twVec3d(f.origin));
  EXPECT_EQ(d.normal, twVec3d(f.normal));
  EXPECT_EQ(d.uAxis, twVec3d(f.uAxis));
  EXPECT_EQ(d.vAxis, twVec3d(f.vAxis));
  EXPECT_EQ(d.umin, -0.5);
  EXPECT_EQ(d.umax, 3);
  EXPECT_EQ(d.vmin, -2);
  EXPECT_EQ(d.vmax, 0.25);
  EXPECT_EQ(d.wmin, -4);
  EXPECT_EQ(d.wmax, 6);
  EXPECT_FALSE(d.symmetricU);
  EXPECT_TRUE(d.symmetricV);
  EXPECT_FALSE(d.symmetricW);
  // Narrowing loses nothing here because each double came from a float.
  EXPECT_EQ(d.ToPlane3f(), f) << "and back";
  EXPECT_EQ(twPlane3d(f), d) << "the constructor widens alike";
}

// -------------------------------------------------- coordinates and mirrors

TEST(Plane, CoordinatesProjectionAndMirror)
{
  // Plane z = 2 with u = +y, v = -x (normal +z).
  twPlane3f p;
  p.origin = {0, 0, 2};
  p.uAxis = {0, 1, 0};
  p.vAxis = {-1, 0, 0};
  // From the origin, q is offset by (3, 1, 5). Its dot product with u is 1 and with v is -3, and 5
  // is the height above the plane; mirroring subtracts twice that height, so z goes from 7 to -3.
  const twVec3f q(3, 1, 7);
  EXPECT_EQ(p.GetPlaneCoords(q), twVec2f(1, -3));
  EXPECT_EQ(p.Evaluate(1, -3), twVec3f(3, 1, 2));
  EXPECT_EQ(p.Project(q), twVec3f(3, 1, 2));
  EXPECT_EQ(p.MirrorPoint(q), twVec3f(3, 1, -3));
  EXPECT_EQ(p.MirrorVector({1, 2, 3}), twVec3f(1, 2, -3)) << "directions ignore the origin";
  EXPECT_EQ(p.SignedDistance(q), 5);
  EXPECT_EQ(p.SignedDistance({0, 0, -1}), -3);
  EXPECT_EQ(p.AbsDistance({0, 0, -1}), 3);

  twPlane3d d;
  d.origin = {1, 1, 0};
  d.umin = -1, d.umax = 3, d.vmin = 0, d.vmax = 2;
  // v = -1 lies below vmin = 0, yet the point is still computed: evaluating does not clamp to the
  // extents.
  EXPECT_EQ(d.Evaluate(2, -1), twVec3d(3, 0, 0));
  // Texture coordinates map umin..umax and vmin..vmax to 0..1. The point (2, 2, 9) has u = 1 and v
  // = 1, giving (1 + 1) / 4 = 0.5 and 1 / 2 = 0.5; its height of 9 plays no part.
  EXPECT_EQ(d.GetTexCoords({0, 1, 9}), twVec2d(0, 0));
  EXPECT_EQ(d.GetTexCoords({4, 3, 9}), twVec2d(1, 1));
  EXPECT_EQ(d.GetTexCoords({2, 2, 9}), twVec2d(0.5, 0.5));
  EXPECT_EQ(d.SignedDistance({5, 5, -2}), -2);
  EXPECT_EQ(d.AbsDistance({5, 5, -2}), 2);
  EXPECT_EQ(d.AbsDistance({5, 5, 2}), 2);
}

TEST(Plane, DirectionsMapWithoutTheOrigin)
{
  // Plane z = 2 far from the world origin, with u = +y, v = -x.
  twPlane3f p;
  p.origin = {100, -50, 2};
  p.uAxis = {0, 1, 0};
  p.vAxis = {-1, 0, 0};
  // The same numbers as for points in the test above, but here neither the far origin nor the
  // plane's height of 2 enters the result.
  EXPECT_EQ(p.GetPlaneDirection({3, 1, 7}), twVec2f(1, -3));
  EXPECT_EQ(p.EvaluateDirection(1, -3), twVec3f(3, 1, 0));
  EXPECT_EQ(p.GetPlaneDirection(p.EvaluateDirection(-2, 5)), twVec2f(-2, 5));
}

TEST(Plane, FromOriginAndAxes)
{
  // Lengths 2 and 4 are normalised away, and the normal is u x v: (0, 1, 0) x (0, 0, -1) = (-1, 0,
  // 0). The extents keep their defaults instead of taking over those lengths.
  const twPlane3d p = twPlane3d::FromOriginAndAxes({1, 2, 3}, {0, 2, 0}, {0, 0, -4});
  EXPECT_EQ(p.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(p.uAxis, twVec3d(0, 1, 0));
  EXPECT_EQ(p.vAxis, twVec3d(0, 0, -1));
  EXPECT_EQ(p.normal, twVec3d(-1, 0, 0));
  EXPECT_EQ(p.GetPlaneCoords(p.Evaluate(0.5, -7)), twVec2d(0.5, -7));
  EXPECT_EQ(p.umin, -1);
  EXPECT_EQ(p.vmax, 1);
}

TEST(Plane, InsideRectAndEllipse)
{
  twPlane3f p;
  p.origin = {10, 0, 0};
  p.umin = -2, p.umax = 2, p.vmin = -1, p.vmax = 1;
  struct Row {
    const char* name;
    twVec3f q;
    bool rect, ellipse;
  };
  // The ellipse test adds the squares of u / 2 and v / 1 and accepts a sum up to 1. The corner
  // gives 1 + 1 = 2, the point (11.5, 0.9) gives 0.5625 + 0.81 = 1.3725, and (11, 0.5) gives 0.5.
  // The end of the u extent gives exactly 1 and still counts as inside.
  const Row rows[] = {
      {"centre", {10, 0, 0}, true, true},
      {"off the plane does not matter", {10, 0, 50}, true, true},
      {"on the u extent", {12, 0, 0}, true, true},
      {"rectangle corner", {12, 1, 0}, true, false},
      {"inside rectangle, outside ellipse", {11.5f, 0.9f, 0}, true, false},
      {"inside ellipse", {11, 0.5f, 0}, true, true},
      {"beyond umax", {12.1f, 0, 0}, false, false},
      {"below vmin", {10, -1.5f, 0}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(p.InsideRect(row.q), row.rect);
    EXPECT_EQ(p.InsideEllipse(row.q), row.ellipse);
  }
}

TEST(Plane, FlipTurnsNormalAndUAndTwiceRestores)
{
  const twPlane3f original({1, 2, 3}, {0.3f, -0.4f, 2});
  twPlane3f p = original;
  // Negating two of the three vectors keeps the frame right-handed, as (-u) x v = -(u x v).
  // Negating just the normal would turn it into a mirror image.
  p.Flip();
  EXPECT_EQ(p.normal, -original.normal);
  EXPECT_EQ(p.uAxis, -original.uAxis);
  EXPECT_EQ(p.vAxis, original.vAxis);
  EXPECT_TRUE(VecNear(p.uAxis.Cross(p.vAxis), p.normal, 1e-6)) << "still right-handed";
  EXPECT_EQ(p.origin, original.origin);
  p.Flip();
  // Exact equality is possible because negation does not round.
  EXPECT_EQ(p, original);
}

TEST(Plane, DoubleFlipAndQuarterTurnOfTheAxes)
{
  const twPlane3d original({1, 2, 3}, {0.3, -0.4, 2});
  twPlane3d p = original;
  p.Flip();
  EXPECT_EQ(p.normal, -original.normal);
  EXPECT_EQ(p.uAxis, -original.uAxis);
  EXPECT_EQ(p.vAxis, original.vAxis);
  EXPECT_TRUE(VecNear(p.uAxis.Cross(p.vAxis), p.normal, 1e-15)) << "still right-handed";
  p.Flip();
  EXPECT_EQ(p, original);

  // Each turn replaces u by v and v by -u, so u runs through v, -u and -v back to u. Only copies
  // and sign changes are involved, which is why the comparison after four turns is exact.
  p.RotateAxes90();
  EXPECT_EQ(p.uAxis, original.vAxis);
  EXPECT_EQ(p.vAxis, -original.uAxis);
  EXPECT_EQ(p.normal, original.normal);
  EXPECT_TRUE(VecNear(p.uAxis.Cross(p.vAxis), p.normal, 1e-15)) << "a turn, not a mirror";
  for (int i = 0; i < 3; ++i)
    p.RotateAxes90();
  EXPECT_EQ(p, original) << "four quarter turns";
}

TEST(Plane, RotateByQuaternionTurnsTheFrameAboutItsOrigin)
{
  struct Row {
    const char* name;
    twQuat4d q;
    twVec3d normal, u, v;
  };
  const double h = std::sqrt(0.5);
  // Components are in the order x, y, z, w. A quarter turn has the sine and cosine of 45 degrees,
  // both h. {0, 5, 0, 0} has w = 0 and so is a half turn; its length of 5 must not scale the axes.
  // The zero quaternion cannot be normalised and has to leave the frame alone instead of filling
  // it with NaN.
  const Row rows[] = {
      {"quarter turn about z", {0, 0, h, h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"quarter turn about x", {h, 0, 0, h}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"unnormalised half turn about y", {0, 5, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {"zero quaternion keeps the frame", {0, 0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twPlane3d p;
    p.origin = {4, 5, 6};
    p.umax = 3;
    p.RotateByQuaternion(row.q);
    EXPECT_EQ(p.origin, twVec3d(4, 5, 6));
    EXPECT_EQ(p.umax, 3);
    EXPECT_TRUE(VecNear(p.normal, row.normal, 1e-15));
    EXPECT_TRUE(VecNear(p.uAxis, row.u, 1e-15));
    EXPECT_TRUE(VecNear(p.vAxis, row.v, 1e-15));
  }
}

TEST(Plane, TranslateAndTransform)
{
  twPlane3d p({1, 0, 0}, {0, 0, 1});
  p.umax = 4;
  p.Translate({0, 2, 0});
  EXPECT_EQ(p.origin, twVec3d(1, 2, 0));

  // Quarter turn about z, scale 2 along z, then translate by (10, 0, 0).
  const twMat4d m(0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
  // The matrix is given row by row and multiplies column vectors: origin (1, 2, 0) goes to x = -2
  // + 10 = 8 and y = 1. The axes take only the upper 3x3 part, so the shift by 10 does not reach
  // them.
  p.Transform(m);
  EXPECT_EQ(p.origin, twVec3d(8, 1, 0));
  EXPECT_EQ(p.normal, twVec3d(0, 0, 2)) << "axes are not renormalised";
  EXPECT_EQ(p.uAxis, twVec3d(0, 1, 0));
  EXPECT_EQ(p.vAxis, twVec3d(-1, 0, 0));
  EXPECT_EQ(p.umax, 4);

  // The origin goes through the projective divide, the axes do not.
  twPlane3d q;
  q.origin = {2, 4, 6};
  // The last matrix element makes w = 2, which halves the origin from (2, 4, 6) to (1, 2, 3) but
  // leaves the normal at length 1.
  q.Transform(twMat4d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2));
  EXPECT_EQ(q.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(q.normal, twVec3d(0, 0, 1));
}

// ---------------------------------------------------------- intersections

TEST(Plane, IntersectLine)
{
  struct Row {
    const char* name;
    twVec3d origin, direction;
    bool hit;
    double t;
  };
  // The plane z = 3.
  const Row rows[] = {
      {"straight down", {0, 0, 10}, {0, 0, -1}, true, 7},
      {"pointing away gives negative t", {0, 0, 10}, {0, 0, 1}, true, -7},
      {"slanted: t is a length", {0, 0, 7}, {0.6, 0, -0.8}, true, 5},
      {"parallel", {0, 0, 10}, {1, 0, 0}, false, 0},
      {"nearly parallel (n.d below 1e-8)", {0, 0, 10}, {1, 0, 5e-9}, false, 0},
      {"starting just above", {0, 0, 3.5}, {0, 0, -1}, true, 0.5},
  };
  const twPlane3d plane({5, 5, 3}, {0, 0, 1});
  const twPlane3f fplane({5, 5, 3}, {0, 0, 1});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twLine3d line = twLine3d::FromPointAndDirection(row.origin, row.direction);
    double t = -123;
    EXPECT_EQ(plane.IntersectLine(line, t), row.hit);
    EXPECT_NEAR(t, row.hit ? row.t : -123, 1e-12) << "a miss leaves t untouched";

    const twLine3f fline = twLine3f::FromPointAndDirection(twVec3f(row.origin), twVec3f(row.direction));
    // The float plane also returns t as a double, but it is computed from float input, hence the
    // wider limit below.
    double ft = -123;
    EXPECT_EQ(fplane.IntersectLine(fline, ft), row.hit);
    EXPECT_NEAR(ft, row.hit ? row.t : -123, 1e-5);
  }
}

TEST(Plane, IntersectRayStoresTBehindTheOrigin)
{
  const twPlane3d plane({0, 0, 0}, {0, 0, 1});
  double t = 0;
  EXPECT_TRUE(plane.IntersectRay(twLine3d::FromPointAndDirection({0, 0, 2}, {0, 0, -1}), t));
  EXPECT_EQ(t, 2);
  // Unlike a parallel line in IntersectLine, a plane behind the ray writes t although the result
  // is false. Callers must decide by the return value, not by whether t changed.
  EXPECT_FALSE(plane.IntersectRay(twLine3d::FromPointAndDirection({0, 0, 2}, {0, 0, 1}), t));
  EXPECT_EQ(t, -2);
}

TEST(Plane, IntersectSegment)
{
  const twPlane3d plane({0, 0, 1}, {0, 0, 1});
  struct Row {
    const char* name;
    twVec3d start, end;
    bool onSegment;
    double t;  // -123: untouched
  };
  // Here t is a fraction of the segment, not a length: from z = -3 to -1 the plane z = 1 lies at 4
  // / 2 = 2. Both ends, 0 and 1, belong to the segment. A zero-length segment has no direction and
  // is a miss even when its point lies on the plane.
  const Row rows[] = {
      {"crossing the middle", {0, 0, 0}, {4, 0, 2}, true, 0.5},
      {"ending on the plane", {0, 0, 3}, {0, 0, 1}, true, 1},
      {"starting on the plane", {0, 0, 1}, {0, 0, 3}, true, 0},
      {"short of the plane: t still stored", {0, 0, -3}, {0, 0, -1}, false, 2},
      {"behind the start", {0, 0, 2}, {0, 0, 3}, false, -1},
      {"parallel", {0, 0, 0}, {5, 0, 0}, false, -123},
      {"zero length", {0, 0, 1}, {0, 0, 1}, false, -123},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double t = -123;
    EXPECT_EQ(plane.IntersectSegment(twSegment3d(row.start, row.end), t), row.onSegment);
    EXPECT_DOUBLE_EQ(t, row.t);
  }
}

// ---------------------------------------------------------- extras

TEST(Plane, HandlesWalkTheExtentRectangle)
{
  twPlane3d p;
  p.origin = {0, 0, 5};
  p.umin = -1, p.umax = 3, p.vmin = -2, p.vmax = 4;
  // Handles 0 to 3 are the corners, with v changing fastest. 4 to 7 are the ends of the axes
  // through the origin, not the middles of the sides: u runs from -1 to 3 with its middle at 1,
  // but handle 6 is at u = 0.
  const twVec2d want[] = {{-1, -2}, {-1, 4}, {3, -2}, {3, 4}, {-1, 0}, {3, 0}, {0, -2}, {0, 4}};
  for (int h = 0; h < 8; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(p.GetHandleParams(h), want[h]);
    EXPECT_EQ(p.GetHandlePoint(h), twVec3d(want[h].x, want[h].y, 5));
  }
  EXPECT_EQ(p.GetHandleParams(8), twVec2d(0, 0));
}

TEST(Plane, HandleDistanceAndAngle)
{
  twPlane3d p;
  p.origin = {7, 7, 7};  // plane coordinates only
  p.umin = -1, p.umax = 3, p.vmin = -2, p.vmax = 4;
  struct Row {
    int handle;
    double distance, angle;
  };
  // A corner's distance and angle are the polar coordinates of its (u, v) position seen from the
  // plane origin: handle 3 at (3, 4) gives 5 and atan2(4, 3).
  const Row rows[] = {
      {0, std::sqrt(5.0), std::atan2(-2.0, -1.0)},
      {1, std::sqrt(17.0), std::atan2(4.0, -1.0)},
      {2, std::sqrt(13.0), std::atan2(-2.0, 3.0)},
      {3, 5, std::atan2(4.0, 3.0)},
      {4, 1, 0},  // axis ends: |extent|, no angle
      {5, 3, 0},
      {6, 2, 0},
      {7, 4, 0},
      {8, 0, 0},  // extent and flag handles have no position
      {12, 0, 0},
      {-1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.handle);
    EXPECT_DOUBLE_EQ(p.GetHandleDistance(row.handle), row.distance);
    EXPECT_DOUBLE_EQ(p.GetHandleAngle(row.handle), row.angle);
  }
}

TEST(Plane, HandleValuesMirrorOnlyAcrossSymmetricAxes)
{
  struct Row {
    const char* name;
    int handle;
    bool symmetric;
    float value;
    double umin, umax, vmin, vmax;
  };
  // Start: u from -1 to 3, v from -2 to 4.
  const Row rows[] = {
      {"umax, symmetric", 8, true, 2, -2, 2, -2, 4},
      {"umax alone", 8, false, 2, -1, 2, -2, 4},
      {"umin, symmetric", 9, true, -5, -5, 5, -2, 4},
      {"umin alone", 9, false, -5, -5, 3, -2, 4},
      {"vmax, symmetric", 10, true, 0.5f, -1, 3, -0.5, 0.5},
      {"vmax alone", 10, false, 0.5f, -1, 3, -2, 0.5},
      {"vmin, symmetric", 11, true, -3, -1, 3, -3, 3},
      {"vmin alone", 11, false, -3, -1, 3, -3, 4},
      {"a corner is not editable", 3, true, 9, -1, 3, -2, 4},
      {"nor a flag handle", 12, true, 9, -1, 3, -2, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twPlane3d p;
    p.umin = -1, p.umax = 3, p.vmin = -2, p.vmax = 4;
    p.symmetricU = p.symmetricV = row.symmetric;
    p.SetHandleValue(row.handle, row.value);
    EXPECT_EQ(p.umin, row.umin);
    EXPECT_EQ(p.umax, row.umax);
    EXPECT_EQ(p.vmin, row.vmin);
    EXPECT_EQ(p.vmax, row.vmax);
    EXPECT_EQ(p.GetHandleValue(8), row.umax);
    EXPECT_EQ(p.GetHandleValue(9), row.umin);
    EXPECT_EQ(p.GetHandleValue(10), row.vmax);
    EXPECT_EQ(p.GetHandleValue(11), row.vmin);
  }

  // The value arrives as a float and is stored as that float.
  twPlane3d p;
  p.SetHandleValue(8, 0.1f);
  // 0.1f widened to double is not 0.1, so the comparison needs the same cast.
  EXPECT_EQ(p.umax, static_cast<double>(0.1f));
  EXPECT_EQ(p.GetHandleValue(7), 0) << "only 8 to 11 carry a value";
  EXPECT_EQ(p.GetHandleValue(12), 0);
}

TEST(Plane, SwitchingSymmetryOnMirrorsTheMaximum)
{
  twPlane3d p;
  p.umin = -1, p.umax = 3, p.vmin = -2, p.vmax = 4;
  p.SetSymmetric(12, false);
  EXPECT_FALSE(p.symmetricU);
  EXPECT_EQ(p.umin, -1) << "switching off keeps the extents";
  // The maximum wins: umin becomes -umax = -3 and the earlier -1 is lost, so switching off and on
  // again does not restore the extents.
  p.SetSymmetric(12, true);
  EXPECT_TRUE(p.symmetricU);
  EXPECT_EQ(p.umin, -3);
  EXPECT_EQ(p.vmin, -2) << "v is not touched";

  // Writing the field alone mirrors nothing; vmin stays at -2 until SetSymmetric moves it to -4.
  p.symmetricV = false;
  p.SetSymmetric(13, true);
  EXPECT_TRUE(p.symmetricV);
  EXPECT_EQ(p.vmin, -4);

  const twPlane3d before = p;
  p.SetSymmetric(14, false);
  p.SetSymmetric(8, false);
  EXPECT_EQ(p, before) << "other handles are ignored";
}

TEST(Plane, HalfExtentsBoxAndAspect)
{
  twPlane3d p;
  // The magnitude of the argument counts, so -3 still gives a range in the right order, from -3 to
  // 3.
  p.SetHalfExtentU(-3);
  p.SetHalfExtentV(2);
  EXPECT_EQ(p.umin, -3);
  EXPECT_EQ(p.umax, 3);
  EXPECT_EQ(p.vmin, -2);
  EXPECT_EQ(p.vmax, 2);
  EXPECT_EQ(p.wmax, 1) << "the normal extent stays";
  // Width over height of the extents, 6 / 4.
  EXPECT_DOUBLE_EQ(p.GetAspect(), 1.5);

  p.umin = -1, p.vmin = 0.5;
  const twBox2d box = p.GetExtentBox();
  EXPECT_EQ(box.min, twVec2d(-1, 0.5));
  EXPECT_EQ(box.max, twVec2d(3, 2));

  struct Row {
    const char* name;
    double vmin, vmax;
    double aspect;
  };
  // The width is 4, so the tall row gives 4 / 8 = 0.5. A height that is not greater than zero
  // yields 1 instead: this covers 0, the inverted -6 and NaN, for which every ordered comparison
  // is false.
  const Row rows[] = {
      {"flat: vmin = vmax", 2, 2, 1},
      {"inverted v", 3, -3, 1},
      {"NaN height", std::nan(""), 2, 1},
      {"tall", -4, 4, 0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twPlane3d q;
    q.umin = -1, q.umax = 3;
    q.vmin = row.vmin, q.vmax = row.vmax;
    EXPECT_EQ(q.GetAspect(), row.aspect);
  }
}

TEST(Plane, SetAxesAndRotationMatrix)
{
  twPlane3d d;
  // Both axes are normalised and the normal follows from them: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  d.SetAxes({0, 3, 0}, {0, 0, 2});
  EXPECT_EQ(d.uAxis, twVec3d(0, 1, 0));
  EXPECT_EQ(d.vAxis, twVec3d(0, 0, 1));
  EXPECT_EQ(d.normal, twVec3d(1, 0, 0));

  const twPlane3f f = d.ToPlane3f();
  const twMat4f r = f.ToRotationMat4f();
  // World directions into (u, v, w) coordinates.
  EXPECT_EQ(r(0, 1), 1);
  // The rows are u, v and the normal, so multiplying a world direction by the matrix takes its dot
  // product with each axis. Here u points along y, v along z and the normal along x, which places
  // the three ones.
  EXPECT_EQ(r(1, 2), 1);
  EXPECT_EQ(r(2, 0), 1);
  EXPECT_EQ(r(3, 3), 1);
  EXPECT_EQ(r(0, 3), 0);
}

TEST(Plane, AngleOfPointAroundTheUAxis)
{
  const twPlane3f p({0, 0, 0}, {0, 0, 1});  // u = x, v = y
  const float quarter = static_cast<float>(kPi / 4), half = static_cast<float>(kPi / 2);
  struct Row {
    const char* name;
    twVec3f q;
    float angle;
  };
  // The angle is the height over the distance from the u axis, with v taken by magnitude. Thus (1,
  // -1, 1) gives the same quarter as (1, 1, 1), and the result stays between -pi/2 and pi/2. The
  // position along u has no effect.
  const Row rows[] = {
      {"in the plane", {5, 2, 0}, 0},
      {"in the plane, negative v", {5, -2, 0}, 0},
      {"above", {1, 1, 1}, quarter},
      {"above, negative v", {1, -1, 1}, quarter},
      {"below", {0, 2, -2}, -quarter},
      {"straight above the axis", {3, 0, 4}, half},
      {"straight below the axis", {3, 0, -4}, -half},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(p.AngleOfPoint(row.q), row.angle, 1e-6f);
  }
}

// ---------------------------------------------------------------- sphere

TEST(Sphere, StoresTheRadiusByMagnitude)
{
  // A negative radius must not swap the minimum and maximum extents: both sides come from the
  // magnitude 2.
  const twSphere3f s({1, 2, 3}, -2);
  EXPECT_EQ(s.origin, twVec3f(1, 2, 3));
  EXPECT_EQ(s.normal, twVec3f(0, 0, 1));
  EXPECT_EQ(s.uAxis, twVec3f(1, 0, 0));
  EXPECT_EQ(s.vAxis, twVec3f(0, 1, 0));
  EXPECT_EQ(s.umax, 2);
  EXPECT_EQ(s.vmax, 2);
  EXPECT_EQ(s.wmax, 2);
  EXPECT_EQ(s.umin, -2);
  EXPECT_EQ(s.vmin, -2);
  EXPECT_EQ(s.wmin, -2);
}

TEST(Sphere, EvaluateTakesLongitudeAndPolarAngle)
{
  twSphere3f s({1, 1, 1}, 1);
  s.umax = 3, s.vmax = 2, s.wmax = 0.5f;  // an ellipsoid
  const float pi = static_cast<float>(kPi);
  struct Row {
    const char* name;
    float longitude, polar;
    twVec3f want;
  };
  // Polar angle 0 is along the normal: 1 + 0.5 gives z = 1.5. At the equator the offset along u is
  // umax times the cosine of the longitude, so x = 1 + 3 = 4. The sine of the polar angle counts
  // by magnitude, otherwise -pi/2 would land at x = -2.
  const Row rows[] = {
      {"north pole", 0, 0, {1, 1, 1.5f}},
      {"south pole", 1, pi, {1, 1, 0.5f}},
      {"equator at longitude 0: +u", 0, pi / 2, {4, 1, 1}},
      {"equator at longitude pi/2: +v", pi / 2, pi / 2, {1, 3, 1}},
      {"negative polar angle mirrors to the same side", 0, -pi / 2, {4, 1, 1}},
  };
  // Through the base class the same two numbers would mean plain u and v offsets if Evaluate were
  // not virtual.
  const twPlane3f& asPlane = s;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(VecNear(s.Evaluate(row.longitude, row.polar), row.want, 1e-6));
    EXPECT_TRUE(VecNear(asPlane.Evaluate(row.longitude, row.polar), row.want, 1e-6)) << "dispatched virtually";
  }
}

TEST(Sphere, ContainsMeasuresAlongWorldAxes)
{
  const twSphere3f s({0, 0, 0}, 2);
  EXPECT_TRUE(s.Contains({0, 0, 0}));
  EXPECT_TRUE(s.Contains({2, 0, 0})) << "the surface is inside";
  EXPECT_FALSE(s.Contains({2.01f, 0, 0}));
  // Each coordinate is within the radius, but the squares add up: 2 * (1.5 / 2)^2 = 1.125, which
  // is above 1.
  EXPECT_FALSE(s.Contains({1.5f, 1.5f, 0}));

  // Semi-axis 3 belongs to u, which points along y here; the test still
  // divides the x difference by umax.
  twSphere3f e({0, 0, 0}, 1);
  e.umax = 3;
  e.uAxis = {0, 1, 0};
  e.vAxis = {-1, 0, 0};
  // (2.5 / 3)^2 is about 0.69 and inside, while the same distance along y is divided by 1 and
  // gives 6.25. Measuring along the turned axes would swap the two answers.
  EXPECT_TRUE(e.Contains({2.5f, 0, 0}));
  EXPECT_FALSE(e.Contains({0, 2.5f, 0}));

  // The sphere is destroyed through a pointer to its base, which requires a virtual destructor in
  // twPlane3f.
  const std::unique_ptr<twPlane3f> asPlane = std::make_unique<twSphere3f>(s);
  EXPECT_EQ(*asPlane, s);
}

TEST(Sphere, IntersectLineGivesFarThenNear)
{
  const twSphere3f s({1, 0, 0}, 2);
  struct Row {
    const char* name;
    twVec3f origin, direction;
    bool hit;
    double tFar, tNear;
  };
  // The far value is the larger t, not the larger distance: reversed, -4 comes before -8. Negative
  // values still count, as this is a line and not a ray. The chord passes the centre at distance
  // 1.2, so its half length is sqrt(4 - 1.44) = 1.6 and t is 5 + 1.6 and 5 - 1.6. Touching at a
  // single point is reported as a miss.
  const Row rows[] = {
      {"through the centre", {-5, 0, 0}, {1, 0, 0}, true, 8, 4},
      {"from inside", {1, 0, 0}, {0, 0, 1}, true, 2, -2},
      {"reversed", {-5, 0, 0}, {-1, 0, 0}, true, -4, -8},
      {"off-centre chord", {1, -5, 1.2f}, {0, 1, 0}, true, 6.6, 3.4},
      {"tangent", {-5, 2, 0}, {1, 0, 0}, false, 0, 0},
      {"miss", {-5, 3, 0}, {1, 0, 0}, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double tFar = -123, tNear = -123;
    EXPECT_EQ(s.IntersectLine(twLine3f::FromPointAndDirection(row.origin, row.direction), tFar, tNear),
              row.hit);
    EXPECT_NEAR(tFar, row.hit ? row.tFar : -123, 1e-5);
    EXPECT_NEAR(tNear, row.hit ? row.tNear : -123, 1e-5);
  }
}

}  // namespace
