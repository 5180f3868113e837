/*
 * Builds and edits a plane made of an origin, three axes and extents along them, and measures
 * points and lines against it. In-plane coordinates are dot products with u and v, so they equal
 * distances only while those axes are unit length and perpendicular. Frame edits leave the extents
 * alone, so the rectangle turns and moves with the axes. Handles 0-7 read that rectangle through
 * GetHandleParams, while 8-13 edit its extents or symmetry flags. Construction, comparison,
 * texture coordinates and line crossings run through the tw_detail templates shared with
 * twPlane3f, so a change there reaches both precisions.
 */
#include "twPlane3d.h"

#include "twPlane3f.h"
#include "twPlaneFrame.h"

#include <cmath>

twPlane3d::twPlane3d(const twVec3d& point, const twVec3d& n)
{
  tw_detail::SetPointNormalFrame(*this, point, n);
}

// For (0,0,0), (2,0,0) and (0,3,0) the spans are 2 and 3, so u runs from -4 to 4 and v from -6 to
// 6.
twPlane3d::twPlane3d(const twVec3d& p0, const twVec3d& p1, const twVec3d& p2)
{
  tw_detail::SetThreePointFrame(*this, p0, p1, p2);
}

twPlane3d::twPlane3d(const twPlane3f& other) { *this = other; }

twPlane3d& twPlane3d::operator=(const twPlane3f& o)
{
  origin = twVec3d(o.origin);
  normal = twVec3d(o.normal);
  uAxis = twVec3d(o.uAxis);
  vAxis = twVec3d(o.vAxis);
  umin = o.umin, umax = o.umax, vmin = o.vmin, vmax = o.vmax, wmin = o.wmin, wmax = o.wmax;
  symmetricU = o.symmetricU, symmetricV = o.symmetricV, symmetricW = o.symmetricW;
  return *this;
}

bool twPlane3d::operator==(const twPlane3d& o) const { return tw_detail::SamePlane(*this, o); }

twVec3d twPlane3d::Evaluate(double a, double b) const { return origin + uAxis * a + vAxis * b; }

twPlane3d twPlane3d::FromOriginAndAxes(const twVec3d& point, const twVec3d& u, const twVec3d& v)
{
  twPlane3d plane;
  plane.origin = point;
  plane.SetAxes(u, v);
  return plane;
}

// Both in-plane axes are chosen afresh from the normal, so any earlier turn about it is lost.
void twPlane3d::SetNormal(const twVec3d& n)
{
  normal = n.Normalized();
  uAxis = normal.Perpendicular();
  vAxis = normal.Cross(uAxis).Normalized();
}

void twPlane3d::SetAxes(const twVec3d& u, const twVec3d& v)
{
  uAxis = u.Normalized();
  vAxis = v.Normalized();
  normal = uAxis.Cross(vAxis).Normalized();
}

// Negating two axes keeps the handedness. The extents are not swapped, so an uneven u range now
// covers the mirrored side of the origin.
void twPlane3d::Flip()
{
  normal = -normal;
  uAxis = -uAxis;
}

void twPlane3d::RotateAxes90()
{
  // The old u is needed after uAxis has been overwritten.
  const twVec3d u = uAxis;
  uAxis = vAxis;
  vAxis = -u;
}

void twPlane3d::RotateByQuaternion(const twQuat4d& q)
{
  const twMat4d r = QuaternionToMatrix(q);
  normal = r.RotateVector(normal);
  uAxis = r.RotateVector(uAxis);
  vAxis = r.RotateVector(vAxis);
}

twPlane3f twPlane3d::ToPlane3f() const
{
  twPlane3f p;
  p.origin = twVec3f(origin);
  p.normal = twVec3f(normal);
  p.uAxis = twVec3f(uAxis);
  p.vAxis = twVec3f(vAxis);
  p.umin = float(umin), p.umax = float(umax), p.vmin = float(vmin), p.vmax = float(vmax);
  p.wmin = float(wmin), p.wmax = float(wmax);
  p.symmetricU = symmetricU, p.symmetricV = symmetricV, p.symmetricW = symmetricW;
  return p;
}

twVec2d twPlane3d::GetPlaneCoords(const twVec3d& p) const
{
  const twVec3d d = p - origin;
  return {d.Dot(uAxis), d.Dot(vAxis)};
}

twVec2d twPlane3d::GetTexCoords(const twVec3d& p) const
{
  twVec2d st;
  tw_detail::PlaneTexCoords(*this, p, st.x, st.y);
  return st;
}

