/*
 * Builds a face brush, then sets backup mode 14 over the bases' choice.
 */
#include "twToolFaceBrushUpdateTexture.h"

twToolFaceBrushUpdateTexture::twToolFaceBrushUpdateTexture(int objectKind, int brushKind) : twToolFaceBrush(objectKind, brushKind)
{
  backup_mode_ = 14;
}
