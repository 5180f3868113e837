#pragma once
// One edge that may be contracted: its two vertices, the target it would be
// contracted to and its key in the candidate heap (minus the error, so the
// cheapest edge is the largest key; the heap keeps where it stands).  End k of edge e is node 2e + k, the
// entry that stands for the edge in the edge list of v[k].

struct twCandidateEdge {
  int v[2] = {-1, -1};
  float key = 0.0f;
  float target[3] = {0, 0, 0};
};
