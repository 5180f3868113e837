#pragma once
// The mark of a selected mesh: the corners of its bounding box for the
// geometry source, in red, drawn as an overlay of the calling shader in
// the mesh's transform.  Drawn directly.

#include "twMeshFunc.h"

class twShaderAdaptor;

class twComplexObject;

class theDrawObjectSelectionFunc : public twMeshFunc {
public:
  // shader: the calling shader, whose overlay brackets the box.
  theDrawObjectSelectionFunc(int geometrySource, twShaderAdaptor* shader);

  void Apply(int objectIndex) override;
  // The red wire box of an object's bounding box under `key`, inside the
  // shader's overlay (none without a shader): what marks a selected object.
  static void DrawSelectionBox(twComplexObject* object, int key, twShaderAdaptor* shader);

private:
  int geometrySource_;
  twShaderAdaptor* shader_;
};
