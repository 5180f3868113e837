/*
 * Appends visible clouds to the caller's vector without clearing it first; the vector must outlive
 * this object.
 */
#include "theCollectVisiblePointCloudFunc.h"

#include "twPointSet.h"

void theCollectVisiblePointCloudFunc::Apply(int objectIndex, int, int)
{
  if (pointSet && pointSet->IsVisible())
    out_.push_back(objectIndex);
}
