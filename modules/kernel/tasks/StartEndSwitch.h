#pragma once
// The first-family walk from a start element to an end element or towards
// a free end position: the end is met when a front reaches a face that
// holds the end vertex, touches the end edge, is the end face, or contains
// the end position's projection.  The finishing front's crossings and then
// the end point are appended to result.

#include "twDoubleSwitchConstrainedPoint.h"

class StartEndSwitch : public twDoubleSwitchConstrainedPoint {
public:
  int CheckStartEnd(int startKindOfCell, int endKindOfCell) override;
  int StopTest(int endKindOfTest) override;

  // The two face entries of the end edge (a hole id beyond a boundary
  // edge).
  int32_t endEdgeFaces[2] = {-1, -1};

private:
  // Whether endPosition projects into face f (its face point into out);
  // readable is false when the face's triangle cannot be read.
  bool ProjectEndInto(int f, ConstrainedPointEx& out, bool& readable);
};
