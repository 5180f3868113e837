/*
 * Empties the index and id lists that the cloud itself carries, skipping a null cloud.
 */
#include "theClearRegisterInfoPointCloudFunc.h"

#include "twPointSet.h"

void theClearRegisterInfoPointCloudFunc::Apply(int, int, int)
{
  if (pointSet) {
    pointSet->ClearIndices();
    pointSet->ClearIds();
  }
}
