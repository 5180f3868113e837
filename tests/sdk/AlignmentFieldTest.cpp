/*
 * Exercises the alignment field through its adaptor: tags, index and id collections, tolerance,
 * transform, and the landmark list. A new field already holds one landmark, (0, 0, -1), so the
 * first added one gets index 1 unless the list is cleared beforehand. When a landmark is stored
 * with the last argument true, the point is first taken back through the linear part of the
 * field's transform, so SetTransform has to come earlier. A transform that cannot be inverted
 * prints a message and stores nothing, which is why several tests capture standard output.
 */
#include "GeomTestSupport.h"
#include "twAlignmentFieldAdaptor.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads through the double interface and narrows back to float. Every float survives the trip
// through double unchanged, so callers can compare with exact values.
twVec3f Landmark(twAlignmentField& field, int i)
{
  double out[3];
  field.GetLandmark(out, i);
  return twVec3f(twVec3d(out[0], out[1], out[2]));
}

std::vector<float> Transform(twAlignmentField& field)
{
  float m[16];
  const float* out = field.GetTransform(m);
  return std::vector<float>(out, out + 16);
}

TEST(AlignmentField, StartsAndResetsToTheDefaults)
{
  twAlignmentFieldAdaptor field;
  const twXformf identity;
  // Runs on the fresh field and again after Reset, so both must reach the same state. A failed
  // ASSERT_EQ leaves only this lambda, but it keeps the last line from reading entry 0 of an empty
  // list.
  const auto expect_defaults = [&field, &identity] {
    EXPECT_EQ(field.GetTag(), -1);
    EXPECT_TRUE(field.GetIndices()->empty());
    EXPECT_TRUE(field.GetIds()->empty());
    EXPECT_EQ(field.GetTolerance(), -1.0f);
    // The default square is not computed from the default tolerance: squaring -1 would give 1.
    EXPECT_EQ(field.GetToleranceSquared(), -1.0f);
    EXPECT_EQ(Transform(field), std::vector<float>(std::begin(identity.m), std::end(identity.m)));
    ASSERT_EQ(field.GetNumLandmarks(), 1);
    EXPECT_EQ(Landmark(field, 0), twVec3f(0, 0, -1));
  };
  expect_defaults();

  // Every value checked by the lambda is moved off its default first, so one that Reset skipped
  // would show. The landmark list ends up with two entries, neither of them the default, so Reset
  // must both shrink and refill it.
  field.SetTag(7);
  field.AddIndex(3);
  field.AddId(4);
  field.SetTolerance(2.0f);
  field.SetTransform(Scale(3).m);
  field.ClearLandmarks();
  field.AddLandmark(1, 2, 3, false);
  field.AddLandmark(4, 5, 6, false);
  field.Reset();
  expect_defaults();

  field.ClearLandmarks();
  EXPECT_EQ(field.GetNumLandmarks(), 0) << "clearing leaves no default entry";
}

TEST(AlignmentField, ToleranceKeepsItsSquare)
{
  twAlignmentFieldAdaptor field;
  field.SetTolerance(0.5f);
  EXPECT_EQ(field.GetTolerance(), 0.5f);
  EXPECT_EQ(field.GetToleranceSquared(), 0.25f);
  // The sign survives only in the tolerance itself; its square is 9 either way.
  field.SetTolerance(-3.0f);
  EXPECT_EQ(field.GetTolerance(), -3.0f);
  EXPECT_EQ(field.GetToleranceSquared(), 9.0f);
}

TEST(AlignmentField, IndicesKeepOrderAndRepeatsIdsAreUnique)
{
  twAlignmentFieldAdaptor field;
  for (int v : {5, 1, 5, 3})
    field.AddIndex(v);
  EXPECT_EQ(*field.GetIndices(), (std::vector<int>{5, 1, 5, 3}));
  field.ClearIndices();
  EXPECT_TRUE(field.GetIndices()->empty());

  for (int v : {5, 1, 5, 3})
    field.AddId(v);
  EXPECT_EQ(*field.GetIds(), (std::set<int>{1, 3, 5}));
  // RemoveId returns the number of ids removed: 1 when present, 0 when already gone.
  EXPECT_EQ(field.RemoveId(5), 1);
  EXPECT_EQ(field.RemoveId(5), 0);
  EXPECT_EQ(*field.GetIds(), (std::set<int>{1, 3}));
  field.ClearIds();
  EXPECT_TRUE(field.GetIds()->empty());
}

