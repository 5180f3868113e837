/*
 * Closes a pass: reports painting once, then resets the flag.
 */
#include "thePointPainter.h"

#include "twPointSet.h"

void thePointPainter::End()
{
  if (painted_ && vertexSet)
    vertexSet->MarkChanged();
  painted_ = false;
}
