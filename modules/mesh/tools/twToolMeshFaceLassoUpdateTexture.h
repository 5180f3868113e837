#pragma once
// twToolMeshFaceLassoUpdateTexture: the face lasso selection for texture work: the tool manager backs up the
// texture layers.

#include "twToolMeshFaceLassoSelection.h"

class twToolMeshFaceLassoUpdateTexture : public twToolMeshFaceLassoSelection {
public:
  twToolMeshFaceLassoUpdateTexture(int objectKind, bool collectMode, bool weightField, int lassoMode);
};
