#pragma once
// An analytic plane of the analytic-surface manager as the kernel-side code
// sees it: only the frame copy is declared here; the manager's module owns
// the objects and adds whatever else they offer after it.

class twPlane3d;

class twAnalyticPlane {
public:
  // Copies the plane's frame (origin, normal, axes, extents and the three
  // symmetry flags) into out.
  virtual void GetPlane(twPlane3d& out) = 0;

  // Not one of the object's operations: declared last so that it shifts
  // none of them.
  virtual ~twAnalyticPlane() = default;
};
