#pragma once
// twToolMeshFace2DBoxUpdateColor: the face box selection for colour work: the tool manager backs up the
// colours.

#include "twToolMeshFace2DBoxSelection.h"

class twToolMeshFace2DBoxUpdateColor : public twToolMeshFace2DBoxSelection {
public:
  twToolMeshFace2DBoxUpdateColor(int objectKind, bool collectMode, bool weightField);
};
