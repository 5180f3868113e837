#pragma once
// twToolMeshFacePicker: a click (or a drag over the faces) selects the face
// under the cursor, with Ctrl deselects it.  On entry bool flag 0x10D02
// takes the tool's collect mode.

#include "twToolMeshFaceSelectionBase.h"

class twToolMeshFacePicker : public twToolMeshFaceSelectionBase {
public:
  twToolMeshFacePicker(int objectKind, bool collectMode, bool weightField);

  bool Enter(bool sameGroup) override;

private:
  bool collectMode_;
};
