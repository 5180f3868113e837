#pragma once
// A functor applied to edges by twTriMesh::ForEachEdge, an edge given by its
// two vertices (smaller first in the face-based modes) and a value (0 except
// in the edge-value modes).  Evaluate gives the value the edge-value modes
// store; UseQuadInfo, asked once per walk, drops quad diagonals when true.
// The walk's answer is its own, never End's.

#include "twMeshFunctorFields.h"

class twEdgeFunc : public twMeshFunctorFields {
public:
  virtual void Begin() {}
  virtual void Apply(int first, int second, float value) = 0;
  virtual float Evaluate(int /*first*/, int /*second*/) { return 0.0f; }
  virtual bool ProcessAll(float /*value*/) { return false; }
  virtual bool UseQuadInfo() { return true; }
  virtual void End() {}
  virtual ~twEdgeFunc() = default;
};
