#pragma once
// The per-face fit of the second fundamental form: each face finds the
// tensor (ku, kuv, kv) in its own frame that best explains, in the least
// squares sense, how the vertex normals change along its three edges, and
// hands it to its corners, re-expressed in each vertex's frame (attributes
// 59 and 60) and weighted by the corner's share of the vertex area.  The
// sums collect in vertex attributes 52 (ku), 53 (kv) and 54 (kuv), which
// Begin zeroes.

#include "twFaceFunc.h"
#include "twVec3.h"

class ComputeCurvatureFunc : public twFaceFunc {
public:
  // Turns the frame (u, v) about the axis common to its plane and the plane
  // with normal `normal`, so that it lies in the latter.
  static void RotateFrame(twVec3d& u, twVec3d& v, const twVec3d& normal);
  // The tensor given in the frame (t, b) re-expressed in the frame (u, v).
  static void ProjectTensor(const twVec3d& t, const twVec3d& b, const double tensor[3], twVec3d u, twVec3d v,
                            double out[3]);

  void Begin() override;
  void Apply(int face) override;

private:
  const twVec3f* positions_ = nullptr;
  // The vertex normal as stored; a mesh without normals bends nowhere.
  twVec3d NormalOf(int vertex) const;

  const twVec3f* normals_ = nullptr;  // null: normals only in their packed form, or none
  bool packedNormals_ = false;
  const int* triples_ = nullptr;
  const twVec3f* cornerAreas_ = nullptr;
  const float* vertexAreas_ = nullptr;
  const twVec3f* firstAxes_ = nullptr;
  const twVec3f* secondAxes_ = nullptr;
  float* ku_ = nullptr;
  float* kv_ = nullptr;
  float* kuv_ = nullptr;
};
