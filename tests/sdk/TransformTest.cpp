/*
 * Pins down the conventions shared by the 4x4 matrices, the quaternions and the column-major
 * transform: where the translation is stored, which factor of a product acts first, when the
 * projective divide is guarded and which matrices count as singular. Most tests send a few points
 * through a matrix and compare them with images worked out by hand. Comparisons are exact where
 * the arithmetic is exact or where two functions must share the same steps, and use a tolerance
 * elsewhere. The same cases are often run in double and in float, because the two differ in their
 * cut-offs.
 */
#include "GeomTestSupport.h"

#include "twMat4.h"
#include "twQuat4.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <type_traits>

namespace {

// Relies on the default constructor giving the identity, which the first test below checks element
// by element.
bool IsIdentity(const twMat4d& m) { return m == twMat4d(); }

// ------------------------------------------------------------ row-major

TEST(Mat4, DefaultsToIdentityAndStoresRowsInOrder)
{
  const twMat4d id;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(id(r, c), r == c ? 1.0 : 0.0);
  EXPECT_EQ(twMat4f()(3, 3), 1.0f);

  // Each entry is its array index plus 1, so a wrong index shows at once: m(2, 1) is element 4 * 2
  // + 1 = 9 and holds 10.
  twMat4d m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(m(0, 3), 4);  // element 4r + c
  EXPECT_EQ(m(2, 1), 10);
  EXPECT_EQ(m.m[7], 8);
  m.SetIdentity();
  EXPECT_TRUE(IsIdentity(m));
}

TEST(Mat4, TransformPointUsesTranslationColumnAndProjectiveRow)
{
  const twVec3d p(1, 2, 3);
  struct Row {
    const char* name;
    twMat4d m;
    twVec3d want;
  };
  // The expected point is the matrix times (1, 2, 3, 1), divided by w. In the rotation row the
  // first matrix row gives x = -2 and the second gives y = 1. The last four rows bracket the
  // guard: a w of size 1e-9 is replaced by 1 and leaves the point alone, while 1e-7 is divided by
  // and gives 1 / 1e-7 = 1e7.
  const Row rows[] = {
      {"identity", {}, {1, 2, 3}},
      {"translation in elements 3, 7, 11", {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}, {6, 8, 10}},
      {"rotation about z", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {-2, 1, 3}},
      {"w = 2 halves", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}, {0.5, 1, 1.5}},
      {"w from the point: w = z = 3", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {1.0 / 3, 2.0 / 3, 1}},
      {"w = 1e-9 counts as 1", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-9}, {1, 2, 3}},
      {"w = -1e-9 counts as 1", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1e-9}, {1, 2, 3}},
      {"w = 0 counts as 1", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {1, 2, 3}},
      {"w = 1e-7 is divided by", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-7}, {1e7, 2e7, 3e7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twVec3d q = TransformPointMat4d(row.m, p);
    // The tolerance grows with the expected point, because the last row is about 3.7e7 long and a
    // fixed 1e-9 would lie below its rounding error.
    EXPECT_TRUE(VecNear(q, row.want, 1e-9 * (1 + row.want.Length())));
    const twVec2d s = ProjectToScreen(row.m, p);
    // Exact on purpose: the screen projection must go through the same divide and guard as the
    // point transform and just drop z.
    EXPECT_EQ(s.x, q.x);
    EXPECT_EQ(s.y, q.y);
    // Single precision, row-major and column-major, through the one guard.
    const twMat4f single(row.m);
    const twVec3f pf(p);
    const twVec3d want = row.want;
    // Much wider than the double tolerance, since a float carries about seven decimal digits.
    const double tolerance = 1e-5 * (1 + want.Length());
    EXPECT_TRUE(VecNear(twVec3d(TransformPointGuarded(single, pf)), want, tolerance));
    EXPECT_TRUE(VecNear(twVec3d(ToXformf(single).TransformPointGuarded(pf)), want, tolerance));
  }
}

