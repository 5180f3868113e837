/*
 * Tests a rigid fit of paired points together with an eigenvector search and a
 * quaternion-to-matrix conversion. Many cases move a point set by a known quaternion and
 * translation, hand both sets to horn_align, and then compare its seven outputs with that motion
 * or map the points again and measure how far they land from their targets. The output holds the
 * quaternion first, w leading, then the translation. Cases where the fit is refused prefill the
 * output with 9 to show that it stays untouched, and some also pin the printed message.
 */
#include "twHornAlign.h"

#include "GeomTestSupport.h"
#include "SymmetricEigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Same order as out[0] to out[3]. Rotate relies on unit length, which FromAxisAngle provides by
// normalising the axis.
struct Quat {
  double w, x, y, z;
};

// The axis is taken by value, so normalising it leaves the caller's vector alone and rows may give
// axes of other than unit length. A quarter turn about z gives (0.7071, 0, 0, 0.7071).
Quat FromAxisAngle(twVec3d axis, double angle)
{
  axis.Normalize();
  const double s = std::sin(angle / 2);
  return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

// v' = v + 2w (u × v) + 2 u × (u × v) for the unit quaternion (w, u).
twVec3d Rotate(const Quat& q, const twVec3d& v)
{
  // For a quarter turn about z and v = (1, 0, 0), u is (0, 0, 0.7071) and uv is (0, 0.7071, 0).
  // The second term then adds (0, 1, 0) and the third (-1, 0, 0), which leaves (0, 1, 0).
  const twVec3d u(q.x, q.y, q.z);
  const twVec3d uv = u.Cross(v);
  return v + uv * (2 * q.w) + u.Cross(uv) * 2.0;
}

// q and -q are the same rotation.
double QuatDistance(const double out[7], const Quat& e)
{
  // Taking the smaller distance matters because the fit may return either sign: a perfect answer
  // with the opposite sign would otherwise measure 2.
  auto distance = [&](double sign) {
    const double dw = out[0] - sign * e.w, dx = out[1] - sign * e.x;
    const double dy = out[2] - sign * e.y, dz = out[3] - sign * e.z;
    return std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz);
  };
  return std::min(distance(1), distance(-1));
}

Quat OutQuat(const double out[7]) { return {out[0], out[1], out[2], out[3]}; }

// Works in double and rounds once, when the result is stored as float. That rounding of the
// targets is what the tolerances in the tests have to allow for.
std::vector<twVec3f> Move(const std::vector<twVec3f>& points, const Quat& q, const twVec3d& t)
{
  std::vector<twVec3f> moved;
  for (const twVec3f& p : points)
    moved.push_back(twVec3f(Rotate(q, twVec3d(p)) + t));
  return moved;
}

// Largest distance between a moved point of A and its partner in B.
double WorstResidual(const double out[7], const std::vector<twVec3f>& a, const std::vector<twVec3f>& b)
{
  // Pairs go by index over a, so b must be at least as long. An empty a gives 0.
  const twVec3d t(out[4], out[5], out[6]);
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, (Rotate(OutQuat(out), twVec3d(a[i])) + t - twVec3d(b[i])).Length());
  return worst;
}

// Aligns a onto b and checks that the rotation q is recovered and every
// point lands on its target; false when the fit was refused.
bool ExpectRecovered(const std::vector<twVec3f>& a, const std::vector<twVec3f>& b, const Quat& q,
                     double quat_tol, double residual_tol, double out[7])
{
  // Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value.
  // The early return keeps the checks below off an output that a refused fit leaves unset. True
  // means that the fit was accepted, even if a tolerance was missed.
  const bool ok = horn_align(a, b, out);
  EXPECT_TRUE(ok);
  if (!ok)
    return false;
  EXPECT_LT(QuatDistance(out, q), quat_tol);
  EXPECT_LT(WorstResidual(out, a, b), residual_tol);
  return true;
}

// Four points that do not share a plane, with unequal distances from the origin, so that they
// determine the rotation fully.
const std::vector<twVec3f> kMarkers = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 1, 1}};

}  // namespace