double twPlane3d::AbsDistance(const twVec3d& p) const { return std::fabs(SignedDistance(p)); }

// For an affine matrix, the plane point at (a, b) afterwards is the image of the old one, because
// any scale stays in the axis lengths.
void twPlane3d::Transform(const twMat4d& m)
{
  origin = TransformPointMat4d(m, origin);
  normal = m.RotateVector(normal);
  uAxis = m.RotateVector(uAxis);
  vAxis = m.RotateVector(vAxis);
}

bool twPlane3d::IntersectLine(const twLine3d& line, double& t) const
{
  return tw_detail::LineParameter(*this, line, t);
}

bool twPlane3d::IntersectRay(const twLine3d& ray, double& t) const
{
  return tw_detail::LineParameter(*this, ray, t) && t >= 0;
}

bool twPlane3d::IntersectSegment(const twSegment3d& segment, double& t) const
{
  const twVec3d d = segment.end - segment.origin;
  if (d.LengthSquared() < twTolLengthSq)
    return false;
  // The difference in height between the two ends, since d keeps its full length; that makes t a
  // fraction of the segment. A start at height 3 and an end at -1 give -3 / -4 = 0.75. A segment
  // lying in the plane is rejected as parallel.
  const double den = normal.Dot(d);
  if (std::fabs(den) < twTolParallel)
    return false;
  t = normal.Dot(origin - segment.origin) / den;
  return t >= 0 && t <= 1;
}

// Handles 4-7 sit on the u and v axes, so with uneven extents they are not halfway along their
// edge.
twVec2d twPlane3d::GetHandleParams(int handle) const
{
  switch (handle) {
    case 0: return {umin, vmin};
    case 1: return {umin, vmax};
    case 2: return {umax, vmin};
    case 3: return {umax, vmax};
    case 4: return {umin, 0};
    case 5: return {umax, 0};
    case 6: return {0, vmin};
    case 7: return {0, vmax};
    default: return {0, 0};
  }
}

// Evaluate is virtual, so a derived shape places the handle on its own surface.
twVec3d twPlane3d::GetHandlePoint(int handle) const
{
  const twVec2d params = GetHandleParams(handle);
  return Evaluate(params.x, params.y);
}

double twPlane3d::GetHandleDistance(int handle) const
{
  // Axis ends have one zero parameter, so the length is |extent| there, and
  // unknown handles sit at the origin.
  return GetHandleParams(handle).Length();
}

double twPlane3d::GetHandleAngle(int handle) const
{
  if (handle < 0 || handle > 3)
    return 0;
  const twVec2d corner = GetHandleParams(handle);
  return std::atan2(corner.y, corner.x);
}

void twPlane3d::SetHandleValue(int handle, float value)
{
  switch (handle) {
    case 8:
      umax = value;
      if (symmetricU)
        umin = -umax;
      break;
    case 9:
      umin = value;
      if (symmetricU)
        umax = -umin;
      break;
    case 10:
      vmax = value;
      if (symmetricV)
        vmin = -vmax;
      break;
    case 11:
      vmin = value;
      if (symmetricV)
        vmax = -vmin;
      break;
    default: break;
  }
}

double twPlane3d::GetHandleValue(int handle) const
{
  switch (handle) {
    case 8: return umax;
    case 9: return umin;
    case 10: return vmax;
    case 11: return vmin;
    default: return 0;
  }
}

// Switching on with umin -1 and umax 3 gives umin -3; switching off leaves the extents as they
// are.
void twPlane3d::SetSymmetric(int handle, bool on)
{
  if (handle == 12) {
    symmetricU = on;
    if (on)
      umin = -umax;
  } else if (handle == 13) {
    symmetricV = on;
    if (on)
      vmin = -vmax;
  }
}

// The absolute value keeps umin <= umax, and both sides are written whatever symmetricU says.
void twPlane3d::SetHalfExtentU(double h)
{
  umax = std::fabs(h);
  umin = -umax;
}

void twPlane3d::SetHalfExtentV(double h)
{
  vmax = std::fabs(h);
  vmin = -vmax;
}

twBox2d twPlane3d::GetExtentBox() const
{
  twBox2d box;
  box.min = {umin, vmin};
  box.max = {umax, vmax};
  return box;
}

double twPlane3d::GetAspect() const
{
  const double height = vmax - vmin;
  // Written so that a NaN height also takes the fallback.
  if (!(height > 0))
    return 1;
  return (umax - umin) / height;
}
