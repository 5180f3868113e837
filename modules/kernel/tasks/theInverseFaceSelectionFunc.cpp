/*
 * Hands the inversion to the face set, if there is one.
 */
#include "theInverseFaceSelectionFunc.h"

#include "twTriSet.h"

void theInverseFaceSelectionFunc::Apply(int)
{
  if (faceSet)
    faceSet->InvertElementSelection();
}
