/*
 * Passes the point set twice, as the placed object and as the holder of its positions.
 */
#include "theConvertCloudToSceneUnitFunc.h"

#include "twPointSet.h"

void theConvertCloudToSceneUnitFunc::Apply(int, int, int)
{
  if (pointSet)
    change_.ScaleObject(*pointSet, *pointSet);
}
