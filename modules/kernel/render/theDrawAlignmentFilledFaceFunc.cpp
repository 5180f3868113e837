/*
 * Sets the alignment colours, then starts the inherited face drawing.
 */
#include "theDrawAlignmentFilledFaceFunc.h"

void theDrawAlignmentFilledFaceFunc::Begin()
{
  SetupAlignmentColors();
  BeginFaces(applyTransform_);
}
