#pragma once
// twToolMeshFace2DBoxUpdateTexture: the face box selection for texture work: the tool manager backs up the
// texture layers.

#include "twToolMeshFace2DBoxSelection.h"

class twToolMeshFace2DBoxUpdateTexture : public twToolMeshFace2DBoxSelection {
public:
  twToolMeshFace2DBoxUpdateTexture(int objectKind, bool collectMode, bool weightField);
};
