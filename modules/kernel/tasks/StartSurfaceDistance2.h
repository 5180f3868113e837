#pragma once
// A section of a given length along the surface: each front stops when the
// polyline from the start point through its crossings reaches `limit`; its
// last crossing is moved back onto that length and becomes a face point.
// The run answers true when each front has reached the limit or left the
// mesh.

#include "twSimpleSwitch.h"

class StartSurfaceDistance2 : public twSimpleSwitch {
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
