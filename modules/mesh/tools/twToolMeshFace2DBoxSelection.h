#pragma once
// twToolMeshFace2DBoxSelection: a screen rectangle selects faces (plain
// replaces the selection, Shift adds, Ctrl removes).  On entry bool flag
// 0x10D02 takes the tool's collect mode, which chooses how the selection
// task gathers the faces inside the rectangle.

#include "twToolMeshFaceSelectionBase.h"

class twToolMeshFace2DBoxSelection : public twToolMeshFaceSelectionBase {
public:
  twToolMeshFace2DBoxSelection(int objectKind, bool collectMode, bool weightField);

  bool Enter(bool sameGroup) override;

private:
  bool collectMode_;
};
