#include "twCircle3d.h"

#include <cmath>

twCircle3d::twCircle3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double r) : radius(r)
{
  origin = centre;
  uAxis = u;
  vAxis = v;
  normal = u.Cross(v);
  symmetricU = symmetricV = true;
  umin = vmin = -r;
  umax = vmax = r;
}

double twCircle3d::DistanceToLine(const twLine3d& line, twVec3d& nearest) const
{
  const double r = radius;
  const twVec3d& c = origin;

  double t = 0;
  if (IntersectLine(line, t)) {
    const twVec3d p = line.PointAt(t);
    const twVec3d to_p = p - c;
    if (to_p.Length() < twTolParallel) {
      // Every rim point is equally far from a crossing at the centre, and
      // p - c gives no direction to follow: u stands in for it.
      nearest = c + uAxis * r;
      return r;
    }
    const twVec3d e = to_p.Normalized();
    const twVec3d toward = c + e * r, away = c - e * r;
    const double d_toward = (toward - p).Length(), d_away = (away - p).Length();
    nearest = d_toward <= d_away ? toward : away;
    return std::min(d_toward, d_away);
  }

  // Parallel to the plane.  Start at the rim point facing the line's start
  // and slide along the tangent there towards the line; the slide length,
  // as a fraction of the radius, is the sine of the turn around the rim.
  const twVec3d& d = line.direction;
  const twVec3d start = c - d * r;
  const twLine3d tangent(start, start + d.Cross(normal).Normalized());
  // Seeded for the case the tangent runs parallel to the line (a circle
  // whose axes span no plane): then no slide, and the gap between the two
  // lines stands.
  twVec3d q = start, g = line.FootOf(start);
  const double gap = tangent.ClosestPoints(line, q, g);
  const double slide = (q - start).Length();
  if (slide < twTolParallel) {
    nearest = start;
    return gap;
  }
  // A zero radius would divide to infinity: the whole rim is the centre.
  const double w = r != 0 ? ClampDouble(slide / r, 0, 1) : 1;
  const double angle = std::asin(w);
  nearest = c + ((q - start).Normalized() * std::sin(angle) - d * std::cos(angle)) * r;
  return (nearest - g).Length();
}
