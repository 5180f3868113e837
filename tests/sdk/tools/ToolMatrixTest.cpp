/*
 * Checks the builders for translation, scale and rotation matrices, the general 4x4 inverse, and
 * the conversion of quaternions to matrices. Results are mostly judged by their effect: a matrix
 * is applied to a point, or multiplied with its inverse and compared with the identity. The small
 * helpers at the top do that arithmetic independently of the library's own operators, and they fix
 * the convention as column vectors with the translation in the last column.
 */
#include "GeomTestSupport.h"

#include "twMat4.h"
#include "twMatrixBuilders.h"
#include "twQuat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

// Treats p as a column vector with w = 1. The bottom row is ignored and nothing is divided by w,
// so it suits affine matrices only; the tests look at elements of row 3 separately.
twVec3f TransformPoint(const twMat4f& m, const twVec3f& p)
{
  return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
          m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
          m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3)};
}

// The product applies b first and then a, so Multiply(translation, rotation) rotates a point
// before moving it.
twMat4f Multiply(const twMat4f& a, const twMat4f& b)
{
  twMat4f c;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      float sum = 0;
      for (int i = 0; i < 4; ++i)
        sum += a(r, i) * b(i, k);
      c(r, k) = sum;
    }
  return c;
}

void ExpectNearIdentity(const twMat4f& m, float tol)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, tol) << "element " << r << "," << c;
}

}  // namespace

TEST(MatrixBuilders, TranslationAndScaleMovePoints)
{
  const twMat4f move = MakeTranslationMat4f({1, -2, 3});
  // Small whole numbers and halves are exact in float, so strict equality holds: 10 + 1, 20 - 2,
  // 30 + 3.
  EXPECT_EQ(TransformPoint(move, {10, 20, 30}), twVec3f(11, 18, 33));
  EXPECT_EQ(move(3, 0), 0.0f);
  EXPECT_EQ(move(3, 3), 1.0f);

  const twMat4f scale = MakeScaleMat4f({2, 0.5f, -1});
  EXPECT_EQ(TransformPoint(scale, {10, 20, 30}), twVec3f(20, 10, -30));
  EXPECT_EQ(scale(3, 3), 1.0f);
  EXPECT_EQ(scale(0, 3), 0.0f);
}

