#pragma once
// An analytic sphere (ellipsoid): centre = origin, semi-axes umax, vmax and
// wmax along u, v and the normal.  The longitude and latitude ranges are
// kept for callers; drawing and tessellation cover the whole surface.
// A viewer inside the sphere (the panorama) switches SetReversed on before
// asking for its mesh with CreateMesh.

#include "twAnalyticObject.h"

class twSphere3d;
class twSphere3f;

class twAnalyticSphere : public virtual twAnalyticObject {
public:
  virtual twSphere3d& GetSphere3d(twSphere3d& out) = 0;
  virtual twSphere3f& GetSphere3f(twSphere3f& out) = 0;
  virtual void SetSphere3d(const twSphere3d& sphere) = 0;
  virtual void SetSphere3f(const twSphere3f& sphere) = 0;
  // Degrees: longitude 0 to 360, latitude 0 to 180 at creation.
  virtual void SetLongitudeRange(float start, float end) = 0;
  virtual void GetLongitudeRange(float* start, float* end) = 0;
  virtual void SetLatitudeRange(float start, float end) = 0;
  virtual void GetLatitudeRange(float* start, float* end) = 0;
};
