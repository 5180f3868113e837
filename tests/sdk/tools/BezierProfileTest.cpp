/*
 * Checks root finding by bisection, tables of a Bezier curve's falloff, and points sampled along
 * its segments. Expected values come from the Bernstein form of the cubic, with x(t) inverted by
 * 60 halvings, so they share no arithmetic with the code under test. The table tests add keys in
 * curve order, tabulate from a segment to the last key and compare each inner entry at its squared
 * relative distance. Segments are numbered by their end key, so segment k joins keys k - 1 and k,
 * and segment 0 does not exist.
 */
#include "root_finder.h"
#include "twBezier2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Counts how often the bisection looks at the function.
class CountingFinder : public root_finder {
public:
  // Takes the function by value and moves it into the member, so a test can pass a temporary
  // lambda and the finder still owns what it calls.
  explicit CountingFinder(std::function<double(double)> fn) : fn_(std::move(fn)) {}
  double f(double t) const override
  {
    // The override is const, so the counter has to be mutable to be raised here.
    ++calls;
    return fn_(t);
  }
  // The slope is a constant zero, so the tests using this class pass only while Solve finds its
  // root from function values alone.
  double df(double) const override { return 0; }
  mutable int calls = 0;

private:
  std::function<double(double)> fn_;
};

twBezierKey Key(float x, float y, float in_x, float in_y, float out_x, float out_y)
{
  return {x, y, in_x, in_y, out_x, out_y, 1};
}

// The curve in Bernstein form, independent of the polynomial coefficients
// the profile code derives.
double Bernstein(double p0, double p1, double p2, double p3, double t)
{
  // At t = 0.5 the four weights come to 1/8, 3/8, 3/8 and 1/8; they add up to 1 at every t, and at
  // t = 0 or 1 only the end value p0 or p3 is left.
  const double s = 1 - t;
  return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

// Weight at squared relative distance i / (n - 1) of the segment from -> to,
// with x(t) inverted far more precisely than the profile does.
double ReferenceWeight(const twBezierKey& from, const twBezierKey& to, int i, int n)
{
  // Entries are spaced evenly in squared distance, hence the root. With n = 5 and i = 1 the
  // relative distance is sqrt(1/4) = 0.5, the middle of the segment. n must be at least 2, or the
  // division has a zero divisor.
  const double X = from.x + std::sqrt(static_cast<double>(i) / (n - 1)) * (to.x - from.x);
  auto x = [&](double t) { return Bernstein(from.x, from.out_x, to.in_x, to.x, t); };
  // When x falls with t the comparison below has to flip. For keys running from 1 to 0 and X =
  // 0.25, x(0.5) = 0.5 is not below X, which equals the false in rising, so lo moves up towards
  // the later, smaller x.
  const bool rising = to.x > from.x;
  double lo = 0, hi = 1;
  // Sixty halvings shrink the unit interval to the limit of double precision, so the error of the
  // reference is negligible beside the tolerances of the tests. This needs x(t) to run in one
  // direction over the segment.
  for (int k = 0; k < 60; ++k) {
    const double mid = (lo + hi) / 2;
    if ((x(mid) < X) == rising)
      lo = mid;
    else
      hi = mid;
  }
  const double t = (lo + hi) / 2;
  const double y = Bernstein(from.y, from.out_y, to.in_y, to.y, t);
  // Maps the height of the first key to 1 and that of the second to 0, whichever is higher. Equal
  // heights would divide by zero, so that case has its own test with a direct formula.
  return (y - to.y) / (from.y - to.y);
}

std::vector<float> Table(const twBezier2D& curve, int k, int n)
{
  // The fill value is far from the weights expected in these tests, so an entry that Tabulate
  // fails to write shows up in the comparison.
  std::vector<float> values(n, -5.0f);
  // A fatal ASSERT cannot be used in a function that returns a value, so a refusal is recorded
  // here and the filled vector is still returned.
  EXPECT_TRUE(curve.Tabulate(k, n, values.data()));
  return values;
}

}  // namespace

