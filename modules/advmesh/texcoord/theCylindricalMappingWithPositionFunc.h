#pragma once
// Cylindrical coordinates of every vertex walked into a vertex UV layer,
// from a cylinder around the mesh's bounding box along the chosen axis
// (0 x, 1 y, 2 z): radii and half height 1.1 times the box's half extents.

#include "twCylinder3f.h"
#include "twPointFunc.h"

class theCylindricalMappingWithPositionFunc : public twPointFunc {
public:
  theCylindricalMappingWithPositionFunc(int layer, int axis, float rotation)
      : layer(layer), axis(axis), rotation(rotation)
  {
  }

  void Begin() override;
  bool Apply(int vertex) override;

  int layer;
  int axis;
  twCylinder3f cylinder;
  // Radians added to the longitude.
  float rotation;
};
