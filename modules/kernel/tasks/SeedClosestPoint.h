#pragma once
// The surface point nearest to a target (the end position): the walk
// follows a plane through the start and the target and descends while the
// distance to the target falls; when it rises, the faces around the best
// face and then around the nearest vertex are searched for the target's
// projection, and failing that the answer is an edge point near the
// nearest vertex.  The found point is the last element of current.

#include "StartEndSwitch2.h"

class SeedClosestPoint : public StartEndSwitch2 {
public:
  bool Prepare() override;
  // The plane through the start, the start's normal direction and the
  // target.
  void PreparePlane() override;
  int Hook1() override;
  int Hook4() override;

  int32_t bestFace = -1;
};
