#pragma once
// twToolFaceBrushUpdateColor: the face brush for colour work: the tool manager
// backs up the colours (backup mode 10); the mesh textures stay as they are.

#include "twToolFaceBrush.h"

class twToolFaceBrushUpdateColor : public twToolFaceBrush {
public:
  twToolFaceBrushUpdateColor(int objectKind, int brushKind);
  void InvalidateTextures() override {}
};
