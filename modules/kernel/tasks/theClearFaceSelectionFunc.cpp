#include "theClearFaceSelectionFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"
#include "twWeightTrail.h"

void theClearFaceSelectionFunc::Apply(int)
{
  // A brush step clears the weights it wrote the step before: where they
  // were written when that is known, else all of them.
  if (vertexSet)
    twWeightTrail::Clear(*vertexSet);
  if (faceSet)
    faceSet->ClearElementSelection();
}
