/*
 * Builds a face brush, then sets backup mode -1 over the bases' choice.
 */
#include "twToolFaceBrushReadOnly.h"

twToolFaceBrushReadOnly::twToolFaceBrushReadOnly(int objectKind, int brushKind) : twToolFaceBrush(objectKind, brushKind)
{
  backup_mode_ = -1;
}
