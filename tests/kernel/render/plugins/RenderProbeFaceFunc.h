#pragma once
// A drawing functor of the tests' own, for the cache's behaviour before
// and besides the shaders' functors: every face in one colour, or in its
// vertices' colours (vertex attribute 33), with the vertex normals when the
// vertex set has them and the face normal otherwise.  It keeps what it drew
// as every cached face functor does.

#include "twCachedFaceFunc.h"

class RenderProbeFaceFunc : public twCachedFaceFunc {
public:
  RenderProbeFaceFunc(const float colour[4], bool vertexColours);

  void Begin() override;
  void Apply(int face) override;
  bool ProcessAll(int value) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  float colour_[4];
  bool vertexColours_;
  twGLVertexArrays arrays_;
};
