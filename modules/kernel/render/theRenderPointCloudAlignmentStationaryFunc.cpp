/*
 * Draws the cloud with tag 0 when the stationary view is active, as grid points or in its own
 * transform.
 */
#include "theRenderPointCloudAlignmentStationaryFunc.h"

#include "twApp.h"
#include "twPointSet.h"
#include "twViewFlags.h"

#include <GL/gl.h>

void theRenderPointCloudAlignmentStationaryFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet || !ActiveViewIs(twViewFlag::kStationaryView) || pointSet->GetTag() != 0)
    return;
  Setup(objectIndex);
  ApplyPickMask(objectIndex);
  static constexpr float kTint[4] = {0.5f, 0.0f, 0.5f, 0.5f};
  // The tint comes after Setup, which would otherwise overwrite it with the flag colour.
  if (app->GetLongFlag(twViewFlag::kMeshColourMode) != 1)
    SetCurrentColour(kTint);
  if (IsGridDrawing()) {
    DrawGridPoints();
    return;
  }
  PushObjectTransform();
  DrawPoints(false);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}
