/*
 * Stores each volume under the index given to Apply, replacing an earlier entry; a missing mesh
 * adds none.
 */
#include "theCollectVolumeFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theCollectVolumeFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    volumes[objectIndex] = walked->GetVolume();
}
