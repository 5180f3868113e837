#pragma once
// The walkers whose policy fits four hooks: the start-end check goes by
// start kind to Hook3 (vertex), Hook2 (edge) or Hook1 (face), and every
// stop test to Hook4.  Never used by itself.

#include "twDoubleSwitchConstrainedPoint2.h"

class twSimpleSwitch : public twDoubleSwitchConstrainedPoint2 {
public:
  int CheckStartEnd(int startKindOfCell, int endKindOfCell) override;
  int StopTest(int endKindOfTest, bool starting) override;

  // The start from a face, an edge, a vertex; by default the plain start
  // walks.
  virtual int Hook1();
  virtual int Hook2();
  virtual int Hook3();
  // The stop test; by default 2.
  virtual int Hook4(bool starting);
};
