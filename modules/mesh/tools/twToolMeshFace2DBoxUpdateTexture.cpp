/*
 * Face box selection with backup mode 14 in place of the face base's 8.
 */
#include "twToolMeshFace2DBoxUpdateTexture.h"

twToolMeshFace2DBoxUpdateTexture::twToolMeshFace2DBoxUpdateTexture(int objectKind, bool collectMode, bool weightField)
    : twToolMeshFace2DBoxSelection(objectKind, collectMode, weightField)
{
  backup_mode_ = 14;
}