TEST(AlignmentField, TransformIsCopiedInAndOut)
{
  twAlignmentFieldAdaptor field;
  float m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = static_cast<float>(i) + 0.5f;
  field.SetTransform(m);
  // Changing the caller's array afterwards tells a copy from a stored pointer.
  m[0] = 99.0f;
  float out[16];
  EXPECT_EQ(field.GetTransform(out), out);
  EXPECT_EQ(out[0], 0.5f) << "the field keeps its own copy";
  EXPECT_EQ(out[15], 15.5f);
}

TEST(AlignmentField, LandmarksAreStoredAsFloats)
{
  twAlignmentFieldAdaptor field;
  EXPECT_EQ(field.AddLandmark(0.1, -2.5, 1e-3, false), 1);
  double out[3];
  EXPECT_EQ(field.GetLandmark(out, 1), out);
  // 0.1 has no exact binary form, so 0.1f widened to double differs from the double 0.1; storing
  // doubles would fail here. -2.5 is exact in both types.
  EXPECT_EQ(out[0], static_cast<double>(0.1f));
  EXPECT_EQ(out[1], -2.5);
  EXPECT_EQ(out[2], static_cast<double>(1e-3f));
}

TEST(AlignmentField, WithoutInverseTheTransformIsIgnored)
{
  twAlignmentFieldAdaptor field;
  // A zero scale has no inverse, so an attempt to invert it would make the add fail instead of
  // returning index 1.
  field.SetTransform(Scale(0).m);
  EXPECT_EQ(field.AddLandmark(2, 4, 6, false), 1);
  EXPECT_EQ(Landmark(field, 1), twVec3f(2, 4, 6));
}

TEST(AlignmentField, SetLandmarkFillsMissingEntriesWithTheSameValue)
{
  twAlignmentFieldAdaptor field;
  // Index 3 lies past the single default entry, so entries 1, 2 and 3 are all created with this
  // value and the count becomes 4. Entry 0 is untouched.
  twVec3f* entry = field.SetLandmark(3, 1, 2, 3, false);
  ASSERT_EQ(field.GetNumLandmarks(), 4);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(*entry, twVec3f(1, 2, 3));
  EXPECT_EQ(Landmark(field, 0), twVec3f(0, 0, -1));
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(Landmark(field, i), twVec3f(1, 2, 3)) << "entry " << i;

  // An existing entry is replaced alone.
  field.SetLandmark(1, 7, 8, 9, false);
  EXPECT_EQ(field.GetNumLandmarks(), 4);
  EXPECT_EQ(Landmark(field, 1), twVec3f(7, 8, 9));
  EXPECT_EQ(Landmark(field, 2), twVec3f(1, 2, 3));

  // The filled entries go through the inverse as well.
  twAlignmentFieldAdaptor scaled;
  scaled.SetTransform(Scale(2).m);
  // Halving (2, 4, 6) gives (1, 2, 3), and entry 1, created only to reach index 2, must hold the
  // halved point too.
  scaled.SetLandmark(2, 2, 4, 6, true);
  ASSERT_EQ(scaled.GetNumLandmarks(), 3);
  EXPECT_EQ(Landmark(scaled, 1), twVec3f(1, 2, 3));
  EXPECT_EQ(Landmark(scaled, 2), twVec3f(1, 2, 3));
}

struct InverseCase {
  const char* name;
  twXformf transform;
  double tolerance;  // 0 where every step is exact in floats
};

twXformf AxisPermutation()
{
  // x -> 2z, y -> 3x, z -> -y, far off the origin: the pivots need row
  // swaps and the translation row holds the largest entries.
  twXformf xf;
  // A default transform is the identity, so its diagonal ones are cleared before the off-diagonal
  // entries are set.
  xf(0, 0) = 0; xf(1, 1) = 0; xf(2, 2) = 0;
  xf(2, 0) = 2; xf(0, 1) = 3; xf(1, 2) = -1;
  xf.m[12] = 100; xf.m[13] = -250; xf.m[14] = 40;
  return xf;
}

twXformf ScaledRotation()
{
  // 30 degrees about z, scaled by 1.5, then moved.
  const float c = std::cos(0.5235988f) * 1.5f;
  const float s = std::sin(0.5235988f) * 1.5f;
  twXformf xf;
  xf(0, 0) = c; xf(0, 1) = -s;
  xf(1, 0) = s; xf(1, 1) = c;
  xf(2, 2) = 1.5f;
  xf.m[12] = -7; xf.m[13] = 3; xf.m[14] = 11;
  return xf;
}

// Each row mixes in one neighbouring axis. The determinant is 0.75, so the matrix can be inverted
// although it is neither a rotation nor a scale.
twXformf Shear()
{
  twXformf xf;
  xf(0, 1) = 0.5f;
  xf(1, 2) = -2.0f;
  xf(2, 0) = 0.25f;
  return xf;
}

