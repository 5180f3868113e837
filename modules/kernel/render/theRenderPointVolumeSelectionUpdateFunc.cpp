/*
 * Takes the base's DrawChangesOfObject path, with IsVolumeView true; null sets are skipped.
 */
#include "theRenderPointVolumeSelectionUpdateFunc.h"

void theRenderPointVolumeSelectionUpdateFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet)
    return;
  DrawChangesOfObject(objectIndex);
}
