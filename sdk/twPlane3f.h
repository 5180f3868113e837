#pragma once
// Single-precision twin of twPlane3d, used where planes meet float mesh data
// (clipping while drawing, section curves, projection onto triangles).

#include "twLine3.h"
#include "twMat4.h"
#include "twVec2.h"
#include "twVec3.h"

class twPlane3f {
public:
  twVec3f origin{0, 0, 0};
  twVec3f normal{0, 0, 1};
  twVec3f uAxis{1, 0, 0};
  twVec3f vAxis{0, 1, 0};
  float umin = -1, umax = 1, vmin = -1, vmax = 1, wmin = -1, wmax = 1;
  bool symmetricU = true, symmetricV = true, symmetricW = true;

  twPlane3f() = default;
  twPlane3f(const twPlane3f&) = default;
  twPlane3f& operator=(const twPlane3f&) = default;
  virtual ~twPlane3f() = default;

  twPlane3f(const twVec3f& point, const twVec3f& n);
  twPlane3f(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2);

  virtual bool operator==(const twPlane3f& o) const;
  virtual bool operator!=(const twPlane3f& o) const { return !(*this == o); }
  virtual twVec3f Evaluate(float a, float b) const;

  twVec2f GetPlaneCoords(const twVec3f& p) const;
  // Plane coordinates of p scaled to the extent rectangle (0..1 inside);
  // an axis without extent maps to 0.5.
  twVec2f GetTexCoords(const twVec3f& p) const;
  // u and v normalised as given (v is not made orthogonal), normal = u × v
  // normalised.
  void SetAxes(const twVec3f& u, const twVec3f& v);
  // The plane coordinates of a direction and back: like GetPlaneCoords and
  // Evaluate, with the origin left out.
  twVec2f GetPlaneDirection(const twVec3f& d) const;
  twVec3f EvaluateDirection(float a, float b) const;
  twVec3f Project(const twVec3f& p) const;
  twVec3f MirrorPoint(const twVec3f& p) const;
  twVec3f MirrorVector(const twVec3f& d) const;
  float SignedDistance(const twVec3f& p) const { return (p - origin).Dot(normal); }
  float AbsDistance(const twVec3f& p) const;
  bool InsideRect(const twVec3f& p) const;
  bool InsideEllipse(const twVec3f& p) const;
  // Turns the plane over; v stays, so the frame stays right-handed.
  void Flip();
  // Line parameter of the crossing; false (t untouched) when parallel.
  bool IntersectLine(const twLine3f& line, double& t) const;

  // Rows u, v, normal: world directions into plane coordinates.
  twMat4f ToRotationMat4f() const;
  // Angle of p around the line through the origin along the u axis, measured
  // from the plane: 0 in the plane, ±π/2 along ±normal.
  float AngleOfPoint(const twVec3f& p) const;
};
