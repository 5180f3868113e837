#pragma once
// twToolMeshFaceLassoUpdateColor: the face lasso selection for colour work: the tool manager backs up the
// colours.

#include "twToolMeshFaceLassoSelection.h"

class twToolMeshFaceLassoUpdateColor : public twToolMeshFaceLassoSelection {
public:
  twToolMeshFaceLassoUpdateColor(int objectKind, bool collectMode, bool weightField, int lassoMode);
};
