/*
 * Sets the mesh selection tool up with backups turned off.
 */
#include "twToolMeshSelectionReadOnly.h"

twToolMeshSelectionReadOnly::twToolMeshSelectionReadOnly(int objectKind) : twToolMeshSelection(objectKind)
{
  backup_mode_ = -1;
}