TEST(RootFinder, BisectsToTheToleranceInFourteenHalvings)
{
  CountingFinder finder([](double t) { return t * t - 0.3; });
  // On an interval of width 1, 2^-13 is about 0.000122 and still too wide, while 2^-14 is about
  // 0.000061. The call count expected below therefore depends on this tolerance and these bounds.
  finder.tolerance = 0.0001;
  finder.lower = 0;
  finder.upper = 1;
  finder.Solve();
  EXPECT_EQ(finder.status, 0);
  EXPECT_NEAR(finder.result, std::sqrt(0.3), 0.0001);
  // Both ends, then a midpoint for each halving until the half width
  // 2^-14 falls within the tolerance (the last midpoint is not evaluated).
  EXPECT_EQ(finder.calls, 2 + 13);
}

TEST(RootFinder, FindsRootsOfFallingAndRisingFunctions)
{
  // The rows cover both directions of sign change, since bisection must keep the half whose ends
  // differ in sign. The cosine goes from about 0.54 at 1 to -0.99 at 3 and crosses zero at pi / 2.
  // The tolerance is left at its default, which has to be fine enough for the 0.0001 checked
  // below.
  struct Row {
    const char* name;
    std::function<double(double)> f;
    double lower, upper, root;
  } rows[] = {
      {"rising", [](double t) { return t - 0.7123; }, 0, 1, 0.7123},
      {"falling", [](double t) { return 0.2345 - t; }, 0, 1, 0.2345},
      {"interval away from zero", [](double t) { return std::cos(t); }, 1, 3, 1.5707963267948966},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CountingFinder finder(row.f);
    finder.lower = row.lower;
    finder.upper = row.upper;
    finder.Solve();
    EXPECT_EQ(finder.status, 0);
    EXPECT_NEAR(finder.result, row.root, 0.0001);
  }
}

TEST(RootFinder, StopsAtAnExactZero)
{
  // 0.5 is exact in binary, so the function returns a true zero at the first midpoint. The three
  // calls are the two ends of the default interval and that midpoint; one more would mean the
  // search went on after hitting the root.
  CountingFinder finder([](double t) { return t - 0.5; });
  finder.Solve();
  EXPECT_EQ(finder.result, 0.5);
  EXPECT_EQ(finder.calls, 3);
}

TEST(RootFinder, NoSignChangeLeavesTheResultAlone)
{
  // This function is at least 1 everywhere, so no interval can bracket a root.
  CountingFinder finder([](double t) { return t * t + 1; });
  // A recognisable value that must survive the failed search; status 1 is the only sign the caller
  // gets.
  finder.result = 0.42;
  finder.Solve();
  EXPECT_EQ(finder.status, 1);
  EXPECT_EQ(finder.result, 0.42);
}

TEST(BezierRootFinder, EvaluatesTheSegmentCubicAndItsSlope)
{
  twBezier2D::my_root_finder finder;
  // At t = 1 these coefficients give 2 - 3 + 0.5 - 0.25 = -0.75 with slope 0.5. The sample at -2
  // shows that evaluation is not clamped to the segment's range of 0 to 1.
  finder.a3 = 2, finder.a2 = -3, finder.a1 = 0.5, finder.a0 = -0.25;
  for (double t : {0.0, 0.3, 1.0, -2.0}) {
    SCOPED_TRACE(t);
    EXPECT_DOUBLE_EQ(finder.f(t), 2 * t * t * t - 3 * t * t + 0.5 * t - 0.25);
    EXPECT_DOUBLE_EQ(finder.df(t), 6 * t * t - 6 * t + 0.5);
  }
}

TEST(BezierProfile, NewCurveHasNoKeys)
{
  const twBezier2D curve;
  EXPECT_TRUE(curve.Keys().empty());
  EXPECT_EQ(curve.first_key, -1);
  EXPECT_EQ(curve.second_key, -1);
}