TEST(Mat4, StorageOrdersConvertIntoTheSameMatrix)
{
  const twMat4f m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
  const twXformf xf = ToXformf(m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(xf(r, c), m(r, c));
  EXPECT_EQ(xf.m[12], 4.0f) << "translation moves to elements 12 to 14";
  EXPECT_EQ(ToMat4f(xf), m);
  // Products agree in both layouts.
  const twMat4f t = TranslationMat4f({1, 2, 3}) * ScalingMat4f({2, 3, 4});
  // The right factor acts first: (1, 1, 1) is scaled to (2, 3, 4) and then moved by (1, 2, 3) to
  // (3, 5, 7).
  EXPECT_EQ(TransformPointGuarded(t, {1, 1, 1}), twVec3f(3, 5, 7));
  EXPECT_EQ((ToXformf(TranslationMat4f({1, 2, 3})) * ToXformf(ScalingMat4f({2, 3, 4}))).TransformPoint({1, 1, 1}),
            twVec3f(3, 5, 7));
  EXPECT_EQ(TransformVectorMat4f(t, {1, 1, 1}), twVec3f(2, 3, 4)) << "vectors skip the translation";
}

// The widget layout: the floats of a matrix built with Translate, Rotate
// and Multiply are a twXformf as they stand, each step acting
// after the ones before it.
TEST(Mat4, WidgetLayoutStepsActInTheOrderTheyAreTaken)
{
  const twVec3f c(1, 2, 3);
  // Copies the sixteen floats without reordering them. ToXformf would keep the (row, column)
  // meaning instead, which is the transpose of what the widget layout needs.
  const auto asXform = [](const twMat4f& m) {
    twXformf xf;
    std::copy(std::begin(m.m), std::end(m.m), xf.m);
    return xf;
  };
  // A quarter turn about z through c.
  const float h = std::sqrt(0.5f);
  twMat4f turn;
  // Moves c to the origin, turns there and moves back. The point c + (1, 0, 0) becomes (1, 0, 0),
  // then (0, 1, 0), then c + (0, 1, 0). Without the first and last steps the turn would be about
  // the world origin.
  turn.Translate(-c.x, -c.y, -c.z);
  // h is both the sine and the cosine of 45 degrees, half of the quarter turn. Rotate takes the
  // scalar part first, whereas twQuat4 stores it last.
  turn.Rotate(h, 0, 0, h);
  turn.Translate(c.x, c.y, c.z);
  EXPECT_TRUE(VecNear(twVec3d(asXform(turn).TransformPoint(c + twVec3f(1, 0, 0))), twVec3d(c + twVec3f(0, 1, 0)),
                      1e-6));

  // Scaling by (2, 3, 4) along axes turned by that quarter turn, about c:
  // the frame's x axis is the world's y.
  twMat4f frame;
  frame.Rotate(h, 0, 0, h);
  const twXformf axes = asXform(frame);
  // Turns world directions back into the frame's axes. RigidInverse is enough because the frame
  // holds a rotation and nothing else.
  const twXformf back = ToXformf(ToMat4f(axes).RigidInverse());
  twMat4f scale;
  scale.Translate(-c.x, -c.y, -c.z);
  // Multiply works on the widget layout, so the floats are again carried over as they stand; a
  // conversion by ToMat4f would transpose them and turn the wrong way.
  twMat4f backRaw;
  std::copy(std::begin(back.m), std::end(back.m), backRaw.m);
  scale.Multiply(backRaw);
  // A scaling matrix is diagonal and so reads the same in both layouts, which is why it needs no
  // copying.
  scale.Multiply(ScalingMat4f({2, 3, 4}));
  scale.Multiply(frame);
  scale.Translate(c.x, c.y, c.z);
  const twXformf s = asXform(scale);
  // Traced for this point: the offset (0, 1, 0) becomes (1, 0, 0) in the frame, is scaled by 2 to
  // (2, 0, 0) and is turned back to (0, 2, 0). The next point's offset (1, 0, 0) becomes (0, -1,
  // 0) in the frame, so it takes the factor 3. The z axis is shared by both systems and takes 4.
  EXPECT_TRUE(VecNear(twVec3d(s.TransformPoint(c + twVec3f(0, 1, 0))), twVec3d(c + twVec3f(0, 2, 0)), 1e-6));
  EXPECT_TRUE(VecNear(twVec3d(s.TransformPoint(c + twVec3f(1, 0, 0))), twVec3d(c + twVec3f(3, 0, 0)), 1e-6));
  EXPECT_TRUE(VecNear(twVec3d(s.TransformPoint(c + twVec3f(0, 0, 1))), twVec3d(c + twVec3f(0, 0, 4)), 1e-6));
  EXPECT_TRUE(VecNear(twVec3d(s.TransformPoint(c)), twVec3d(c), 1e-6)) << "the centre stays";
}

TEST(Mat4, InverseUndoesTheTransform)
{
  struct Row {
    const char* name;
    twMat4d m;
  };
  const Row rows[] = {
      {"rigid", {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
      {"scaled and sheared", {2, 0.5, 0, -1, 0, 3, 0, 0, 0.25, 0, 0.5, 4, 0, 0, 0, 1}},
      {"needs row exchange", {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 1}},
  };
  // The third matrix is projective with w = z + 1, which is 1, 4 and -3 for these points. A point
  // with z = -1 would give w = 0 and fall into the guard, and the round trip would not bring it
  // back.
  const twVec3d points[] = {{0, 0, 0}, {1, -2, 3}, {0.5, 7, -4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4d inv = row.m.Inverse();
    for (const twVec3d& p : points)
      EXPECT_TRUE(VecNear(TransformPointMat4d(inv, TransformPointMat4d(row.m, p)), p, 1e-12));
  }
}

TEST(Mat4, InverseOfIdentityIsIdentityAndSingularIsNotReported)
{
  EXPECT_TRUE(IsIdentity(twMat4d().Inverse()));
  // The unchecked form answers a singular matrix with whatever the
  // elimination leaves, and never NaN from a zero pivot.
  const twMat4d flat(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  const twMat4d inv = flat.Inverse();
  for (double e : inv.m)
    EXPECT_TRUE(std::isfinite(e));
  EXPECT_EQ(inv(2, 2), 1) << "the zero pivot's row is left unscaled";
}

TEST(Mat4, InverseCheckedAcceptsInvertibleMatrices)
{
  struct Row {
    const char* name;
    twMat4d m;
    // What InverseChecked should answer after the same matrix is narrowed to float.
    bool regularInFloat;
  };
  // The tiny row has a determinant of 2e-120 and must still be accepted, so singularity has to be
  // judged against the size of the entries and not by a fixed limit. The perspective row has a
  // zero in its last diagonal element and the row-exchange matrix one in its first, so a zero on
  // the diagonal alone is no reason to refuse.
  const Row rows[] = {
      {"identity", {}, true},
      {"rigid", {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, true},
      {"needs row exchange", {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 1}, true},
      {"perspective", {1.5, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2, -2.2, 0, 0, -1, 0}, true},
      {"uniformly tiny entries", {1e-30, 0, 0, 0, 0, 2e-30, 0, 0, 0, 0, 1e-30, 0, 0, 0, 0, 1e-30}, true},
      // 1e-10 beside 1 is far below float resolution: singular in float.
      {"ill-conditioned but regular", {1, 0, 0, 0, 0, 1e-10, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Filled with nines so that an element the call fails to write would differ from the expected
    // inverse.
    twMat4d checked(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    ASSERT_TRUE(row.m.InverseChecked(checked));
    EXPECT_EQ(checked, row.m.Inverse()) << "the same elimination as the unchecked form";

    const twMat4f f(row.m);
    twMat4f fchecked;
    EXPECT_EQ(f.InverseChecked(fchecked), row.regularInFloat);
    // A refused inversion leaves its output alone, so there is an inverse to compare only in the
    // regular case.
    if (row.regularInFloat) {
      EXPECT_EQ(fchecked, f.Inverse());
    }
  }
}

TEST(Mat4, InverseCheckedRefusesSingularMatricesAndLeavesTheOutputAlone)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    twMat4d m;
  };
  // In the arithmetic progression the first row plus the third equals twice the second, so the
  // rows are dependent although no entry shows it. At the scale of 1e8 the rounding noise grows by
  // the same factor, and a fixed limit that catches the small case would miss the large one.
  // Ordered comparisons with NaN are false, so a check that asks just whether the pivot is below a
  // limit would let the NaN entry pass.
  const Row rows[] = {
      {"zero matrix", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"flattening projection", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"two equal rows", {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 1, 5, 0, 2, 1}},
      {"zero column", {1, 0, 3, 4, 2, 0, 1, 4, 0, 0, 0, 1, 5, 0, 2, 1}},
      // Elimination leaves a pivot of rounding noise (about 1e-16), not 0.
      {"rows in arithmetic progression", {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}},
      {"dependent rows at a large scale",
       {1e8, 2e8, 3e8, 0, 4e8, 5e8, 6e8, 0, 7e8, 8e8, 9e8, 0, 0, 0, 0, 1e8}},
      {"NaN entry", {1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"infinite entry", {inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  // Sixteen different values, so even a partial write or a swap of rows is noticed. They are small
  // integers and stay exact in the float copy below.
  const twMat4d sentinel(9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twMat4d out = sentinel;
    EXPECT_FALSE(row.m.InverseChecked(out));
    EXPECT_EQ(out, sentinel);

    const twMat4f fsentinel(sentinel);
    twMat4f fout = fsentinel;
    EXPECT_FALSE(twMat4f(row.m).InverseChecked(fout));
    EXPECT_EQ(fout, fsentinel);
  }
}

TEST(Mat4, WidensFromFloatByConstructionAndAssignment)
{
  // Neither 0.1f nor -1e30f equals its decimal value exactly, so the widened entries are compared
  // with the float's own value and not with a double literal. Widening itself loses nothing.
  const twMat4f f(0.1f, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1e30f);
  const twMat4d built(f);
  twMat4d assigned;
  assigned = f;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(built.m[i], static_cast<double>(f.m[i]));
  }
  EXPECT_EQ(assigned, built);

  // Widening may be implicit in assignment; narrowing and conversion must
  // be spelled out.
  static_assert(std::is_assignable_v<twMat4d&, const twMat4f&>);
  static_assert(!std::is_assignable_v<twMat4f&, const twMat4d&>);
  // Not convertible although constructible: a function taking a double matrix does not silently
  // accept a float one.
  static_assert(!std::is_convertible_v<twMat4f, twMat4d>);
  static_assert(std::is_constructible_v<twMat4f, twMat4d>);
}

TEST(Mat4, ViewportMapsTheClipSquareOntoThePixelRectangle)
{
  struct Row {
    const char* name;
    twVec3d clip, window;
  };
  // Viewport at (10, 20), 200 wide and 100 high.
  const Row rows[] = {
      {"lower left", {-1, -1, 0.5}, {10, 20, 0.5}},
      {"upper right", {1, 1, -0.5}, {210, 120, -0.5}},
      {"centre", {0, 0, 0}, {110, 70, 0}},
  };
  // The clip range from -1 to 1 is stretched by half the width and half the height around the
  // middle of the rectangle. The centre lands on 10 + 100 = 110 and 20 + 50 = 70, and the right
  // edge on 110 + 100 = 210. z passes through unchanged. The values are small integers and halves,
  // so the comparisons can be exact, in float too.
  const twMat4d m = MakeViewportMat4d(10, 20, 200, 100);
  const twMat4f f = MakeViewportMat4f(10, 20, 200, 100);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TransformPointMat4d(m, row.clip), row.window);
  }
  EXPECT_EQ(twMat4d(f), m);
  EXPECT_EQ(m(3, 3), 1);
  EXPECT_EQ(m(2, 2), 1);
}

// ------------------------------------------------------------ quaternions

TEST(Quaternion, ToMatrixNormalisesAndFallsBackToIdentity)
{
  struct Row {
    const char* name;
    twQuat4d q;
    twVec3d xImage;  // where the matrix sends (1, 0, 0)
  };
  // The limit applies to the squared length: 1e-17 squared is 1e-34 and falls below 1e-32, while
  // two components of 1e-15 give 2e-30 and are normalised. (0, 0, 3, 3) becomes (0, 0, 0.707,
  // 0.707), which is half of a quarter turn in sine and cosine and sends x to y.
  const Row rows[] = {
      {"zero gives identity", {0, 0, 0, 0}, {1, 0, 0}},
      {"below 1e-32 gives identity", {0, 0, 1e-17, 0}, {1, 0, 0}},
      {"w = 2 is normalised to identity", {0, 0, 0, 2}, {1, 0, 0}},
      {"tiny but long enough is normalised", {0, 0, 1e-15, 1e-15}, {0, 1, 0}},
      {"unnormalised quarter turn", {0, 0, 3, 3}, {0, 1, 0}},
      {"half turn about x", {1, 0, 0, 0}, {1, 0, 0}},
      {"half turn about y", {0, 1, 0, 0}, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4d m = QuaternionToMatrix(row.q);
    EXPECT_TRUE(VecNear(TransformPointMat4d(m, {1, 0, 0}), row.xImage, 1e-12));
    EXPECT_EQ(m(3, 0), 0);
    EXPECT_EQ(m(3, 3), 1);
    EXPECT_EQ(m(0, 3), 0);
  }
  EXPECT_TRUE(IsIdentity(QuaternionToMatrix(twQuat4d(0, 0, 0, 0))));
  EXPECT_TRUE(IsIdentity(QuaternionToMatrix(twQuat4d(0, 0, 0, 2))));
}

TEST(Quaternion, FloatToMatrixUsesTheFloatGuard)
{
  // The squared length 1e-18 is far above the 1e-32 that limits the double form, yet the result is
  // the identity, so the float form has a coarser limit.
  const twMat4f m = QuaternionToMatrix(twQuat4f(0, 0, 1e-9f, 0));
  EXPECT_EQ(m, twMat4f());
  const twMat4f quarter = QuaternionToMatrix(twQuat4f(0, 0, 1, 1));
  EXPECT_NEAR(quarter(1, 0), 1.0f, 1e-6f);
  EXPECT_NEAR(quarter(0, 1), -1.0f, 1e-6f);
}

TEST(Quaternion, FromAxisAngleUsesHalfAngles)
{
  // The axis has length 2 and must be normalised, or z would come out twice as large. The stored
  // values are the sine and cosine of 45 degrees, half of the angle asked for.
  const twQuat4d q = QuaternionFromAxisAngle({0, 0, 2}, kPi / 2);
  EXPECT_NEAR(q.x, 0, 1e-15);
  EXPECT_NEAR(q.y, 0, 1e-15);
  EXPECT_NEAR(q.z, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-15);
  // Counter-clockwise about +z: x goes to y, y to -x.
  const twMat4d m = QuaternionToMatrix(q);
  EXPECT_TRUE(VecNear(TransformPointMat4d(m, {1, 0, 0}), twVec3d(0, 1, 0), 1e-15));
  EXPECT_TRUE(VecNear(TransformPointMat4d(m, {0, 1, 0}), twVec3d(-1, 0, 0), 1e-15));

  // A half turn makes the sine 1 and the cosine 0, so the substituted axis shows up directly in
  // the components.
  const twQuat4d zeroAxis = QuaternionFromAxisAngle({0, 0, 0}, kPi);
  EXPECT_NEAR(zeroAxis.z, 1, 1e-15) << "a zero axis is taken as +z";
  EXPECT_NEAR(zeroAxis.w, 0, 1e-15);
}

TEST(Quaternion, ProductAppliesTheRightFactorFirst)
{
  const twQuat4d aboutX = QuaternionFromAxisAngle({1, 0, 0}, kPi / 2);
  const twQuat4d aboutZ = QuaternionFromAxisAngle({0, 0, 1}, kPi / 2);
  // x about z lands on y, which about x lands on z; the other order keeps
  // x on the x axis first and then turns it to y.
  const twMat4d zThenX = QuaternionToMatrix(MultiplyQuaternions(aboutX, aboutZ));
  const twMat4d xThenZ = QuaternionToMatrix(MultiplyQuaternions(aboutZ, aboutX));
  EXPECT_TRUE(VecNear(TransformPointMat4d(zThenX, {1, 0, 0}), twVec3d(0, 0, 1), 1e-15));
  EXPECT_TRUE(VecNear(TransformPointMat4d(xThenZ, {1, 0, 0}), twVec3d(0, 1, 0), 1e-15));
  // Two turns about one axis add up.
  const twQuat4d half = QuaternionFromAxisAngle({0, 0, 1}, kPi / 4);
  const twQuat4d whole = MultiplyQuaternions(half, half);
  EXPECT_NEAR(whole.z, aboutZ.z, 1e-15);
  EXPECT_NEAR(whole.w, aboutZ.w, 1e-15);
}

TEST(Quaternion, NormalizeDividesByFourDLength)
{
  EXPECT_EQ(NormalizeQuaternion(twQuat4d(0, 0, 0, 0)), twQuat4d(0, 0, 0, 1));
  EXPECT_EQ(NormalizeQuaternion(twQuat4f(0, 0, 0, 0)), twQuat4f(0, 0, 0, 1));
  // The sign survives: -2 becomes -1 and not 1, although both describe the same rotation. In the
  // next line the length is 2, so each component is exactly 0.5.
  EXPECT_EQ(NormalizeQuaternion(twQuat4d(0, 0, 0, -2)), twQuat4d(0, 0, 0, -1));
  EXPECT_EQ(NormalizeQuaternion(twQuat4d(1, 1, 1, 1)), twQuat4d(0.5, 0.5, 0.5, 0.5));
  EXPECT_EQ(NormalizeQuaternion(twQuat4f(2, -2, 2, -2)), twQuat4f(0.5f, -0.5f, 0.5f, -0.5f));
}

// ---------------------------------------------------------- column-major

TEST(Xformf, StoresColumnsNotRows)
{
  // A row-major matrix and an xform with the same (row, column) entries
  // transform points alike, although their arrays are transposes.
  const twMat4d md(0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 2, 7, 0, 0, 0, 1);
  // Filled through (row, column) access, which hides the storage order; the checks on m[12] to
  // m[14] then show that the last column is stored at the end.
  twXformf xf;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      xf(r, c) = static_cast<float>(md(r, c));
  EXPECT_EQ(xf.m[12], 5);
  EXPECT_EQ(xf.m[13], 6);
  EXPECT_EQ(xf.m[14], 7);
  const twVec3f p(1, 2, 3);
  EXPECT_TRUE(VecNear(xf.TransformPoint(p), twVec3f(TransformPointMat4d(md, twVec3d(p))), 1e-6));
  // By hand: x = -2 + 5, y = 1 + 6 and z = 2 * 3 + 7.
  EXPECT_TRUE(VecNear(xf.TransformPoint(p), twVec3f(3, 7, 13), 1e-6));

  // Copying the row-major array verbatim turns its translation into the
  // projective row.
  twXformf verbatim;
  for (int i = 0; i < 16; ++i)
    verbatim.m[i] = static_cast<float>(md.m[i]);
  // The first column now reads (0, -1, 0, 5), so x and z are 0 and y is -1 divided by w.
  const twVec3f q = verbatim.TransformPoint({1, 0, 0});  // w = 5 + 1
  EXPECT_TRUE(VecNear(q, twVec3f(0, -1.0f / 6, 0), 1e-6));
}

TEST(Xformf, PointFormsAgree)
{
  // Scaling acts first, so p = (2, -1, 4) becomes (4, -2, 8) and then (5, 0, 11). With w = 0.5 * 2
  // + 1 = 2 the result is (2.5, 0, 5.5).
  twXformf xf = Translation(1, 2, 3) * Scale(2);
  xf.m[3] = 0.5f;  // projective: w = 0.5 x + 1
  const twVec3f p(2, -1, 4);
  const twVec3f want((4 + 1) / 2.0f, (-2 + 2) / 2.0f, (8 + 3) / 2.0f);
  EXPECT_TRUE(VecNear(xf.TransformPoint(p), want, 1e-6));
  EXPECT_TRUE(VecNear(TransformPointMat4f(xf, p.x, p.y, p.z), want, 1e-6));
  twVec3f copy;
  xf.TransformPointCopy(p, copy);
  // Exact, unlike the comparison with the hand-worked point: the copying and in-place forms must
  // give the same bits as the returning one.
  EXPECT_EQ(copy, xf.TransformPoint(p));
  twVec3f inPlace = p;
  xf.TransformPointInPlace(inPlace);
  EXPECT_EQ(inPlace, xf.TransformPoint(p));
}

TEST(Xformf, PointDivideIsUnguarded)
{
  twXformf xf;
  xf.m[15] = 0;
  // x is 1 / 0 and becomes infinite, while y and z are 0 / 0 and so NaN, which is why x alone is
  // checked.
  const twVec3f q = xf.TransformPoint({1, 0, 0});
  EXPECT_TRUE(std::isinf(q.x)) << "unlike TransformPointMat4d, w = 0 is divided by";
}

TEST(Xformf, VectorsIgnoreTranslationButShareTheDivide)
{
  twXformf xf = Translation(10, 20, 30);
  EXPECT_EQ(xf.TransformVector({1, 2, 3}), twVec3f(1, 2, 3));
  // Element 15 still enters the divisor for vectors, so (2, 4, 6) is halved although no
  // translation is added.
  xf.m[15] = 2;
  EXPECT_EQ(xf.TransformVector({2, 4, 6}), twVec3f(1, 2, 3));
  EXPECT_EQ(xf.TransformVectorByValue({2, 4, 6}), twVec3f(1, 2, 3));
}

TEST(Xformf, ProductAppliesTheRightFactorFirst)
{
  const twXformf t = Translation(1, 0, 0), s = Scale(2);
  const twVec3f p(1, 1, 1);
  // Scale then move gives 2 + 1 = 3 in x; move then scale, in the next line, gives (1 + 1) * 2 =
  // 4.
  EXPECT_EQ((t * s).TransformPoint(p), twVec3f(3, 2, 2));
  EXPECT_EQ((s * t).TransformPoint(p), twVec3f(4, 2, 2));
  EXPECT_TRUE((twXformf() * t).TransformPoint(p) == t.TransformPoint(p));
}

TEST(Xformf, IsIdentityIsExact)
{
  EXPECT_TRUE(twXformf().IsIdentity());
  twXformf xf;
  xf.m[14] = 1e-7f;
  EXPECT_FALSE(xf.IsIdentity());
  // nextafter gives the smallest float above 1, so a comparison with any tolerance at all would
  // fail here.
  EXPECT_FALSE(Scale(std::nextafter(1.0f, 2.0f)).IsIdentity());
}

TEST(Xformf, MaxDeviationFromRigid)
{
  // Starts from a translation, which must not count as a deviation, and overwrites one element.
  // The index is the column-major one, so 4 is row 0 of the second column.
  auto with = [](int index, float value) {
    twXformf xf = Translation(4, 5, 6);
    xf.m[index] = value;
    return xf;
  };
  twXformf rotation;  // quarter turn about z
  rotation(0, 0) = 0, rotation(0, 1) = -1, rotation(1, 0) = 1, rotation(1, 1) = 0;
  struct Row {
    const char* name;
    twXformf xf;
    float want;
  };
  // The result is the largest single error among the column lengths, the dot products between
  // columns and the projective row. Lengths enter squared, so a scale of 2 gives 4 - 1 = 3 and not
  // 1. In the shear row the second column is (0.1, 1, 0): its dot product with the first is 0.1,
  // while its squared length is off by only 0.01.
  const Row rows[] = {
      {"identity", {}, 0},
      {"rotation plus translation", Translation(4, 5, 6) * rotation, 0},
      {"scale 2 on x: |4 - 1|", with(0, 2), 3},
      {"projective m3", with(3, 0.5f), 0.5f},
      {"projective m11", with(11, -0.25f), 0.25f},
      {"m15 off by 0.125", with(15, 1.125f), 0.125f},
      {"shear: a.b = 0.1 beats |b|^2 - 1 = 0.01", with(4, 0.1f), 0.1f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(row.xf.MaxDeviationFromRigid(), row.want, 1e-6f);
  }
}

}  // namespace
