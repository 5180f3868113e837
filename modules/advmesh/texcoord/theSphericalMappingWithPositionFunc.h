#pragma once
// Spherical coordinates of every vertex walked into a vertex UV layer,
// from a sphere around the mesh's bounding box: centre the box centre,
// radius the box diagonal, the pole along the chosen axis (0 x, 1 y, 2 z).

#include "twPointFunc.h"
#include "twSphere3f.h"

class theSphericalMappingWithPositionFunc : public twPointFunc {
public:
  theSphericalMappingWithPositionFunc(int layer, int axis, float rotation)
      : layer(layer), axis(axis), rotation(rotation)
  {
  }

  void Begin() override;
  bool Apply(int vertex) override;

  int layer;
  int axis;
  twSphere3f sphere;
  // Radians added to the longitude.
  float rotation;
};
