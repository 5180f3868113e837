#pragma once
// The coordinates of every vertex walked on the analytic sphere named by the
// id, into a vertex UV layer; computed in double, stored as floats.  An id
// that holds another kind of primitive projects nothing.

#include "twSphere3d.h"
#include "twPointFunc.h"

class theSetLayerUVBySphereProjectFunc : public twPointFunc {
public:
  theSetLayerUVBySphereProjectFunc(int id, int layer) : id(id), layer(layer) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

  int id;
  twSphere3d geometry;
  int layer;
  // Vertices given coordinates over the walk.
  int written = 0;

private:
  bool found_ = false;
};