TEST(BezierProfile, MatchesTheClosedFormOfAnEaseCurve)
{
  // x(t) = 1.5t - 1.5t² + t³, y(t) = 1 - 3t² + 2t³.
  twBezier2D curve;
  // The x controls 0, 0.5, 0.5, 1 and the y controls 1, 1, 0, 0 expand to the two polynomials
  // above, so the loop below can use them directly.
  curve.AddKey(Key(0, 1, 0, 1, 0.5f, 1));
  curve.AddKey(Key(1, 0, 0.5f, 0, 1, 0));
  // With n = 3 there is a single inner entry, at distance sqrt(1/2), about 0.707; the larger sizes
  // test many abscissas close together.
  for (int n : {3, 17, 1024}) {
    SCOPED_TRACE(n);
    const std::vector<float> values = Table(curve, 1, n);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[n - 1], 0.0f);
    double worst = 0;
    int worst_at = 0;
    for (int i = 1; i < n - 1; ++i) {
      const double X = std::sqrt(static_cast<double>(i) / (n - 1));
      double lo = 0, hi = 1;
      for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        if (1.5 * mid - 1.5 * mid * mid + mid * mid * mid < X)
          lo = mid;
        else
          hi = mid;
      }
      const double t = lo;
      const double error = std::fabs(values[i] - (1 - 3 * t * t + 2 * t * t * t));
      if (!(error <= worst))
        worst = error, worst_at = i;
    }
    EXPECT_LT(worst, 2e-4) << "entry " << worst_at;
  }
}

TEST(BezierProfile, SegmentsOfVariousShapesMatchTheirCurve)
{
  // Handles at one and two thirds of the width make x(t) linear, so its square and cubic terms
  // vanish up to rounding. Keys running right to left make x fall with t, and rising heights turn
  // the sign of the divisor in the normalisation. The last row moves both axes away from the unit
  // range.
  struct Row {
    const char* name;
    twBezierKey from, to;
    int n;
  } rows[] = {
      {"ease curve", Key(0, 1, 0, 1, 0.5f, 1), Key(1, 0, 0.5f, 0, 1, 0), 64},
      {"evenly spaced handles (linear x)", Key(0, 1, 0, 1, 1.0f / 3, 1), Key(1, 0, 2.0f / 3, 0, 1, 0), 64},
      {"straight line with even handles",
       Key(0, 1, 0, 1, 1.0f / 3, 2.0f / 3),
       Key(1, 0, 2.0f / 3, 1.0f / 3, 1, 0),
       32},
      {"keys running right to left", Key(1, 1, 1, 1, 0.5f, 1), Key(0, 0, 0.5f, 0, 0, 0), 64},
      {"rising heights", Key(0, 0, 0, 0, 0.2f, 0.4f), Key(2, 1, 1.5f, 1, 2, 1), 64},
      {"wide segment away from zero", Key(10, 3, 10, 3, 14, 2.5f), Key(30, -1, 20, 0, 30, -1), 128},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twBezier2D curve;
    curve.AddKey(row.from);
    curve.AddKey(row.to);
    const std::vector<float> values = Table(curve, 1, row.n);
    // The ends are compared exactly, whatever the heights: even where the keys go from height 0 up
    // to 1, the first entry is 1 and the last is 0.
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[row.n - 1], 0.0f);
    double worst = 0;
    int worst_at = 0;
    for (int i = 1; i < row.n - 1; ++i) {
      const double error = std::fabs(values[i] - ReferenceWeight(row.from, row.to, i, row.n));
      if (!(error <= worst))  // NaN counts as worst
        worst = error, worst_at = i;
    }
    EXPECT_LT(worst, 5e-4) << "entry " << worst_at;
  }
}

