#pragma once
// twToolMeshFaceLassoReadOnly: the face lasso selection of a selection that edits nothing: no backup is taken.

#include "twToolMeshFaceLassoSelection.h"

class twToolMeshFaceLassoReadOnly : public twToolMeshFaceLassoSelection {
public:
  twToolMeshFaceLassoReadOnly(int objectKind, bool collectMode, bool weightField, int lassoMode);
};
