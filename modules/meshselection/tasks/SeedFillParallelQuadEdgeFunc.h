#pragma once
// Grows edge rings: from each edge of the front, across every quad on
// either side of it, to the quad's opposite edge, until no new edge is met.
// Starts either from each mesh's edge selection (always selecting) or from
// one start edge of one mesh (selecting or deselecting what it meets).

#include "twMeshFunc.h"

class SeedFillParallelQuadEdgeFunc : public twMeshFunc {
public:
  // From the selection of every mesh walked.
  SeedFillParallelQuadEdgeFunc() = default;
  // From (v0, v1) of the mesh meshIndex alone.
  SeedFillParallelQuadEdgeFunc(int meshIndex, int v0, int v1, bool select);

  void Apply(int objectIndex) override;

  // Whether the start edge was met as an edge of its mesh.
  bool StartFound() const { return startFound_; }

private:
  bool fromStart_ = false;
  int meshIndex_ = -1;
  int v0_ = -1;
  int v1_ = -1;
  bool select_ = true;
  bool startFound_ = false;
};
