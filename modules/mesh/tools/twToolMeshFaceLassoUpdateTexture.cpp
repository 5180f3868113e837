/*
 * Face lasso selection with backup mode 14 in place of the face base's 8.
 */
#include "twToolMeshFaceLassoUpdateTexture.h"

twToolMeshFaceLassoUpdateTexture::twToolMeshFaceLassoUpdateTexture(int objectKind, bool collectMode, bool weightField, int lassoMode)
    : twToolMeshFaceLassoSelection(objectKind, collectMode, weightField, lassoMode)
{
  backup_mode_ = 14;
}
