#pragma once
// Writes one mesh's edge selection while a walk runs.  The mesh keeps each
// selected pair in the order it was added, so (a, b) and (b, a) are two
// entries there; the walks treat an edge as undirected, so selecting an
// edge that is already selected either way adds nothing, and deselecting
// removes it in both orders.

#include "twEdgeKey.h"

#include <set>

class twTriMesh;

class twEdgeSelectionWriter {
public:
  // Takes the mesh's selection as it is now.
  explicit twEdgeSelectionWriter(twTriMesh& mesh);

  // Selects (select true) or deselects the edge.
  void Set(int a, int b, bool select);
  // The selected pairs as the mesh keeps them, in its order.
  const std::set<twEdgeKey>& Selected() const { return selected_; }

  // Whether (a, b) is an edge of a face of the mesh: both vertices live and
  // apart, b among a's neighbours.
  static bool IsMeshEdge(twTriMesh& mesh, int a, int b);

private:
  twTriMesh& mesh_;
  std::set<twEdgeKey> selected_;
};
