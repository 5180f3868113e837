/*
 * Face box selection with backup mode 10 in place of the face base's 8.
 */
#include "twToolMeshFace2DBoxUpdateColor.h"

twToolMeshFace2DBoxUpdateColor::twToolMeshFace2DBoxUpdateColor(int objectKind, bool collectMode, bool weightField)
    : twToolMeshFace2DBoxSelection(objectKind, collectMode, weightField)
{
  backup_mode_ = 10;
}
