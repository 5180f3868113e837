#pragma once
// A mesh as points while the view moves: its vertices as GL_POINTS, all of
// them or thinned out in runs (draw count vertices, then skip count passed
// over, and again), counting only the used vertices when the vertex set
// holds deleted ones.  Coloured by the colour set-up of the base; lit when
// the vertices have normals.  Drawn directly.

#include "theTriMeshShaderBaseMeshFunc.h"

class theMotionMeshPointRenderFunc : public theTriMeshShaderBaseMeshFunc {
public:
  // skipCount 0 draws every vertex.
  theMotionMeshPointRenderFunc(int geometrySource, GLenum polygonFace, int skipCount, int drawCount,
                               bool useAlignmentColours, bool applyTransform);

  void Apply(int objectIndex) override;

private:
  void Emit(int vertex) const;

  int skipCount_;
  int drawCount_;
};
