#pragma once
// A functor applied to faces by twTriMesh::ForEachFace, and to hole ids by
// twTriMesh::ForEachHole.  Per pass the walk calls Begin, asks ProcessAll(0)
// (true: the functor did the pass itself and no element is visited), calls
// Apply for every element its mode chooses and calls End.  The walk's answer
// is its own (false only for a mode outside its table), never End's.

#include "twMeshFunctorFields.h"

class twFaceFunc : public twMeshFunctorFields {
public:
  virtual void Begin() {}
  virtual void Apply(int element) = 0;
  // No walk calls it; functors use it among themselves.
  virtual float Evaluate(int /*element*/) { return 0.0f; }
  virtual bool ProcessAll(int /*value*/) { return false; }
  virtual void End() {}
  virtual ~twFaceFunc() = default;
};
