#pragma once
// Texture coordinates of a mesh: the per-vertex UV layers, the two UV point sets
// of per-corner coordinates and the face corner indices into them.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "twAttributeTypes.h"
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
  twTriMeshImpl& mesh_;
};
