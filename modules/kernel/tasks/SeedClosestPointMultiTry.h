#pragma once
// The closest-point seed with a wider search: when the distance rises, the
// faces within two rings of the best face are searched for the target's
// projection, and the face whose centroid lies nearest to the target is
// written into end as a face point at its centroid.  With a free end and a
// start in a face, the start face and its first ring are searched before
// any walk.

#include "StartEndSwitch2.h"

class SeedClosestPointMultiTry : public StartEndSwitch2 {
public:
  bool Prepare() override;
  int CheckStartEnd(int startKindOfCell, int endKindOfCell) override;
  int Hook1() override;
  int Hook2() override;
  int Hook3() override;
  int Hook4() override;

  int32_t bestFace = -1;

protected:
  // The faces of the set: the first into which the target projects gives
  // the face point (pushed, 1); the nearest centroid goes into end.  0 when
  // none; 2 when a triangle cannot be read.
  int SearchFaces(const std::set<int>& candidates);
};
