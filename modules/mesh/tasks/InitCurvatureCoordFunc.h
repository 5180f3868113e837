#pragma once
// Tangent frames of the curvature task: the first walked face that reaches
// a vertex fixes its frame (attribute 59 the first axis, 60 the second, both
// across the vertex normal) and marks the vertex with user-flag bit 0, which
// Begin clears on every vertex.

#include "twFaceFunc.h"
#include "twVec3.h"

#include <cstdint>

class InitCurvatureCoordFunc : public twFaceFunc {
public:
  void Begin() override;
  void Apply(int face) override;

private:
  const twVec3f* positions_ = nullptr;
  // The vertex normal as stored; a mesh without normals bends nowhere.
  twVec3d NormalOf(int vertex) const;

  const twVec3f* normals_ = nullptr;  // null: normals only in their packed form, or none
  bool packedNormals_ = false;
  const int* triples_ = nullptr;
  uint8_t* userFlags_ = nullptr;
  twVec3f* firstAxes_ = nullptr;
  twVec3f* secondAxes_ = nullptr;
};
