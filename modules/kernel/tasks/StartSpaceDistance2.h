#pragma once
// A section of a given straight reach: each front stops at its first
// crossing at or beyond `limit` from the start position, and that crossing
// is moved back onto the sphere of radius limit around the start.  The run
// answers true when each front has reached the sphere or left the mesh.

#include "twSimpleSwitch.h"

class StartSpaceDistance2 : public twSimpleSwitch {
public:
  bool Prepare() override;
  void ChooseFront() override;
  int Hook4(bool starting) override;

  float limit = 0.0f;
  bool reachedA = false;
  bool reachedB = false;
  float distanceA = 0.0f;
  float distanceB = 0.0f;

private:
  // Reads the fronts' state and marks a front that left the mesh.
  friend class twFrontReach;
};
