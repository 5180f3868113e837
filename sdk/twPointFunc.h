#pragma once
// A functor applied to vertices (or to the points of a UV point set) by
// twTriMesh::ForEachPoint: Begin, ProcessAll(0), Apply per chosen vertex,
// End, per pass.  Apply answering false ends the current pass; the next
// pass still runs.  The walk's answer is its own, never End's.

#include "twMeshFunctorFields.h"

class twPointFunc : public twMeshFunctorFields {
public:
  virtual void Begin() {}
  virtual bool Apply(int vertex) = 0;
  virtual float Evaluate(int /*vertex*/) { return 0.0f; }
  virtual bool ProcessAll(int /*value*/) { return false; }
  virtual void End() {}
  virtual ~twPointFunc() = default;
};
