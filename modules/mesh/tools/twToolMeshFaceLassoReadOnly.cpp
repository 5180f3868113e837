/*
 * Face lasso selection with backup mode -1 in place of the face base's 8.
 */
#include "twToolMeshFaceLassoReadOnly.h"

twToolMeshFaceLassoReadOnly::twToolMeshFaceLassoReadOnly(int objectKind, bool collectMode, bool weightField, int lassoMode)
    : twToolMeshFaceLassoSelection(objectKind, collectMode, weightField, lassoMode)
{
  backup_mode_ = -1;
}
