#pragma once
// What contracting v2 into v1 changes: the moves of both ends to the
// target, the faces that survive with a moved corner (v1's first, v2's from
// deltaPivot on) and the faces around the edge that die.  One record is
// reused for every contraction, so its lists stop allocating once they
// have grown to the largest neighbourhood met.

#include <cstddef>
#include <vector>

struct twEdgeContraction {
  int v1 = -1;
  int v2 = -1;
  float dv1[3] = {0, 0, 0};
  float dv2[3] = {0, 0, 0};
  int deltaPivot = 0;
  std::vector<int> deltaFaces;
  std::vector<int> deadFaces;
};
