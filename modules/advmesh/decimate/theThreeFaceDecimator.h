#pragma once
// Vertex walk: removes every interior vertex with exactly three faces
// (none of them a hole) whose neighbours all have closed fans, and lets
// the mesh fill the ring.  No vertex moves.  After each mesh's walk the
// element selection of the mesh object itself is cleared.

#include "twPointFunc.h"

#include <cstddef>

class theThreeFaceDecimator : public twPointFunc {
public:
  bool Apply(int vertex) override;
  void End() override;

  // Removes the vertex when it has exactly `faceCount` faces, no hole among
  // them, and only interior neighbours; a locked vertex stays.
  static void RemoveIfSurrounded(twTriMesh* mesh, twPointSet* vertices, int vertex, size_t faceCount);
};
