#pragma once
// Moves every walked vertex whose value in a float vertex attribute is
// positive by value × factor along one direction; the others stay.  The
// normals and the box are brought up to date around what moved.

#include "theMovedVertexFunc.h"
#include "twVec3.h"

class theMeshTranslateUsingFieldAsWeightWithDirectionFunc : public theMovedVertexFunc {
public:
  theMeshTranslateUsingFieldAsWeightWithDirectionFunc(int field, const twVec3f& direction, float factor)
    : field_(field), direction_(direction), factor_(factor)
  {
  }
  void Begin() override;
  bool ProcessAll(int) override { return skip_; }
  bool Apply(int vertex) override;

private:
  int field_;
  twVec3f direction_;
  float factor_;
  const float* values_ = nullptr;
  twVec3f* positions_ = nullptr;
  bool skip_ = false;
};
