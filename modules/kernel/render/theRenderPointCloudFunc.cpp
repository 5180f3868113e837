#include "theRenderPointCloudFunc.h"

#include "twPointSet.h"

void theRenderPointCloudFunc::Apply(int objectIndex, int, int)
{
  // Point sets of other sub-kinds (mesh vertices, UV sets) are no clouds.
  if (!pointSet || pointSet->GetKind() != 0x11000000u)
    return;
  DrawObject(objectIndex);
}
