/*
 * Selects with a rectangle figure in mode 1; Enter passes the stored collect mode on, so that the
 * flag is set before the face base enters.
 */
#include "twToolMeshFace2DBoxSelection.h"

#include "twMeshToolCodes.h"

twToolMeshFace2DBoxSelection::twToolMeshFace2DBoxSelection(int objectKind, bool collectMode, bool weightField)
    : twToolMeshFaceSelectionBase(objectKind, weightField), collectMode_(collectMode)
{
  mode = 1;
  overlay.kind = twMeshToolCode::kFigureRectangle;
}

bool twToolMeshFace2DBoxSelection::Enter(bool sameGroup) { return EnterWithCollectMode(sameGroup, collectMode_); }
