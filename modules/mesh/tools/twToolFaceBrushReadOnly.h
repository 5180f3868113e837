#pragma once
// twToolFaceBrushReadOnly: the face brush of a selection that edits nothing:
// no backup is taken, and the mesh textures stay as they are.

#include "twToolFaceBrush.h"

class twToolFaceBrushReadOnly : public twToolFaceBrush {
public:
  twToolFaceBrushReadOnly(int objectKind, int brushKind);
  void InvalidateTextures() override {}
};
