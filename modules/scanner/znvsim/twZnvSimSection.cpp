#include "twZnvSimSection.h"

#include <cmath>
#include <numbers>

namespace {

const double kGrazingCos = std::cos(twZnvSimSection::kGrazingDegrees * std::numbers::pi / 180.0);

constexpr double kEndSlack = 1e-9;

double Cross(double ax, double az, double bx, double bz) { return ax * bz - az * bx; }

}  // namespace

bool twZnvSimSection::Outermost(double radians, double& radius) const
{
  const double dx = std::sin(radians), dz = std::cos(radians);
  double best = -1;
  const Segment* hit = nullptr;
  for (const Segment& s : segments_) {
    const double ex = s.x1 - s.x0, ez = s.z1 - s.z0;
    const double denom = Cross(dx, dz, ex, ez);
    if (denom == 0) continue;  // parallel: the neighbouring segments decide
    const double t = Cross(s.x0, s.z0, ex, ez) / denom;
    const double u = Cross(s.x0, s.z0, dx, dz) / denom;
    // A ray through the point two segments share must meet one of them
    // although rounding may put it a hair outside both.
    if (t > 0 && u >= -kEndSlack && u <= 1 + kEndSlack && t > best) {
      best = t;
      hit = &s;
    }
  }
  if (!hit || std::fabs(hit->normal.x * dx + hit->normal.z * dz) < kGrazingCos) return false;
  radius = best;
  return true;
}

void twZnvSimSection::TurnToSensor(double radians, twZnvSimSection& out) const
{
  const double c = std::cos(radians), s = std::sin(radians);
  out.segments_.resize(segments_.size());
  for (size_t i = 0; i < segments_.size(); ++i) {
    const Segment& g = segments_[i];
    out.segments_[i] = {g.x0 * c - g.z0 * s, g.x0 * s + g.z0 * c, g.x1 * c - g.z1 * s, g.x1 * s + g.z1 * c,
                        twVec3d(g.normal.x * c - g.normal.z * s, g.normal.y, g.normal.x * s + g.normal.z * c)};
  }
}

bool twZnvSimSection::FirstFromSensor(double width, double& depth) const
{
  double best = 0;
  const Segment* hit = nullptr;
  for (const Segment& s : segments_) {
    // Half-open in x' so that a ray through a shared end point meets one
    // of the two segments, as on a closed outline it must.
    if ((s.x0 <= width) == (s.x1 <= width)) continue;
    const double z = s.z0 + (width - s.x0) / (s.x1 - s.x0) * (s.z1 - s.z0);
    if (!hit || z > best) {
      best = z;
      hit = &s;
    }
  }
  if (!hit || std::fabs(hit->normal.z) < kGrazingCos) return false;
  depth = best;
  return true;
}
