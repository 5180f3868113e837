#pragma once
// Which of an object's candidate partners an alignment step may use.
//
// Both alignment tasks walk candidates the same way: the object itself is
// passed over; a candidate that no longer exists is dropped from the
// owner's partner set (the owner is the object's own field, or for the
// mesh pairwise clean-up its vertex set's); a candidate the caller refuses
// is passed over without touching any link.  What differs is a candidate
// whose bounding box does not meet the object's: the pairwise runs keep it
// (the ICP run makes its own overlap test), the mesh pairwise clean-up
// drops it from the owner alone, and the runs over a partner set unlink it
// both ways so that neither object names the other again.

#include <functional>
#include <vector>

class twAlignmentField;
class twComplexObject;

class twAlignPartners {
public:
  enum class Apart { kKeep, kForget, kUnlink };

  // The candidate's object in the caller's manager, null when it is gone.
  using Lookup = std::function<twComplexObject*(int index)>;
  // Empty: every existing candidate is accepted.
  using Accept = std::function<bool(int index)>;

  // The accepted candidates in their given order.  `object` gives the box
  // the candidates are tested against (read once, and only when `apart` is
  // not kKeep); unlinking also drops `self` from the candidate's set.
  static std::vector<int> Filter(int self, twAlignmentField& owner, twComplexObject& object,
                                 const std::vector<int>& candidates, const Lookup& lookup, const Accept& accept,
                                 Apart apart);
};
