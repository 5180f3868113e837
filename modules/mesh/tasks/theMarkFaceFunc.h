#pragma once
// Registers faces with the slices of a plane series: each corner finds its
// slice through the ordered slice keys, and the face joins the face sets of
// the slices between its corners, so that a slice later seeds only from
// its own candidates.  The parallel series key a corner by one coordinate
// (the subclasses); the rotated series registers on its own terms.

#include "twFaceFunc.h"
#include "twVec3.h"

#include <map>
#include <set>
#include <vector>

class theMarkFaceFunc : public twFaceFunc {
public:
  int cornerCount = 0;
  int slices[3] = {-1, -1, -1};
  const int* corners = nullptr;
  const std::map<float, int>* keys = nullptr;
  std::vector<std::set<int>>* sliceFaces = nullptr;

  // Parallel registration: the corner's slice is that of the first key not
  // less than its key, -1 past the last key.
  void Apply(int face) override;

protected:
  virtual float KeyOf(const twVec3f& position) const = 0;
};
