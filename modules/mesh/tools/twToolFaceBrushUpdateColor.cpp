/*
 * Builds a face brush, then sets backup mode 10 over the bases' choice.
 */
#include "twToolFaceBrushUpdateColor.h"

twToolFaceBrushUpdateColor::twToolFaceBrushUpdateColor(int objectKind, int brushKind) : twToolFaceBrush(objectKind, brushKind)
{
  backup_mode_ = 10;
}
