#pragma once
// What the control-surface functors share: the control mesh looked up by
// its index in Begin, the walked mesh's positions, and the band test of a
// point against the closest point of the control surface.  The control
// mesh itself is never walked (its vertices lie on it), and a mesh without
// positions or a missing control mesh moves nothing.

#include "theMovedVertexFunc.h"
#include "twVec3.h"

class theControlSurfaceFuncBase : public theMovedVertexFunc {
public:
  void Begin() override;
  bool ProcessAll(int) override { return skip_; }

protected:
  theControlSurfaceFuncBase(int controlMesh, float step, float minimum, float maximum);

  // The closest control-surface point c of p and d = |c - p|; false when
  // none can be found or evaluated (the vertex then stays).
  bool Closest(const twVec3f& p, twVec3f& c, float& d) const;
  bool InBand(float d) const { return minimum_ <= d && d <= maximum_; }

  int controlIndex_;
  float step_;
  float minimum_;
  float maximum_;
  twTriMesh* control_ = nullptr;
  twVec3f* positions_ = nullptr;
  bool skip_ = false;
};
