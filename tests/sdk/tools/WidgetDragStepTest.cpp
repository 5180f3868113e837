// The drag step of the widget tools: increments measured from what was
// handed on, so that they compose to the widget's transform whatever the
// widget reported in between.

#include "twMat4.h"
#include "twQuat4.h"
#include "twWidgetDragStep.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace widget_drag_step_test {

twXformf Turn(float x, float y, float z, float degrees)
{
  twQuat4f q;
  q.SetAxisAngle(twVec3f(x, y, z), degrees * 3.14159265f / 180.0f);
  return ToXformf(QuaternionToMatrix(q));
}

twXformf Scale(float sx, float sy, float sz) { return ToXformf(ScalingMat4f({sx, sy, sz})); }

::testing::AssertionResult Near(const twXformf& got, const twXformf& want)
{
  for (int i = 0; i < 16; ++i)
    if (std::fabs(got.m[i] - want.m[i]) > 1e-5f)
      return ::testing::AssertionFailure() << "element " << i << ": " << got.m[i] << " against " << want.m[i];
  return ::testing::AssertionSuccess();
}

// What an object that takes every increment after its transform holds.
struct Follower {
  twWidgetDragStep step;
  twXformf held;
  int taken = 0;
  void Report(const twXformf& after)
  {
    twXformf increment;
    if (step.Next(after, increment)) {
      held = increment * held;
      ++taken;
    }
  }
};

TEST(WidgetDragStep, IncrementsComposeToTheWidgetsTransform)
{
  struct Row {
    const char* name;
    std::vector<twXformf> reports;  // after the grab, in order
    twXformf total;
    int taken;
  };
  const twXformf a = Turn(0, 0, 1, 30), b = Turn(1, 1, 0, 50), c = Turn(0, 1, 1, 70);
  const Row rows[] = {
      // Trackball steps about changing axes do not commute.
      {"steps about changing axes", {a, b, c}, c, 3},
      // A failed step reports the identity for a moment: the step after it
      // must not hand the earlier turn on a second time.
      {"a failed step in between", {a, twXformf(), b}, b, 3},
      {"back at the grab", {a, twXformf()}, twXformf(), 2},
      // Factor 0 has no inverse: not handed on, and the next step measures
      // from the last one that was.
      {"a factor 0 in between", {Scale(2, 1, 1), Scale(0, 1, 1), Scale(3, 1, 1)}, Scale(3, 1, 1), 2},
      // A handle dragged onto the centre lands there up to rounding.
      {"a factor within rounding of 0", {Scale(2, 1, 1), Scale(1e-9f, 1, 1)}, Scale(2, 1, 1), 1},
      {"a small factor is a factor", {Scale(2, 1, 1), Scale(1e-3f, 1, 1)}, Scale(1e-3f, 1, 1), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Follower f;
    f.step.Begin(twXformf());
    testing::internal::CaptureStdout();
    for (const twXformf& after : row.reports)
      f.Report(after);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Near(f.held, row.total));
    EXPECT_EQ(f.taken, row.taken);
  }
}

TEST(WidgetDragStep, ASingularReportIsSkippedWithGaussjsMessage)
{
  Follower f;
  f.step.Begin(twXformf());
  testing::internal::CaptureStdout();
  f.Report(Scale(0, 1, 1));
  f.Report(Scale(1e-9f, 1, 1));
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  size_t messages = 0;
  for (size_t at = out.find("gaussj: Singular Matrix-"); at != std::string::npos;
       at = out.find("gaussj: Singular Matrix-", at + 1))
    ++messages;
  EXPECT_EQ(messages, 2u) << out;
  EXPECT_EQ(f.taken, 0);
  EXPECT_TRUE(Near(f.held, twXformf()));
}

}  // namespace widget_drag_step_test
