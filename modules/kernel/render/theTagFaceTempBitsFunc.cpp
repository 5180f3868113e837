/*
 * Sets one bit on visited faces, if there are any.
 */
#include "theTagFaceTempBitsFunc.h"

#include "twTriSet.h"

void theTagFaceTempBitsFunc::Apply(int face)
{
  if (faceSet)
    faceSet->SetUserFlagBit(face, bit_);
}
