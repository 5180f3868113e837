/*
 * Selects faces in mode 0 with a line figure; Enter passes the stored collect mode on, to be set
 * before the face base enters.
 */
#include "twToolMeshFacePicker.h"

#include "twMeshToolCodes.h"

twToolMeshFacePicker::twToolMeshFacePicker(int objectKind, bool collectMode, bool weightField)
    : twToolMeshFaceSelectionBase(objectKind, weightField), collectMode_(collectMode)
{
  mode = 0;
  overlay.kind = twMeshToolCode::kFigureLine;
}

bool twToolMeshFacePicker::Enter(bool sameGroup) { return EnterWithCollectMode(sameGroup, collectMode_); }
