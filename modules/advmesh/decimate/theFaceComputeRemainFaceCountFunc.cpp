/*
 * Scales the count of live, selected, unlocked faces by the ratio and adds the other live faces in
 * full.
 */
#include "theFaceComputeRemainFaceCountFunc.h"

#include "twElementSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void theFaceComputeRemainFaceCountFunc::Apply(int objectIndex)
{
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!faces || faces->GetNumSelectedElements() == 0)
    return;
  int unlocked = 0;
  for (const int f : *faces->GetSelectedElements())
    if (faces->IsElementUsed(f) && !faces->IsElementLocked(f))
      ++unlocked;
  const int live = faces->GetNumLiveElements();
  // With 100 live faces, 40 of them counted, and a ratio of 0.5, 20 + 60 gives 80; fractions are
  // cut off.
  result = static_cast<int>(static_cast<float>(unlocked) * ratio_ + static_cast<float>(live - unlocked));
  perMesh[objectIndex] = result;
}
