/*
 * Sorts faces into slices by the angles they cover about an axis. Prepare turns the planes into a
 * sorted table of half-plane angles, and Apply projects a face across the axis, works out its
 * angular range and looks that range up in the table. Prepare must run again whenever the planes
 * change, and sliceFaces needs a set for every plane. Faces whose range cannot be narrowed down go
 * to every slice.
 */
#include "theMarkFaceOnAxisPlaneFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kAngleSlack = 1e-6;

double FullTurn(double angle)
{
  // fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -pi/2
  // becomes 3pi/2.
  angle = std::fmod(angle, kTwoPi);
  return angle < 0.0 ? angle + kTwoPi : angle;
}

}  // namespace

float theMarkFaceOnAxisPlaneFunc::KeyOf(const twVec3f& position) const
{
  if (!planes || planes->empty())
    return 0.0f;
  const twPlane3f& base = planes->front();
  const twVec3f d = position - base.origin;
  return static_cast<float>(FullTurn(std::atan2(double(d.Dot(base.normal)), double(d.Dot(base.vAxis)))));
}

void theMarkFaceOnAxisPlaneFunc::Prepare()
{
  halves_.clear();
  if (!planes || planes->empty())
    return;
  const twPlane3f& base = planes->front();
  for (size_t i = 0; i < planes->size(); ++i) {
    const twVec3f& v = (*planes)[i].vAxis;
    const double angle = FullTurn(std::atan2(double(v.Dot(base.normal)), double(v.Dot(base.vAxis))));
    halves_.emplace_back(angle, static_cast<int>(i));
    // The opposite half-plane belongs to the same slice; a plane at pi/2 is entered at pi/2 and
    // 3pi/2.
    halves_.emplace_back(FullTurn(angle + kPi), static_cast<int>(i));
  }
  std::sort(halves_.begin(), halves_.end());
}

void theMarkFaceOnAxisPlaneFunc::RegisterEverywhere(int face)
{
  for (auto& faces : *sliceFaces)
    faces.insert(face);
}

void theMarkFaceOnAxisPlaneFunc::Apply(int face)
{
  if (!faceSet || !vertexSet || !sliceFaces || !planes || planes->empty() || halves_.empty())
    return;
  corners = faceSet->GetFaceVertices(face);
  cornerCount = 3;
  const twPlane3f& base = planes->front();
  // The corners in the plane across the axis.
  double x[3], y[3], scale = 0.0;
  for (int k = 0; k < 3; ++k) {
    const twVec3f d = *vertexSet->GetPoint(corners[k]) - base.origin;
    x[k] = d.Dot(base.vAxis);
    y[k] = d.Dot(base.normal);
    scale = std::max(scale, std::hypot(x[k], y[k]));
  }
  // All corners lie on the axis, so they have no angle to go by.
  if (scale == 0.0) {
    RegisterEverywhere(face);
    return;
  }
  // Does the axis pass through the face (within a sliver)?
  const double tolerance = 1e-6 * scale * scale;
  bool allLeft = true, allRight = true;
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    // Cross product of the edge with the direction from its start to the axis. Equal signs on all
    // three edges put the axis inside; being an area, it is compared with a tolerance that grows
    // with the square of the scale.
    const double side = (x[n] - x[k]) * (-y[k]) - (y[n] - y[k]) * (-x[k]);
    allLeft = allLeft && side >= -tolerance;
    allRight = allRight && side <= tolerance;
  }
  if (allLeft || allRight) {
    RegisterEverywhere(face);
    return;
  }
  // The face spans less than a half-turn about the axis: the corners'
  // angles leave one gap wider than a half-turn, and the face covers the
  // rest of the turn, from the corner after that gap.
  double angle[3];
  for (int k = 0; k < 3; ++k)
    angle[k] = FullTurn(std::atan2(y[k], x[k]));
  std::sort(angle, angle + 3);
  double widest = -1.0, from = 0.0;
  for (int k = 0; k < 3; ++k) {
    // In degrees, corners at 10, 340 and 350 leave gaps of 330, 10 and 20. The widest ends at 340,
    // so the face covers 340 to 370, which is looked up below as 340 to 360 and 0 to 10.
    const double gap = k < 2 ? angle[k + 1] - angle[k] : angle[0] + kTwoPi - angle[2];
    if (gap > widest) {
      widest = gap;
      from = angle[(k + 1) % 3];
    }
  }
  if (widest <= kPi) {
    RegisterEverywhere(face);
    return;
  }
  const double lo = from - kAngleSlack;
  const double hi = from + (kTwoPi - widest) + kAngleSlack;
  const auto take = [&](double a, double b) {
    // Slice -1 sorts before every real slice, so entries exactly at angle a are included.
    for (auto it = std::lower_bound(halves_.begin(), halves_.end(), std::make_pair(a, -1));
         it != halves_.end() && it->first <= b; ++it)
      (*sliceFaces)[size_t(it->second)].insert(face);
  };
  if (lo < 0.0) {
    take(lo + kTwoPi, kTwoPi);
    take(0.0, hi);
  } else if (hi >= kTwoPi) {
    take(lo, kTwoPi);
    take(0.0, hi - kTwoPi);
  } else {
    take(lo, hi);
  }
}