TEST(HornAlign, RecoversKnownRigidMotions)
{
  struct Row {
    const char* name;
    std::vector<twVec3f> points;
    twVec3d axis;
    double angle;
    twVec3d translation;
  } rows[] = {
      {"quarter turn about z", kMarkers, {0, 0, 1}, kPi / 2, {0, 0, 0}},
      {"quarter turn about z and a translation", kMarkers, {0, 0, 1}, kPi / 2, {5, -2, 1}},
      {"pure translation of three markers", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {1, 0, 0}, 0, {1, 2, 3}},
      {"half turn about x", kMarkers, {1, 0, 0}, kPi, {0, 0, 0}},
      {"half turn about a skew axis", kMarkers, {1, -2, 0.5}, kPi, {-3, 0, 7}},
      {"tiny rotation", kMarkers, {0.3, 0.4, 0.5}, 1e-3, {0.5, 0.5, 0.5}},
      {"large rotation far from the origin", kMarkers, {-1, 1, 2}, 2.5, {1000, -2000, 500}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Quat expected = FromAxisAngle(row.axis, row.angle);
    const std::vector<twVec3f> b = Move(row.points, expected, row.translation);
    double out[7];
    const bool ok = horn_align(row.points, b, out);
    EXPECT_TRUE(ok);
    if (!ok)
      continue;
    EXPECT_LT(QuatDistance(out, expected), 1e-5);
    // Tighter than the distance check above, which would let a length error of nearly 1e-5
    // through.
    EXPECT_NEAR(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3], 1.0, 1e-12);
    // Far from the origin the float targets themselves are only good to ~1e-4.
    const double tol = 1e-5 * std::max(1.0, row.translation.Length());
    // The tolerance grows with the shift: (1000, -2000, 500) has length 2291, which allows 0.023,
    // while a zero translation keeps 1e-5.
    EXPECT_NEAR(out[4], row.translation.x, tol);
    EXPECT_NEAR(out[5], row.translation.y, tol);
    EXPECT_NEAR(out[6], row.translation.z, tol);
  }
}

TEST(HornAlign, QuarterTurnAboutZIsTheExpectedQuaternion)
{
  // Written out by hand so that the direction of the turn is checked without FromAxisAngle or
  // Rotate; an error of convention shared by those helpers and the fit would pass the other tests.
  const std::vector<twVec3f> b = {{0, 1, 0}, {-2, 0, 0}, {0, 0, 3}, {-1, 1, 1}};  // (x, y, z) -> (-y, x, z)
  double out[7];
  ASSERT_TRUE(horn_align(kMarkers, b, out));
  // Brings the quaternion to positive w. This is a stable choice here because w is about 0.707 in
  // magnitude, far from zero.
  const double sign = out[0] < 0 ? -1 : 1;
  EXPECT_NEAR(sign * out[0], std::cos(kPi / 4), 1e-7);
  EXPECT_NEAR(sign * out[1], 0, 1e-7);
  EXPECT_NEAR(sign * out[2], 0, 1e-7);
  EXPECT_NEAR(sign * out[3], std::sin(kPi / 4), 1e-7);
  for (int i = 4; i < 7; ++i)
    EXPECT_NEAR(out[i], 0, 1e-6);
}

TEST(HornAlign, SymmetricMarkerLayoutsAlign)
{
  // Markers at the corners of an octahedron give Horn's matrix a triple
  // eigenvalue below the one wanted.
  const std::vector<twVec3f> octahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  struct Row {
    const char* name;
    twVec3d axis;
    double angle;
  } rows[] = {
      {"identity", {0, 0, 1}, 0},
      {"turn about a skew axis", {1, 2, 3}, 0.7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Quat q = FromAxisAngle(row.axis, row.angle);
    // An octahedron maps onto itself under many turns, but the pairs are matched by index, so just
    // one rotation fits and the quaternion can still be checked.
    const std::vector<twVec3f> b = Move(octahedron, q, {4, 5, 6});
    double out[7];
    ExpectRecovered(octahedron, b, q, 1e-5, 1e-5, out);
  }
}

TEST(HornAlign, CollinearMarkersStillMapOntoTheirTargets)
{
  // The turn about the line is free; any answer that maps the markers will do.
  const std::vector<twVec3f> line = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {4, 4, 0}};
  const Quat q = FromAxisAngle({0, 1, 1}, 1.1);
  const std::vector<twVec3f> b = Move(line, q, {-1, 2, 0.5});
  double out[7];
  ASSERT_TRUE(horn_align(line, b, out));
  EXPECT_LT(WorstResidual(out, line, b), 1e-5);
}

