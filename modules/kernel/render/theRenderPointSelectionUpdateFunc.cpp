/*
 * Hands a non-null set to the base's DrawChangesOfObject, whatever its kind word.
 */
#include "theRenderPointSelectionUpdateFunc.h"

void theRenderPointSelectionUpdateFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet)
    return;
  DrawChangesOfObject(objectIndex);
}
