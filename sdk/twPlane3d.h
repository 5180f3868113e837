#pragma once
// A plane with a local frame and extents: the base of every bounded analytic
// shape (widgets, section and clipping planes, spheres, cylinders).  The
// extents are plane coordinates along u, v and the normal, centred on the
// origin; the symmetric flags tell the widget editors to mirror an edited
// extent onto the opposite side.

#include "twBox.h"
#include "twLine3.h"
#include "twMat4.h"
#include "twQuat4.h"
#include "twSegment3.h"
#include "twVec2.h"
#include "twVec3.h"

class twPlane3f;

class twPlane3d {
public:
  twVec3d origin{0, 0, 0};
  twVec3d normal{0, 0, 1};
  twVec3d uAxis{1, 0, 0};
  twVec3d vAxis{0, 1, 0};
  double umin = -1, umax = 1, vmin = -1, vmax = 1, wmin = -1, wmax = 1;
  bool symmetricU = true, symmetricV = true, symmetricW = true;

  twPlane3d() = default;
  twPlane3d(const twPlane3d&) = default;
  twPlane3d& operator=(const twPlane3d&) = default;
  // Every member widened, the flags copied.
  explicit twPlane3d(const twPlane3f& other);
  twPlane3d& operator=(const twPlane3f& other);
  virtual ~twPlane3d() = default;

  // Through `point` with `n` as normal; the in-plane axes are chosen.
  twPlane3d(const twVec3d& point, const twVec3d& n);
  // Through three points: origin p0, u towards p1, v towards p2; extents
  // cover the three points with margin.
  twPlane3d(const twVec3d& p0, const twVec3d& p1, const twVec3d& p2);

  virtual bool operator==(const twPlane3d& o) const;
  virtual bool operator!=(const twPlane3d& o) const { return !(*this == o); }
  // The surface point at parameters (a, b): plane coordinates for a plane;
  // shapes derived from it read the two parameters their own way.
  virtual twVec3d Evaluate(double a, double b) const;

  // The default extents on a frame through `point` spanned by u and v
  // (as SetAxes).  A named builder: the three-point constructor already
  // takes three vectors.
  static twPlane3d FromOriginAndAxes(const twVec3d& point, const twVec3d& u, const twVec3d& v);

  void SetNormal(const twVec3d& n);
  // u and v normalised as given (v is not made orthogonal), normal = u × v.
  void SetAxes(const twVec3d& u, const twVec3d& v);
  // Turns the plane over; v stays, so the frame stays right-handed.
  void Flip();
  // A quarter turn of the in-plane axes about the normal: u := v, v := -u.
  void RotateAxes90();
  // Normal and axes rotated; the origin stays.
  void RotateByQuaternion(const twQuat4d& q);
  twPlane3f ToPlane3f() const;

  twVec2d GetPlaneCoords(const twVec3d& p) const;
  // Plane coordinates of p scaled to the extent rectangle (0..1 inside);
  // an axis without extent maps to 0.5.
  twVec2d GetTexCoords(const twVec3d& p) const;
  double SignedDistance(const twVec3d& p) const { return (p - origin).Dot(normal); }
  double AbsDistance(const twVec3d& p) const;

  void Translate(const twVec3d& v) { origin += v; }
  // Origin through the full matrix; the axes through its upper-left 3×3
  // block, not renormalised.  Extents are kept.
  void Transform(const twMat4d& m);

  // Line parameter of the crossing; false (t untouched) when the line runs
  // parallel to the plane.
  bool IntersectLine(const twLine3d& line, double& t) const;
  // As IntersectLine, and true only when the crossing lies at a ray
  // parameter t >= 0 (t is stored either way).
  bool IntersectRay(const twLine3d& ray, double& t) const;
  // Segment parameter (0 at the start, 1 at the end) of the crossing; true
  // when it lies on the segment.
  bool IntersectSegment(const twSegment3d& segment, double& t) const;

  // Handles of the extent rectangle: 0-3 the corners (umin vmin, umin vmax,
  // umax vmin, umax vmax), 4-7 the edge middles (umin, umax, vmin, vmax).
  twVec2d GetHandleParams(int handle) const;
  // The shape's own surface point at the handle's parameters.
  twVec3d GetHandlePoint(int handle) const;
  // Distance of handle 0-7 from the origin in plane coordinates; 0 for
  // other numbers.
  double GetHandleDistance(int handle) const;
  // Direction of corner 0-3 from the origin, atan2(v, u); 0 for other
  // numbers.
  double GetHandleAngle(int handle) const;

  // The editable extents by handle.  Setting one mirrors it onto the
  // opposite extent while that axis is symmetric; other numbers are ignored
  // (read as 0).
  static constexpr int kHandleUMax = 8;
  static constexpr int kHandleUMin = 9;
  static constexpr int kHandleVMax = 10;
  static constexpr int kHandleVMin = 11;
  void SetHandleValue(int handle, float value);
  double GetHandleValue(int handle) const;
  // The symmetry flags by handle.  Switching one on makes the minimum the
  // mirror of the maximum.
  static constexpr int kHandleSymmetricU = 12;
  static constexpr int kHandleSymmetricV = 13;
  void SetSymmetric(int handle, bool on);

  // umax = |h|, umin = -|h| (likewise for v).
  void SetHalfExtentU(double h);
  void SetHalfExtentV(double h);
  // (umin, vmin) to (umax, vmax).
  twBox2d GetExtentBox() const;
  // Width over height of the extent rectangle; 1 when the height is not
  // positive.
  double GetAspect() const;
};
