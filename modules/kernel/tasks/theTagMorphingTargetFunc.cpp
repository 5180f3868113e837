/*
 * Stores the mesh index as primary or secondary; any other which_ changes nothing.
 */
#include "theTagMorphingTargetFunc.h"

#include "twSurfaceMgr.h"

void theTagMorphingTargetFunc::Apply(int objectIndex)
{
  if (!manager)
    return;
  if (which_ == 0)
    manager->SetPrimaryMeshIndex(objectIndex);
  else if (which_ == 1)
    manager->SetSecondaryMeshIndex(objectIndex);
}
