#pragma once
// twToolMeshFace2DBoxReadOnly: the face box selection of a selection that edits nothing: no backup is taken.

#include "twToolMeshFace2DBoxSelection.h"

class twToolMeshFace2DBoxReadOnly : public twToolMeshFace2DBoxSelection {
public:
  twToolMeshFace2DBoxReadOnly(int objectKind, bool collectMode, bool weightField);
};
