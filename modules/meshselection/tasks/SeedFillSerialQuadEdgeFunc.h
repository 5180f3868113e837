#pragma once
// Grows edge loops: through each vertex with exactly four quad edges, from
// an edge to the one across the vertex from it.  Three walks: from each
// mesh's edge selection with a step budget per end of the pairs (always
// selecting); the loop through one start edge of one mesh; and the path
// from the start edge's first vertex away from its second, which records
// the vertices it passes (both selecting or deselecting what they meet).

#include "twMeshFunc.h"

#include <cstdint>
#include <vector>

class SeedFillSerialQuadEdgeFunc : public twMeshFunc {
public:
  // From the selection of every mesh walked; passes run while both
  // budgets (one for the first, one for the second vertex of the pairs)
  // are not negative.
  explicit SeedFillSerialQuadEdgeFunc(int64_t budget);
  // From (v0, v1) of the mesh meshIndex alone: the whole loop, or with
  // path set the walk from v0 ending after maxSteps steps (after one when
  // maxSteps is not positive).
  SeedFillSerialQuadEdgeFunc(int meshIndex, int v0, int v1, bool select, bool path, int maxSteps);

  void Apply(int objectIndex) override;

  bool StartFound() const { return startFound_; }
  // The path walk's vertices in order, empty before it ran.
  const std::vector<int32_t>& Path() const { return path_; }

private:
  void FromSelection();
  void Loop();
  void Walk();

  bool fromStart_ = false;
  bool pathWalk_ = false;
  int64_t budget_ = 0;
  int meshIndex_ = -1;
  int v0_ = -1;
  int v1_ = -1;
  bool select_ = true;
  int maxSteps_ = 0;
  bool startFound_ = false;
  std::vector<int32_t> path_;
};