namespace {

// The weight at squared relative distance i / (n - 1) of the whole curve
// from key `from` to the last key: the segment over the abscissa, inverted
// precisely, normalised by the heights of the curve's ends.
double ReferenceCurveWeight(const std::vector<twBezierKey>& keys, size_t from, int i, int n)
{
  const twBezierKey& first = keys[from];
  const twBezierKey& last = keys.back();
  // The distance is measured over the whole stretch from the starting key to the last one, not
  // over a single segment, so X first has to be matched to the segment that holds it.
  const double X = first.x + std::sqrt(static_cast<double>(i) / (n - 1)) * (last.x - first.x);
  for (size_t s = from + 1; s < keys.size(); ++s) {
    const twBezierKey& a = keys[s - 1];
    const twBezierKey& b = keys[s];
    // Taking the smaller and larger end lets the test work for either direction of x. An X exactly
    // on a shared key is taken by the earlier segment, which has the same height there as the
    // next.
    if (X < std::min(a.x, b.x) || X > std::max(a.x, b.x))
      continue;
    const bool rising = b.x > a.x;
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; ++k) {
      const double mid = (lo + hi) / 2;
      if ((Bernstein(a.x, a.out_x, b.in_x, b.x, mid) < X) == rising)
        lo = mid;
      else
        hi = mid;
    }
    const double y = Bernstein(a.y, a.out_y, b.in_y, b.y, (lo + hi) / 2);
    // Dividing by the heights of the curve's ends, not the segment's, keeps the weight continuous
    // across inner keys.
    return (y - last.y) / (first.y - last.y);
  }
  return NAN;
}

}  // namespace

// A brush profile with a key in the middle: the table runs over both
// segments, 1 at the first key and 0 at the last, each entry from the
// segment under its abscissa; starting at a later key tabulates the rest.
TEST(BezierProfile, TableSpansEverySegmentOfTheCurve)
{
  twBezier2D curve;
  curve.AddKey(Key(0, 1, 0, 1, 0.2f, 1));
  curve.AddKey(Key(0.5f, 0.6f, 0.4f, 0.7f, 0.6f, 0.5f));
  curve.AddKey(Key(1, 0.2f, 0.8f, 0.2f, 1, 0.2f));
  const std::vector<twBezierKey>& keys = curve.Keys();
  const int n = 1024;
  const std::vector<float> whole = Table(curve, 1, n);
  // Starting at segment 2 makes key 1 the new origin: distance runs from x = 0.5 to 1 and the
  // weight from height 0.6 down to 0.2, so this table also begins at 1.
  const std::vector<float> rest = Table(curve, 2, n);
  EXPECT_EQ(whole.front(), 1.0f);
  EXPECT_EQ(whole.back(), 0.0f);
  // Entry 256 sits just past half the width, at the middle key, whose
  // height is half way between the ends: (0.6 - 0.2) / (1 - 0.2).
  EXPECT_NEAR(whole[256], 0.5, 2e-3);
  double worstWhole = 0, worstRest = 0;
  for (int i = 1; i < n - 1; ++i) {
    // The reference takes the index of the starting key, one less than the segment number passed
    // to Table: 0 goes with segment 1 and 1 with segment 2.
    const double e1 = std::fabs(whole[i] - ReferenceCurveWeight(keys, 0, i, n));
    const double e2 = std::fabs(rest[i] - ReferenceCurveWeight(keys, 1, i, n));
    if (!(e1 <= worstWhole))
      worstWhole = e1;
    if (!(e2 <= worstRest))
      worstRest = e2;
  }
  EXPECT_LT(worstWhole, 5e-4);
  EXPECT_LT(worstRest, 5e-4);
  // The rest of the curve from key 1 is exactly that one segment.
  for (int i = 1; i < n - 1; i += 97)
    EXPECT_NEAR(rest[i], ReferenceWeight(keys[1], keys[2], i, n), 5e-4) << "entry " << i;
}

