/*
 * Draws a cloud that has a tag or alignment ids in its own transform, running Setup first because
 * DrawPoints relies on what it gathers.
 */
#include "theRenderPointCloudAlignmentResultFunc.h"

#include "twPointSet.h"

#include <GL/gl.h>

void theRenderPointCloudAlignmentResultFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet)
    return;
  const std::set<int>* ids = pointSet->GetIds();
  if (pointSet->GetTag() < 0 && (!ids || ids->empty()))
    return;
  Setup(objectIndex);
  ApplyPickMask(objectIndex);
  PushObjectTransform();
  DrawPoints(false);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}
