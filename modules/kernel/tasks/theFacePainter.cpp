/*
 * Reports painted faces as one change when the pass ends.
 */
#include "theFacePainter.h"

#include "twTriSet.h"

void theFacePainter::End()
{
  if (painted_ && faceSet)
    faceSet->MarkChanged();
  painted_ = false;
}
