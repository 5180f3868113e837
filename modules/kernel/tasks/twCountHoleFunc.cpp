#include "twCountHoleFunc.h"

#include "twTriSet.h"

void twCountHoleFunc::Apply(int hole)
{
  // An id the face set no longer knows is no hole to count.
  if (!faceSet || !faceSet->GetHole(hole))
    return;
  ++count_;
  if (!faceSet->IsHoleSelected(hole))
    allSelected_ = false;
}
