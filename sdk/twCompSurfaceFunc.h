#pragma once
// A functor over composite surfaces, handed to the composite-surface
// manager's walk (twCompSurfaceMgr::ApplyCompSurfaceFunc), which calls
// Apply once per visited surface.  An Apply that answers false ends the
// walk.

class twCompSurfaceMgr;

class twCompSurfaceFunc {
public:
  virtual bool Apply(twCompSurfaceMgr& manager, int surface) = 0;
  virtual ~twCompSurfaceFunc() = default;
};