// A lead-in: a flat first segment at full height, then the fall.  Every
// entry over the flat part is 1 and the table never rises.
TEST(BezierProfile, FlatLeadInGivesFullWeightUpToTheFall)
{
  twBezier2D curve;
  // All four y controls of the first segment are 1, so its height is constant although x still
  // runs from 0 to 0.5.
  curve.AddKey(Key(0, 1, 0, 1, 0.25f, 1));
  curve.AddKey(Key(0.5f, 1, 0.25f, 1, 0.5f, 1));
  curve.AddKey(Key(1, 0, 0.75f, 0, 1, 0));
  const int n = 1024;
  const std::vector<float> values = Table(curve, 1, n);
  for (int i = 0; i < n; ++i) {
    const double distance = std::sqrt(static_cast<double>(i) / (n - 1));
    // Stops just short of the key at 0.5, where the fall begins. With 1024 entries the check
    // reaches entry 254, at distance about 0.498.
    if (distance < 0.499)
      ASSERT_NEAR(values[i], 1.0, 1e-5) << "entry " << i;
    // Entry 0 has no predecessor. The small allowance lets neighbouring entries on the flat part
    // differ by rounding.
    if (i > 0)
      ASSERT_LE(values[i], values[i - 1] + 1e-5) << "entry " << i;
  }
}

TEST(BezierProfile, TwoEntriesAreJustTheEnds)
{
  twBezier2D curve;
  curve.AddKey(Key(0, 1, 0, 1, 0.5f, 1));
  curve.AddKey(Key(1, 0, 0.5f, 0, 1, 0));
  EXPECT_EQ(Table(curve, 1, 2), (std::vector<float>{1.0f, 0.0f}));
}

TEST(BezierProfile, KeysAtEqualHeightsFallOffLinearlyWithDistance)
{
  // Both ends have height 0.5, so there is no height difference to divide by, and the weight
  // becomes 1 - distance. The handles at 0.9 and 0.1 bend the curve but must not show in the
  // table: entry 8 of 33 lies at sqrt(8/32) = 0.5 and gets weight 0.5.
  twBezier2D curve;
  curve.AddKey(Key(0, 0.5f, 0, 0.5f, 0.3f, 0.9f));
  curve.AddKey(Key(1, 0.5f, 0.7f, 0.1f, 1, 0.5f));
  const int n = 33;
  const std::vector<float> values = Table(curve, 1, n);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[n - 1], 0.0f);
  for (int i = 1; i < n - 1; ++i)
    EXPECT_NEAR(values[i], 1 - std::sqrt(static_cast<double>(i) / (n - 1)), 1e-6) << "entry " << i;
}

