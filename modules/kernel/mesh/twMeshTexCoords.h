#pragma once
// Texture coordinates of a mesh: the per-vertex UV layers, the two UV point
// sets of per-corner coordinates and the face corner indices into them.
// The mesh forwards the operations of its interface here.
//
// Family A is UV point set A (coordinates in its attribute 352) with the
// corner indices of face attribute 40; family B is set B (attribute 474)
// with face attribute 41.  Each operation and its twin share one body.
// Nothing is created on demand: a missing set, attribute or corner table
// answers -1, an empty set or null outputs.

#include "twTriMesh.h"

class twTriMeshImpl;

class twMeshTexCoords {
public:
  explicit twMeshTexCoords(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshTexCoords(const twMeshTexCoords&) = delete;
  twMeshTexCoords& operator=(const twMeshTexCoords&) = delete;

  int GetVertexUVLayer(int layer, twVec2f** uv, void** aux);
  int GetVertexUVLayer2(int layer, twVec2f** uv, void** aux);
  int GetCornerUVSet(twPointSet** set, twVec2f** uv, int** corners);
  int GetCornerUVSet2(twPointSet** set, twVec2f** uv, int** corners);
  twUVSet GetVertexCornerUVs(twUVSet& out, int vertex);
  int GetCornerUV(int face, int vertex, twVec2f* out);
  int FindVertexUVIndex(int vertex, int cornerVertex, twVec2f* out);
  void SetCornerUV(int face, int vertex, const twVec2f* uv);
  void SetVertexUV(int vertex, const twVec2f* uv);
  twUVSet GetVertexCornerUVs2(twUVSet& out, int vertex);
  int GetCornerUV2(int face, int vertex, twVec2f* out);
  int FindVertexUVIndex2(int vertex, int cornerVertex, twVec2f* out);
  void SetCornerUV2(int face, int vertex, const twVec2f* uv);
  void SetVertexUV2(int vertex, const twVec2f* uv);

private:
  enum class Family { kA, kB };

  int VertexUVLayer(Family family, int layer, twVec2f** uv, void** aux);
  int CornerUVSetOf(Family family, twPointSet** set, twVec2f** uv, int** corners);
  twUVSet VertexCornerUVsOf(Family family, twUVSet& out, int vertex);
  int CornerUVOf(Family family, int face, int vertex, twVec2f* out);
  int VertexUVIndexOf(Family family, int vertex, int cornerVertex, twVec2f* out);
  void SetCornerUVOf(Family family, int face, int vertex, const twVec2f* uv);
  void SetVertexUVOf(Family family, int vertex, const twVec2f* uv);

  twTriMeshImpl& mesh_;
};
