/*
 * Binds a decimator to one mesh and works out the live face count at which collapsing stops.
 * IsDone and GetRemaining compare that target with the current count, and without a face set they
 * report done and zero.
 */
#include "twEdgeUodateDecimatorBase.h"

#include "twFaceTargets.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

bool twEdgeUodateDecimatorBase::IsDone() { return !faceSet || faceTarget >= faceSet->GetNumLiveElements(); }

int twEdgeUodateDecimatorBase::GetRemaining() { return faceSet ? faceSet->GetNumLiveElements() - faceTarget : 0; }

void twEdgeUodateDecimatorBase::Init(twTriMesh* walked)
{
  mesh = walked;
  faceSet = walked ? walked->GetTriSet() : nullptr;
  vertexSet = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!faceSet)
    return;
  const double live = faceSet->GetNumLiveElements();
  const double selected = faceSet->GetNumSelectedElements();
  switch (targetMode) {
  case 1:
    faceTarget = targets ? targets->For(walked) : static_cast<int>(targetValue);
    break;
  case 2:
    faceTarget = static_cast<int>(live * targetValue * 0.01);
    break;
  case 3:
    // With 1000 live faces, 400 of them selected, and 25 percent, the target is 1000 - 400 * 0.75
    // = 700.
    faceTarget = static_cast<int>(live - selected * (1.0 - targetValue * 0.01));
    break;
  default:
    break;
  }
}
