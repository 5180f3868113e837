/*
 * Counts locked live faces in one pass and applies the ratio to the rest.
 */
#include "theMeshComputeRemainFaceCountFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theMeshComputeRemainFaceCountFunc::Apply(int objectIndex)
{
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!faces)
    return;
  const int live = faces->GetNumLiveElements();
  int locked = 0;
  const int count = faces->GetNumElements();
  for (int f = 0; f < count; ++f)
    if (faces->IsElementUsed(f) && faces->IsElementLocked(f))
      ++locked;
  // With 100 live faces, 20 locked, and a ratio of 0.25, 20 + 20 gives 40; a fraction is cut off.
  result = static_cast<int>(static_cast<float>(live - locked) * ratio_ + static_cast<float>(locked));
  perMesh[objectIndex] = result;
}
