#pragma once
// One boundary loop of a triangle mesh, kept by the face set under a
// negative hole id.  The vertex list runs around the hole with the hole on
// its left (seen from the side the face normals point to); entry i of the
// face list is the face along the hole edge from vertex i to vertex i + 1
// (modulo the length), in whose own orientation that edge runs from vertex
// i + 1 to vertex i.  A face with several edges on the hole occurs once per
// edge.  Both lists always have the same length.

#include <deque>

struct twHole {
  bool selected = false;
  std::deque<int> vertices;
  std::deque<int> faces;
  // The curve object made for the hole in the curve manager, -1 when none.
  int curveObjectId = -1;
};
