#pragma once
// Per-face coordinates from the analytic cylinder named by the id, one point
// per vertex: point v of set B takes the coordinates of vertex v (set B
// grown to the vertex count first), so that the corner indices can be the
// faces' own vertex triples.

#include "twCylinder3d.h"
#include "twPointFunc.h"

class twPointSet;

class theUpdatePerFacePointUVByProjectFromCylinderFunc : public twPointFunc {
public:
  explicit theUpdatePerFacePointUVByProjectFromCylinderFunc(int id) : id(id) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

  int id;
  twCylinder3d geometry;
  twPointSet* setB = nullptr;

private:
  bool found_ = false;
};