TEST(MatrixBuilders, RotationTurnsRightHandedAboutTheAxis)
{
  // Each quarter turn names the axis pair it maps, which fixes the sign of the rotation about x, y
  // and z separately; a left-handed builder would send x to -y in the first row. The {0, 0, 5}
  // axis shows that the builder normalises it.
  struct Row {
    const char* name;
    twVec3f axis;
    float angle;
    twVec3f from, to;
  } rows[] = {
      {"quarter turn about z maps x to y", {0, 0, 1}, kPiF / 2, {1, 0, 0}, {0, 1, 0}},
      {"quarter turn about x maps y to z", {1, 0, 0}, kPiF / 2, {0, 1, 0}, {0, 0, 1}},
      {"quarter turn about y maps z to x", {0, 1, 0}, kPiF / 2, {0, 0, 1}, {1, 0, 0}},
      {"axis length does not matter", {0, 0, 5}, kPiF / 2, {1, 0, 0}, {0, 1, 0}},
      {"negative angle turns back", {0, 0, 1}, -kPiF / 2, {0, 1, 0}, {1, 0, 0}},
      {"third of a turn about the diagonal cycles the axes", {1, 1, 1}, 2 * kPiF / 3, {1, 0, 0}, {0, 1, 0}},
      {"points on the axis stay", {1, 2, 3}, 1.3f, {2, 4, 6}, {2, 4, 6}},
      {"half turn about x flips y and z", {1, 0, 0}, kPiF, {1, 2, 3}, {1, -2, -3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4f m = MakeRotationMat4f(row.axis, row.angle);
    ExpectNear(TransformPoint(m, row.from), row.to, 2e-6f);
    // A rotation: orthonormal rows, determinant +1.
    const twVec3f r0(m(0, 0), m(0, 1), m(0, 2)), r1(m(1, 0), m(1, 1), m(1, 2)), r2(m(2, 0), m(2, 1), m(2, 2));
    EXPECT_NEAR(r0.Dot(r1), 0, 1e-6f);
    EXPECT_NEAR(r0.Length(), 1, 1e-6f);
    // A mirror also has perpendicular unit rows, but its determinant is -1.
    EXPECT_NEAR(Determinant3x3(r0, r1, r2), 1, 1e-6f);
    EXPECT_EQ(m(3, 3), 1.0f);
    EXPECT_EQ(m(0, 3), 0.0f);
  }
}

TEST(Mat4fInverse, IdentityIsItsOwnInverse)
{
  // A default-constructed matrix is the identity, not zeros, and its inverse must match it
  // exactly.
  EXPECT_EQ(twMat4f().Inverse(), twMat4f());
}

TEST(Mat4fInverse, ProductWithTheInverseIsTheIdentity)
{
  // Several rows are aimed at the choice of pivot in an elimination. A zero in the first position
  // forces a row exchange, and the negative entries require candidates to be compared by
  // magnitude. Dividing by 1e-6 instead of -1 would blow a rounding error of about 6e-8 up to
  // 0.06, far beyond the 1e-4 allowed.
  struct Row {
    const char* name;
    twMat4f m;
  } rows[] = {
      {"general", {2, -1, 0, 3, 4, 1, -2, 0, -1, 5, 3, 1, 0.5f, 0, 7, -2}},
      {"zero in the first pivot position", {0, 1, 2, 3, 1, 0, 1, 0, 2, 1, 0, 4, 1, 1, 1, 1}},
      {"permutation", {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}},
      {"negative pivot below a zero", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"tiny entry above a large negative one", {1e-6f, 1, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rigid transform",
       Multiply(MakeTranslationMat4f({10, -20, 5}), MakeRotationMat4f({1, 2, 3}, 0.8f))},
      {"scaled", Multiply(MakeScaleMat4f({0.5f, 4, 2}), MakeRotationMat4f({0, 1, 1}, 2.0f))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4f inv = row.m.Inverse();
    ExpectNearIdentity(Multiply(row.m, inv), 1e-4f);
    ExpectNearIdentity(Multiply(inv, row.m), 1e-4f);
  }
}

TEST(Mat4fInverse, UndoesATranslation)
{
  const twMat4f inv = MakeTranslationMat4f({1, 2, 3}).Inverse();
  EXPECT_EQ(inv, MakeTranslationMat4f({-1, -2, -3}));
}

TEST(Mat4fInverse, SingularMatricesGiveAFiniteResult)
{
  // No inverse exists for these, so only finite elements are required; the values themselves are
  // not fixed, and callers can't recognise a singular matrix from them here.
  struct Row {
    const char* name;
    twMat4f m;
  } rows[] = {
      {"zero matrix", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"two equal rows", {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 1, 5, 0, 2, 1}},
      {"zero column", {1, 0, 3, 4, 2, 0, 1, 4, 0, 0, 0, 1, 5, 0, 2, 1}},
      {"flattening projection", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4f inv = row.m.Inverse();
    for (float v : inv.m)
      EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(QuaternionFloat, NormaliseDividesByTheLength)
{
  // The components are given as x, y, z, w. The length is sqrt(9 + 16) = 5, hence 0.6 and 0.8.
  const twQuat4f q = NormalizeQuaternion(twQuat4f(0, 3, 0, 4));
  EXPECT_FLOAT_EQ(q.x, 0);
  EXPECT_FLOAT_EQ(q.y, 0.6f);
  EXPECT_FLOAT_EQ(q.z, 0);
  EXPECT_FLOAT_EQ(q.w, 0.8f);
  // A zero quaternion has no direction to keep, so it becomes the identity rotation instead of
  // NaNs.
  EXPECT_EQ(NormalizeQuaternion(twQuat4f(0, 0, 0, 0)), twQuat4f(0, 0, 0, 1));
}

TEST(QuaternionFloat, ToMatrixNormalisesAndFallsBackToIdentityWhenTooShort)
{
  // Sine and cosine of 45 degrees: a quaternion holds half the angle, so this pair makes a 90
  // degree turn.
  const float h = std::sqrt(0.5f);
  // The cutoff lies between the squared lengths 1e-18, which gives the identity, and 1e-14, which
  // is still normalised. The tiny x row is the telling one: normalised, it would be a half turn
  // about x and give (1, -2, -3), while a tiny w would give the identity either way.
  struct Row {
    const char* name;
    twQuat4f q;
    twVec3f from, to;
  } rows[] = {
      {"squared length 1e-18 is the identity", {0, 0, 0, 1e-9f}, {1, 2, 3}, {1, 2, 3}},
      {"zero is the identity", {0, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"tiny x is the identity too", {1e-9f, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"quarter turn about z", {0, 0, h, h}, {1, 0, 0}, {0, 1, 0}},
      {"unnormalised quarter turn about z", {0, 0, 2, 2}, {1, 0, 0}, {0, 1, 0}},
      {"small but long enough: half turn about z", {0, 0, 1e-7f, 0}, {1, 2, 3}, {-1, -2, 3}},
      {"half turn about x", {1, 0, 0, 0}, {1, 2, 3}, {1, -2, -3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4f m = QuaternionToMatrix(row.q);
    ExpectNear(TransformPoint(m, row.from), row.to, 1e-6f);
    EXPECT_EQ(m(3, 3), 1.0f);
  }
  EXPECT_EQ(QuaternionToMatrix(twQuat4f(0, 0, 0, 1e-9f)), twMat4f());
}