TEST(AlignmentField, ThroughInverseUndoesTheLinearPartOnly)
{
  const InverseCase cases[] = {
      {"identity", twXformf(), 0},
      {"translation only, not applied", Translation(10, -20, 30), 0},
      {"uniform scale 2", Scale(2), 0},
      {"axis permutation", AxisPermutation(), 1e-6},
      {"scaled rotation", ScaledRotation(), 1e-5},
      {"shear", Shear(), 1e-5},
  };
  const twVec3f object_point(1, 2, 3);
  for (const InverseCase& c : cases) {
    SCOPED_TRACE(c.name);
    twAlignmentFieldAdaptor field;
    field.SetTransform(c.transform.m);
    // The point is carried out by the linear part alone and must come back as (1, 2, 3). If the
    // translation row entered the inverse, the translated cases would miss by far more than the
    // tolerance.
    const twVec3f world = c.transform.TransformVector(object_point);
    // A successful inversion must print nothing; only the singular path reports.
    testing::internal::CaptureStdout();
    EXPECT_EQ(field.AddLandmark(world.x, world.y, world.z, true), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(VecNear(Landmark(field, 1), object_point, c.tolerance));
  }
}

struct SingularCase {
  const char* name;
  twXformf transform;
  const char* message;
};

twXformf Filled(float value)
{
  twXformf xf;
  for (float& e : xf.m)
    e = value;
  return xf;
}

twXformf Flattened()
{
  twXformf xf;
  // With its z diagonal entry gone, the identity has an empty row and column, so no pivot is left
  // for the third axis.
  xf(2, 2) = 0;
  return xf;
}

TEST(AlignmentField, SingularTransformReportsAndStoresNothing)
{
  // NaN compares equal to nothing, zero included, so a check for a zero pivot does not catch it;
  // that case expects the other message.
  const SingularCase cases[] = {
      {"all zero", Filled(0), "gaussj: Singular Matrix-2\n"},
      {"flattened z", Flattened(), "gaussj: Singular Matrix-2\n"},
      {"not a number", Filled(std::numeric_limits<float>::quiet_NaN()), "gaussj: Singular Matrix-1\n"},
  };
  for (const SingularCase& c : cases) {
    SCOPED_TRACE(c.name);
    twAlignmentFieldAdaptor field;
    field.SetTransform(c.transform.m);

    testing::internal::CaptureStdout();
    EXPECT_EQ(field.AddLandmark(1, 2, 3, true), -1);
    // The second call must fail and report again, so neither the failure nor its message is
    // remembered from the first.
    EXPECT_EQ(field.AddLandmark(1, 2, 3, true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + c.message)
        << "one message per landmark";
    EXPECT_EQ(field.GetNumLandmarks(), 1);

    testing::internal::CaptureStdout();
    // Reaching index 3 would take three new entries; a single message and an unchanged count show
    // that none was made.
    EXPECT_EQ(field.SetLandmark(3, 1, 2, 3, true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << "the fill stops at the first failure";
    EXPECT_EQ(field.GetNumLandmarks(), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(field.SetLandmark(0, 1, 2, 3, true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(Landmark(field, 0), twVec3f(0, 0, -1)) << "the entry is left as it was";

    EXPECT_EQ(field.AddLandmark(1, 2, 3, false), 1) << "without the inverse the transform does not matter";
  }
}

TEST(AlignmentField, RemoveLandmarkKeepsTheOthersInOrder)
{
  twAlignmentFieldAdaptor field;
  // Without the default entry, each landmark's x equals its index, which makes the survivors easy
  // to identify.
  field.ClearLandmarks();
  for (int i = 0; i < 4; ++i)
    field.AddLandmark(i, 0, 0, false);

  // Index 4 equals the count and is the first one past the end; it is ignored just like -1 and
  // 100.
  for (int outside : {-1, 4, 100}) {
    field.RemoveLandmark(outside);
    EXPECT_EQ(field.GetNumLandmarks(), 4) << "index " << outside;
  }

  field.RemoveLandmark(1);
  ASSERT_EQ(field.GetNumLandmarks(), 3);
  EXPECT_EQ(Landmark(field, 0).x, 0.0f);
  EXPECT_EQ(Landmark(field, 1).x, 2.0f);
  EXPECT_EQ(Landmark(field, 2).x, 3.0f);
  // The list now holds x = 0, 2, 3. Removing the last entry before the first leaves index 0 valid,
  // and 2 remains.
  field.RemoveLandmark(2);
  field.RemoveLandmark(0);
  ASSERT_EQ(field.GetNumLandmarks(), 1);
  EXPECT_EQ(Landmark(field, 0).x, 2.0f);
}

}  // namespace
