/*
 * Draws the cloud with tag 1 when the transform view is active, pushing no matrix of its own.
 */
#include "theRenderPointCloudAlignmentTransformFunc.h"

#include "twApp.h"
#include "twPointSet.h"
#include "twViewFlags.h"

void theRenderPointCloudAlignmentTransformFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet || !ActiveViewIs(twViewFlag::kTransformView) || pointSet->GetTag() != 1)
    return;
  Setup(objectIndex);
  ApplyPickMask(objectIndex);
  static constexpr float kTint[4] = {0.0f, 0.5f, 0.0f, 0.5f};
  // Set after Setup, which loads its own current colour, and before the drawing, whose key
  // includes it.
  if (app->GetLongFlag(twViewFlag::kMeshColourMode) != 1)
    SetCurrentColour(kTint);
  if (IsGridDrawing()) {
    DrawGridPoints();
    return;
  }
  DrawPoints(false);
}
