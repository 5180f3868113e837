#pragma once
// The cross section through a start point: both fronts run until the
// section closes on itself (a start in a face and a front back in it: the
// run answers true) or both fronts have left the mesh (false, the two
// halves in pointsA and pointsB).  The active front keeps walking until it
// finishes, so a closed section lies entirely in one list (pointsB when
// the start is a face).

#include "twSimpleSwitch.h"

class CrossSectionSwitch2 : public twSimpleSwitch {
public:
  void ChooseFront() override;
  int Hook1() override;
  int Hook2() override;
  int Hook3() override;
  // Closed or left the mesh.
  int Hook4(bool starting) override;
};
