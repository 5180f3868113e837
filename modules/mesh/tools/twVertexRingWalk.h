#pragma once
// twVertexRingWalk: the rings of vertices around a picked vertex, one ring
// at a time, as the vertex tools relax them.
//
// The walk keeps a front (at first the picked vertex) and the set of the
// vertices it has met.  Each Grow takes the front together with the
// vertices next to it, leaves out what was met before and hands the rest
// out as the ring's candidates (in ascending order), marking them met.
// Only the candidates the caller accepts form the next front, so a refused
// vertex (locked, or on a boundary it must not cross) also stops the growth
// through it: what lies behind it is reached only round it, if at all.
//
// The work is bounded by the rings' size, never by the mesh's: a drag step
// on a large mesh walks only what it moves.

#include <unordered_set>
#include <vector>

class twTriMesh;

class twVertexRingWalk {
public:
  // startMet false leaves the start vertex to the first ring's candidates
  // (a brush relaxes the vertex under it as well).
  twVertexRingWalk(twTriMesh& mesh, int start, bool startMet);

  // The next ring's candidates; empty once the front is empty.  The list
  // is the walk's own and is refilled by the next Grow.
  const std::vector<int>& Grow();
  // The candidate joins the front of the next ring.
  void Accept(int vertex) { next_.push_back(vertex); }

private:
  twTriMesh& mesh_;
  std::unordered_set<int> met_;
  std::vector<int> front_, next_, candidates_;
};
