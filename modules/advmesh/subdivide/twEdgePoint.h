#pragma once
// What one subdivision run inserted on an edge: the new vertex, the weight
// its smaller end got, and per UV point set (A, B) the UV points made for
// the faces on either side (two across a texture seam, else one).

struct twEdgePoint {
  int point = -1;
  float loWeight = 0.5f;
  // uv[set][0] the first face's UV point, uv[set][1] the other face's when
  // it differs; -1 none.
  int uv[2][2] = {{-1, -1}, {-1, -1}};
};
