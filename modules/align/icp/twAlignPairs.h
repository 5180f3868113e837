#pragma once
// The pairs of one correspondence search, parallel by position and all in
// world coordinates: which moving element, which partner element, where
// each stands, and (for the point-to-plane method) the partner's normal.

#include "twVec3.h"

#include <vector>

struct twAlignPairs {
  std::vector<int> movingIndices;
  std::vector<int> partnerIndices;
  std::vector<twVec3f> moving;
  std::vector<twVec3f> partner;
  std::vector<twVec3f> normals;

  int Count() const { return static_cast<int>(moving.size()); }
  void Clear()
  {
    movingIndices.clear();
    partnerIndices.clear();
    moving.clear();
    partner.clear();
    normals.clear();
  }
};
