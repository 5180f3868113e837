#pragma once
// One edge that may be contracted: its two vertices.  End k of edge e is
// node 2e + k, the entry that stands for the edge in the edge list of v[k].
//
// Its rating (the key, minus the error, so the cheapest edge is the largest
// key) lives in the heap slot, and the target it would be contracted to is
// not kept at all: both depend only on the two ends' quadrics and
// positions, which cannot change without the edge being rated again, so
// the target is placed once more when the edge is taken.  Eight bytes a
// candidate keep the array of millions small.

struct twCandidateEdge {
  int v[2] = {-1, -1};
};
