#include "theSelectFaceFunc.h"

#include "twTriSet.h"

void theSelectFaceFunc::Apply(int face)
{
  if (faceSet)
    faceSet->SelectElement(face, true);
}