TEST(HornAlign, RecoversRandomRigidMotionsOfFiftyPoints)
{
  // The fixed seed makes runs repeatable on one toolchain. The standard library's distributions
  // may differ between implementations, so the tolerances should not be tuned to particular draws.
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> coord(-10, 10), unit(-1, 1), angle(0, kPi);
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    std::vector<twVec3f> a;
    for (int i = 0; i < 50; ++i)
      a.push_back(twVec3f(twVec3d(coord(rng), coord(rng), coord(rng))));
    // The drawn axis need not have unit length, since FromAxisAngle normalises it. Angles up to a
    // half turn are enough, because the axis can point either way.
    const Quat q = FromAxisAngle({unit(rng), unit(rng), unit(rng)}, angle(rng));
    const twVec3d t(10 * coord(rng), 10 * coord(rng), 10 * coord(rng));
    const std::vector<twVec3f> b = Move(a, q, t);
    double out[7];
    if (ExpectRecovered(a, b, q, 1e-6, 2e-5, out)) {
      EXPECT_LT((twVec3d(out[4], out[5], out[6]) - t).Length(), 1e-5);
    }
  }
}

TEST(HornAlign, LongThinStripFarFromTheOriginAligns)
{
  // A strip scanned along one edge: 1000 points over 200 units in x, a
  // millimetre-scale spread across, placed far from the origin.
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> along(0, 200), across(-0.05, 0.05), unit(-1, 1), angle(0, kPi);
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    std::vector<twVec3f> a;
    for (int i = 0; i < 1000; ++i)
      a.push_back(twVec3f(twVec3d(500 + along(rng), 300 + across(rng), 200 + across(rng))));
    const Quat q = FromAxisAngle({unit(rng), unit(rng), unit(rng)}, angle(rng));
    const twVec3d t(50 * unit(rng), 50 * unit(rng), 50 * unit(rng));
    const std::vector<twVec3f> b = Move(a, q, t);
    // The float targets near 700 carry ~3e-5 of rounding; the turn about
    // the strip's own axis is fixed by the thin spread alone.
    double out[7];
    // Rounding of 3e-5 against a half-width of 0.05 is an angle of about 6e-4 for a single point,
    // more than the tolerance. Meeting 1e-4 therefore depends on the error averaging out over the
    // 1000 points.
    ExpectRecovered(a, b, q, 1e-4, 1e-4, out);
  }
}

TEST(HornAlign, UsesOnlyAsManyTargetsAsThereArePoints)
{
  std::vector<twVec3f> b = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}, {1, 2, 4}};
  const std::vector<twVec3f> a = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // If the spare targets entered the mean, its x would be (1 + 2 + 1 + 1 + 100) / 5 = 21 instead
  // of 4/3, and the translation would be far off (1, 2, 3).
  b.push_back({100, -50, 7});  // unpaired
  double out[7];
  ASSERT_TRUE(horn_align(a, b, out));
  EXPECT_LT(QuatDistance(out, {1, 0, 0, 0}), 1e-6);
  EXPECT_NEAR(out[4], 1, 1e-6);
  EXPECT_NEAR(out[5], 2, 1e-6);
  EXPECT_NEAR(out[6], 3, 1e-6);
}

TEST(HornAlign, TooFewPairsAreRefusedWithAMessage)
{
  const std::vector<twVec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (size_t count : {0u, 1u, 2u}) {
    SCOPED_TRACE(count);
    // Shortens the first set alone; the three targets stay, so the refusal comes from the number
    // of pairs.
    const std::span<const twVec3f> a(points.data(), count);
    double out[7] = {9, 9, 9, 9, 9, 9, 9};
    testing::internal::CaptureStdout();
    const bool ok = horn_align(a, points, out);
    // Ends the capture before the first EXPECT, since gtest prints its failures to stdout and they
    // would otherwise be swallowed.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed,
              "horn_align() was given " + std::to_string(count) + " pairs, while at least 3 are required\n");
    for (double v : out)
      EXPECT_EQ(v, 9);
  }
}

TEST(HornAlign, ShorterTargetSetIsRefused)
{
  const std::vector<twVec3f> a = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<twVec3f> b = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  double out[7] = {9, 9, 9, 9, 9, 9, 9};
  // Three pairs would meet the minimum, yet the call is refused: spare targets are accepted, but
  // every point needs a partner.
  EXPECT_FALSE(horn_align(a, b, out));
  for (double v : out)
    EXPECT_EQ(v, 9);
}

