#pragma once
// twToolMeshFaceLassoSelection: a lasso selects faces, drawn by dragging
// (mode 4) or clicked point by point and closed with the right button
// (mode 5); plain replaces the selection, Shift adds, Ctrl removes.  On
// entry bool flag 0x10D02 takes the tool's collect mode.  The outline is
// the first XOR overlay alone.

#include "twToolMeshFaceSelectionBase.h"

class twToolMeshFaceLassoSelection : public twToolMeshFaceSelectionBase {
public:
  twToolMeshFaceLassoSelection(int objectKind, bool collectMode, bool weightField, int lassoMode);

  bool Enter(bool sameGroup) override;
  void DrawOverlay() override;
  void EraseOverlay() override;

private:
  bool collectMode_;
};
