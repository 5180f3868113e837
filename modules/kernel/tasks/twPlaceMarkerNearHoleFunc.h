#pragma once
// Places a marker in each hole of a middling size: on the hole's first
// boundary face at its centroid, aimed at the centre of the hole's bounding
// box.  The smallest hole size met (a third of that box's diagonal) goes to
// float flag 0x42000, and bool flag 0x10D04 is raised, each with a message.
// Markers live in the marker manager, which no module registers: without
// one the functor does nothing at all.

#include "twFaceFunc.h"

class twMarkerMgr;

class twPlaceMarkerNearHoleFunc : public twFaceFunc {
public:
  twPlaceMarkerNearHoleFunc(int minSides, int maxSides) : minSides_(minSides), maxSides_(maxSides) {}

  void Begin() override;
  void Apply(int hole) override;

  // Markers created since construction.
  int GetNumMarkers() const { return markers_; }

private:
  int minSides_;
  int maxSides_;
  float smallestSize_ = 1e20f;
  twMarkerMgr* markerMgr_ = nullptr;
  int markers_ = 0;
};
