/*
 * Face box selection whose constructor replaces the face base's backup mode 8 with -1.
 */
#include "twToolMeshFace2DBoxReadOnly.h"

twToolMeshFace2DBoxReadOnly::twToolMeshFace2DBoxReadOnly(int objectKind, bool collectMode, bool weightField)
    : twToolMeshFace2DBoxSelection(objectKind, collectMode, weightField)
{
  backup_mode_ = -1;
}