TEST(BezierProfile, MissingSegmentsAreRefused)
{
  twBezier2D two_keys;
  two_keys.AddKey(Key(0, 1, 0, 1, 0.5f, 1));
  two_keys.AddKey(Key(1, 0, 0.5f, 0, 1, 0));
  twBezier2D one_key;
  one_key.AddKey(Key(0, 1, 0, 1, 0.5f, 1));
  const twBezier2D empty;
  struct Row {
    const char* name;
    // A reference, so the curves have to be declared before the table and outlive it.
    const twBezier2D& curve;
    int k;
  } rows[] = {
      {"segment 0 has no previous key", two_keys, 0},
      {"past the last key", two_keys, 2},
      {"negative index", two_keys, -1},
      {"curve without keys", empty, 1},
      {"a single key", one_key, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A refused call must leave the caller's buffer untouched, which the sevens reveal.
    float values[4] = {7, 7, 7, 7};
    EXPECT_FALSE(row.curve.Tabulate(row.k, 4, values));
    for (float v : values)
      EXPECT_EQ(v, 7.0f);
  }
}

// ------------------------------------------------------------ sampling

namespace {

// Three keys: an S-shaped first segment and a straight second one.
twBezier2D ProfileCurve()
{
  twBezier2D curve;
  // The x controls are evenly spaced in both segments, 10, 40, 70, 100 and 100, 120, 140, 160, so
  // x grows linearly with t and the shape lies in y alone.
  curve.AddKey(Key(10, 50, 10, 50, 40, 90));
  curve.AddKey(Key(100, 20, 70, -10, 120, 20));
  curve.AddKey(Key(160, 20, 140, 20, 160, 20));
  return curve;
}

}  // namespace

TEST(BezierSampling, PointsLieOnTheSegmentEvenlyInTheParameter)
{
  const twBezier2D curve = ProfileCurve();
  for (int segment : {1, 2}) {
    SCOPED_TRACE(segment);
    const twBezierKey& from = curve.Keys()[segment - 1];
    const twBezierKey& to = curve.Keys()[segment];
    const int n = 20;
    std::vector<twVec2f> points;
    curve.SampleSegment(segment, n, true, true, points);
    ASSERT_EQ(points.size(), static_cast<size_t>(n));
    EXPECT_EQ(points.front(), twVec2f(from.x, from.y));
    EXPECT_EQ(points.back(), twVec2f(to.x, to.y));
    for (int l = 0; l < n; ++l) {
      SCOPED_TRACE(l);
      // Twenty points leave 19 steps, so the parameter advances by 1/19 and reaches exactly 1 at
      // the last point. Spacing is even in t, not in length along the curve.
      const double t = static_cast<double>(l) / (n - 1);
      EXPECT_NEAR(points[l].x, Bernstein(from.x, from.out_x, to.in_x, to.x, t), 1e-4);
      EXPECT_NEAR(points[l].y, Bernstein(from.y, from.out_y, to.in_y, to.y, t), 1e-4);
    }
  }
}

TEST(BezierSampling, EndsAreAppendedOnlyWhenAskedFor)
{
  const twBezier2D curve = ProfileCurve();
  const twVec2f start(10, 50), end(100, 20);
  // With the weights 1/8, 3/8, 3/8, 1/8 this is the point (55, 38.75).
  const twVec2f mid(static_cast<float>(Bernstein(10, 40, 70, 100, 0.5)),
                    static_cast<float>(Bernstein(50, 90, -10, 20, 0.5)));
  struct Row {
    const char* name;
    int n;
    // The n - 2 inner points are appended regardless of these flags, and each flag adds one end.
    // Leaving out the first point lets consecutive segments share a vector without doubling their
    // common key.
    bool withFirst, withLast;
    std::vector<twVec2f> points;
  } rows[] = {
      {"two points, both ends", 2, true, true, {start, end}},
      {"two points, first only", 2, true, false, {start}},
      {"two points, last only", 2, false, true, {end}},
      {"two points, no ends", 2, false, false, {}},
      {"three points, inner only", 3, false, false, {mid}},
      {"three points, chaining segments drops the shared start", 3, false, true, {mid, end}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<twVec2f> points;
    curve.SampleSegment(1, row.n, row.withFirst, row.withLast, points);
    ASSERT_EQ(points.size(), row.points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, row.points[i].x, 1e-4);
      EXPECT_NEAR(points[i].y, row.points[i].y, 1e-4);
    }
  }
}

TEST(BezierSampling, AppendsToWhatIsThereAndIgnoresMissingSegments)
{
  const twBezier2D curve = ProfileCurve();
  const twBezier2D empty;
  // A point that is not on the curve, so both clearing the vector and writing over its start would
  // be noticed.
  const std::vector<twVec2f> before = {{-1, -1}};
  struct Row {
    const char* name;
    const twBezier2D& curve;
    int segment;
    size_t appended;
  } rows[] = {
      {"segment 1", curve, 1, 5},
      {"last segment", curve, 2, 5},
      {"segment 0 has no previous key", curve, 0, 0},
      {"past the last key", curve, 3, 0},
      {"negative index", curve, -1, 0},
      {"curve without keys", empty, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<twVec2f> points = before;
    row.curve.SampleSegment(row.segment, 5, true, true, points);
    ASSERT_EQ(points.size(), before.size() + row.appended);
    EXPECT_EQ(points.front(), before.front());
  }
}
