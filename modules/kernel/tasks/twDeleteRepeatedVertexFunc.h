#pragma once
// Finds boundary loops that pass twice through one position (two vertices
// within 0.0001 on every axis, the second met later along the loop) and
// collects the faces around the later one; End deletes them, which opens
// the pinch into one plain hole.  Positions are bucketed by the low 32
// bits of their hash, so only vertices of one bucket are compared.

#include "twFaceFunc.h"

#include <set>

class twDeleteRepeatedVertexFunc : public twFaceFunc {
public:
  void Begin() override;
  void Apply(int hole) override;
  void End() override;

private:
  std::set<int> faces_;
};
