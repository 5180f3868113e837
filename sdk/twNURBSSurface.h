#pragma once
// The NURBS representation of a composite surface or of a patch: a
// tensor-product surface over the parameter square (0, 0)-(1, 1) with
// nu x nv control points.  No module of this system makes one; the
// composite-surface and patch managers that would hand them out keep these
// calls (twCompSurfaceMgr::GetNURBSSurface, twPatchMgr::GetNURBSSurface).
// The owner keeps the object alive as long as its surface lives.

#include "twVec3.h"

class twNURBSSurface {
public:
  // The surface point at the parameters (u, v).
  virtual twVec3f EvaluatePoint(float u, float v) = 0;
  // Reshapes the surface so that its point (u, v) comes to `target`;
  // false when the surface cannot follow.
  virtual bool MovePoint(float u, float v, const float target[3]) = 0;
  // The parameter rectangle whose tessellation is out of date.
  virtual void RefreshRect(float u0, float v0, float u1, float v1) = 0;
  // The tessellated meshes and the drawn control net brought up to date;
  // -1 means all of them.
  virtual void RefreshTessellation(int which) = 0;
  virtual void RefreshControlNet(int which) = 0;

  // The control net: nu x nv points, (i, j) with 0 <= i < nu, 0 <= j < nv.
  virtual int GetNumControlPointsU() = 0;
  virtual int GetNumControlPointsV() = 0;
  virtual twVec3f GetControlPoint(int i, int j) = 0;
  // The degrees and the knot counts in u and v (the patch report's codes
  // 43, 44, 47 and 48).
  virtual int GetDegreeU() = 0;
  virtual int GetDegreeV() = 0;
  virtual int GetNumKnotsU() = 0;
  virtual int GetNumKnotsV() = 0;

protected:
  virtual ~twNURBSSurface() = default;
};
