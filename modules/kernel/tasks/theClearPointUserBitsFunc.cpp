/*
 * Switches one flag bit off across the whole vertex set.
 */
#include "theClearPointUserBitsFunc.h"

#include "twPointSet.h"

void theClearPointUserBitsFunc::Apply(int)
{
  if (vertexSet)
    vertexSet->SetUserFlagBitAll(bit_, false);
}
