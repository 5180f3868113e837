/*
 * Begin fetches the mask array, or leaves it null so that ProcessAll ends the pass, and Apply
 * changes one bit per vertex.
 */
#include "thePaintLayerMaskFunc.h"

#include "twPointSet.h"

// valid_ is declared before mask_, so it is set first and keeps the shift in range; bit 3 gives
// mask 0x8.
thePaintLayerMaskFunc::thePaintLayerMaskFunc(int bit, bool set)
    : valid_(bit >= 0 && bit < 64), set_(set), mask_(valid_ ? uint64_t{1} << bit : 0)
{
}

void thePaintLayerMaskFunc::Begin()
{
  masks_ = nullptr;
  if (!valid_ || !vertexSet)
    return;
  // Clearing a bit of masks that do not exist changes nothing.
  if (!vertexSet->HasAttribute(kLayerMasks) && (!set_ || !vertexSet->CreateAttribute(kLayerMasks)))
    return;
  masks_ = reinterpret_cast<uint64_t*>(vertexSet->GetAttributeArrayInt64(kLayerMasks));
}

bool thePaintLayerMaskFunc::Apply(int vertex)
{
  if (set_)
    masks_[vertex] |= mask_;
  else
    masks_[vertex] &= ~mask_;
  NotePainted();
  return true;
}
