#pragma once
// Per-face coordinates from the analytic cylinder named by the id: set B is
// emptied and refilled patch by patch (twPerFaceFloodFill), and the cylinder is
// kept as set B's clip plane 0 (kind 1) for later updates.

#include "twCylinder3d.h"
#include "twPerFaceFloodFill.h"

class theSetPerFacePointUVByProjectFromCylinderFunc : public twPerFaceFloodFill {
public:
  explicit theSetPerFacePointUVByProjectFromCylinderFunc(int id) : twPerFaceFloodFill(id, twTexCoordPrimitive::kCylinder) {}

  twCylinder3d geometry;

protected:
  bool Read() override;
  const twPlane3d& Geometry() const override { return geometry; }
  twVec2d Plain(const twVec3d& p) const override { return geometry.GetCylindricalTexCoords(p, 0.0); }
  twVec2d Near(const twVec3d& p, const twVec2d& reference) const override
  {
    return geometry.GetCylindricalTexCoordsNear(p, reference);
  }
};
