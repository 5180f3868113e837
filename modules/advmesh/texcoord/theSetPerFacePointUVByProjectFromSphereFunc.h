#pragma once
// Per-face coordinates from the analytic sphere named by the id: set B is
// emptied and refilled patch by patch (twPerFaceFloodFill), and the sphere is
// kept as set B's clip plane 0 (kind 2) for later updates.

#include "twSphere3d.h"
#include "twPerFaceFloodFill.h"

class theSetPerFacePointUVByProjectFromSphereFunc : public twPerFaceFloodFill {
public:
  explicit theSetPerFacePointUVByProjectFromSphereFunc(int id) : twPerFaceFloodFill(id, twTexCoordPrimitive::kSphere) {}

  twSphere3d geometry;

protected:
  bool Read() override;
  const twPlane3d& Geometry() const override { return geometry; }
  twVec2d Plain(const twVec3d& p) const override { return geometry.GetSphericalTexCoords(p, 0.0); }
  twVec2d Near(const twVec3d& p, const twVec2d& reference) const override
  {
    return geometry.GetSphericalTexCoordsNear(p, reference);
  }
};
