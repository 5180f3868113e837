#pragma once
// twToolFaceBrushUpdateTexture: the face brush for texture work: the tool manager
// backs up the texture layers (backup mode 14); the mesh textures stay as
// they are.

#include "twToolFaceBrush.h"

class twToolFaceBrushUpdateTexture : public twToolFaceBrush {
public:
  twToolFaceBrushUpdateTexture(int objectKind, int brushKind);
  void InvalidateTextures() override {}
};
