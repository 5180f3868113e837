#pragma once
// Hole outlines, applied to the hole ids of a mesh (twTriMesh::ForEachHole):
// a line loop through each hole's boundary vertices in the hole colour, or
// the selected-hole colour, and optionally a dot on each boundary vertex.
// Drawn directly, with the vertex positions in the mesh's transform.
//
// The hole functors of the other passes (visibility-checked, motion) share
// the set-up and the colour choice kept here.

#include "twFaceFunc.h"

#include <cstdint>

struct twHole;

class theDrawHoleFaceFunc : public twFaceFunc {
public:
  theDrawHoleFaceFunc(bool markVertices, int geometrySource);

  // Line width, transforms, positions; the current colour is saved.
  void Begin() override;
  // `element`: a hole id.
  void Apply(int element) override;
  // Restores the colour and the model-view matrix.
  void End() override;

protected:
  // Line width of the hole flags, the model-view matrix pushed and the
  // mesh's transform multiplied, positions of vertex attribute 27.
  void SetUpHoleDrawing();
  void RestoreMatrix();
  // The boundary of a hole: its vertex count, never past its vertex list.
  static int BoundaryCount(const twHole& hole);
  void SetOutlineColour(const twHole& hole);
  void SetVertexColour(const twHole& hole);
  void SetVertexSize();
  void Vertex(int vertex) const;
  // The dots on the first n boundary vertices when vertices are marked;
  // with visible, only where it is non-zero.
  void MarkVertices(const twHole& hole, int n, const uint8_t* visible = nullptr);
  twHole* HoleRecord(int element) const;

  bool markVertices_;
  int geometrySource_;
  const float* positions_ = nullptr;

private:
  void Colour(int flag);

  float savedColour_[4] = {1, 1, 1, 1};
};
