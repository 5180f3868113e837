/*
 * Reduces a candidate list to the partners a run may use and repairs the owner's links on the way.
 * The tests have a fixed order, self, existence, the caller's filter, then box overlap, so an id
 * whose object is gone is removed even if the caller would have refused it.
 */
#include "twAlignPartners.h"

#include "twAlignmentField.h"
#include "twComplexObject.h"
#include "twCorrespondenceSearch.h"

std::vector<int> twAlignPartners::Filter(int self, twAlignmentField& owner, twComplexObject& object,
                                         const std::vector<int>& candidates, const Lookup& lookup,
                                         const Accept& accept, Apart apart)
{
  twBox3f box;
  if (apart != Apart::kKeep)
    object.GetBoundingBox(box, 0);
  std::vector<int> kept;
  for (const int c : candidates) {
    if (c == self)
      continue;
    twComplexObject* other = lookup(c);
    if (!other) {
      owner.RemoveId(c);
      continue;
    }
    if (accept && !accept(c))
      continue;
    if (apart != Apart::kKeep) {
      twBox3f otherBox;
      other->GetBoundingBox(otherBox, 0);
      if (!twCorrespondenceSearch::BoxesOverlap(box, otherBox)) {
        owner.RemoveId(c);
        // The cast fails for an object that carries no alignment field, which then has no link to
        // drop.
        if (apart == Apart::kUnlink)
          if (auto* field = dynamic_cast<twAlignmentField*>(other))
            field->RemoveId(self);
        continue;
      }
    }
    kept.push_back(c);
  }
  return kept;
}
