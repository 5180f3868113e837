/*
 * Passes the set to the base's DrawObject; a null set is skipped.
 */
#include "theRenderPointCloudVolumeFunc.h"

void theRenderPointCloudVolumeFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet)
    return;
  DrawObject(objectIndex);
}
