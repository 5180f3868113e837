#pragma once
// One edge that may be contracted: its two vertices, the target it would be
// contracted to and its key in the candidate heap (minus the error, so the
// cheapest edge is the largest key).
//
// Each vertex threads its edges through the edges themselves: end k of edge
// e (node 2e + k, the end at v[k]) links to the previous and next node of
// that vertex's list.

struct twCandidateEdge {
  static constexpr int kNotInHeap = -47;

  int v[2] = {-1, -1};
  float key = 0.0f;
  int heapPosition = kNotInHeap;
  float target[3] = {0, 0, 0};
  int next[2] = {-1, -1};
  int prev[2] = {-1, -1};
};