TEST(HornAlign, CoincidentPointsGiveNoRotation)
{
  struct Row {
    const char* name;
    std::vector<twVec3f> a, b;
  } rows[] = {
      {"all points equal", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
      {"first set collapsed to a point", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double out[7] = {9, 9, 9, 9, 9, 9, 9};
    testing::internal::CaptureStderr();
    const bool ok = horn_align(row.a, row.b, out);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    // The same text as for the zero matrix below, so the refusal comes from the eigenvector step
    // and not from the pair count. Centring a collapsed set leaves zero vectors, and one such set
    // is enough to make every product in Horn's matrix zero.
    EXPECT_EQ(printed, "maxEigenVector():\nLU_factor failed! (4)\nreturn identity quaternion\n");
    for (double v : out)
      EXPECT_EQ(v, 9);
  }
}

TEST(MaxEigenVector, FindsTheEigenvectorOfTheLargestEigenvalue)
{
  const double diagonal[4][4] = {{1, 0, 0, 0}, {0, 5, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, -7}};
  double q[4];
  ASSERT_TRUE(maxEigenVector(diagonal, q));
  // An eigenvector's sign is free, hence the absolute value. The -7 entry has the larger
  // magnitude, but 5 at index 1 is the largest value.
  EXPECT_NEAR(std::fabs(q[1]), 1, 1e-12);
  EXPECT_NEAR(q[0], 0, 1e-12);
  EXPECT_NEAR(q[2], 0, 1e-12);
  EXPECT_NEAR(q[3], 0, 1e-12);

  // The largest eigenvalue is not the one of largest magnitude.
  const double negative_dominant[4][4] = {{-9, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}};
  // A plain power iteration would settle on -9 at index 0; the expected answer is 2 at index 2.
  ASSERT_TRUE(maxEigenVector(negative_dominant, q));
  EXPECT_NEAR(std::fabs(q[2]), 1, 1e-12);
}

TEST(MaxEigenVector, MatchesJacobiOnRandomSymmetricMatrices)
{
  std::mt19937 rng(31337);
  std::uniform_real_distribution<double> pick(-3, 3);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    double n[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j)
        n[i][j] = n[j][i] = pick(rng);
    const SymmetricEigen4 reference = JacobiEigen4(n);
    // Reference values are in ascending order, so the last two give the gap below the largest.
    if (reference.values[3] - reference.values[2] < 1e-3)
      continue;  // the eigenvector of a near-double eigenvalue is ill-defined
    double q[4];
    const bool ok = maxEigenVector(n, q);
    EXPECT_TRUE(ok);
    if (!ok)
      continue;
    const std::array<double, 4>& e = reference.vectors[3];
    // Both vectors have unit length, so the product is the cosine of the angle between them. A
    // deficit of 1e-9 corresponds to about 4.5e-5 radians.
    const double dot = q[0] * e[0] + q[1] * e[1] + q[2] * e[2] + q[3] * e[3];
    EXPECT_NEAR(std::fabs(dot), 1, 1e-9);
  }
}

TEST(MaxEigenVector, ZeroMatrixReportsFailureAndGivesTheIdentity)
{
  const double zero[4][4] = {};
  double q[4] = {9, 9, 9, 9};
  testing::internal::CaptureStderr();
  const bool ok = maxEigenVector(zero, q);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_EQ(printed, "maxEigenVector():\nLU_factor failed! (4)\nreturn identity quaternion\n");
  // Unlike horn_align, which leaves its output alone on this failure, maxEigenVector overwrites q,
  // so a caller that ignores the result still holds a valid rotation.
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], 0);
  EXPECT_EQ(q[2], 0);
  EXPECT_EQ(q[3], 0);
}

TEST(QuaternionToRotation3d, BuildsTheRotationWithoutNormalising)
{
  const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
  const double quarter_z[4] = {c, 0, 0, s};
  double r[3][3];
  QuaternionToRotation3d(quarter_z, r);
  // Column 0 is the image of the x axis, (0, 1, 0). The sign of the off-diagonal pair tells the
  // matrix from its transpose, which would turn the other way.
  const double expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(r[i][j], expected[i][j], 1e-15) << i << "," << j;

  // Entries are quadratic in the quaternion, so doubling it scales the matrix by four: w * w = 4
  // on the diagonal. Callers that need a pure rotation must pass a unit quaternion.
  const double doubled_identity[4] = {2, 0, 0, 0};
  QuaternionToRotation3d(doubled_identity, r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(r[i][j], i == j ? 4.0 : 0.0);
}
