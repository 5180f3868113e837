/*
 * Folds each cloud's normals into three flags that Apply never resets, so a new walk needs a fresh
 * object; a null cloud changes nothing.
 */
#include "theCheckPointSetNormalFunc.h"

#include "twPointSet.h"

void theCheckPointSetNormalFunc::Apply(int, int, int)
{
  if (!pointSet)
    return;
  if (pointSet->HasNormals(0)) {
    noneHasNormals = false;
    someHaveNormals = true;
  }
  else {
    allHaveNormals = false;
  }
}
