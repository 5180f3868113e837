/*
 * Sets the backup mode at construction and inherits all other behaviour.
 */
#include "twToolMeshSelectionGeoOp.h"

twToolMeshSelectionGeoOp::twToolMeshSelectionGeoOp(int objectKind) : twToolMeshSelection(objectKind)
{
  backup_mode_ = 9;
}
