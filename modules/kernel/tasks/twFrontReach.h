#pragma once
// What the two reach walkers (a length along the surface, a straight
// distance in space) share: both fronts walk until each has reached its
// limit or left the mesh, the front still short of its limit moves next,
// and a start in a face that a front comes back to ends the run.  Only the
// measure of a front's reach differs; each walker hands it in.
//
// Walker is one of those walkers: it carries limit, reachedA/B and
// distanceA/B and names this class its friend.

#include "ConstrainedPointEx.h"

#include <vector>

class twFrontReach {
public:
  template <class Walker>
  static void Reset(Walker& w)
  {
    w.reachedA = w.reachedB = false;
    w.distanceA = w.distanceB = 0.0f;
  }

  template <class Walker>
  static void ChooseFront(Walker& w)
  {
    if (w.finishedA || w.reachedA)
      w.LoadFront(1);
    if (w.finishedB || w.reachedB)
      w.LoadFront(0);
  }

  // The stop test: measure(list, distance) updates the active front's
  // reach from its crossings while the limit is not reached, and may move
  // the last crossing back onto the limit.  1 when both fronts are done.
  template <class Walker, class Measure>
  static int StopTest(Walker& w, Measure measure)
  {
    if (w.startKind == 3 && w.face == w.startFace)
      return 1;
    std::vector<ConstrainedPointEx>& list = *w.current;
    bool& reached = w.front == 0 ? w.reachedA : w.reachedB;
    float& distance = w.front == 0 ? w.distanceA : w.distanceB;
    if (!list.empty()) {
      // A front that left the mesh can go no further: without this it
      // would be chosen again and again.
      if (w.IsOutside(w.face))
        w.MarkActiveFinished();
      if (!reached) {
        measure(list, distance);
        if (distance >= w.limit)
          reached = true;
      }
    }
    return (w.finishedA || w.reachedA) && (w.finishedB || w.reachedB) ? 1 : 0;
  }
};
