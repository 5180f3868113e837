#pragma once
// A simplifier that measures the error of moving a vertex by an error
// quadric per vertex: the squared distances to the planes of the faces
// around it (weighted by area, corner angle or alike), plus, on an open
// surface, planes that stand on each boundary edge perpendicular to its
// face so the boundary does not wander off sideways.

#include "twErrorQuadric.h"
#include "twSimplifierBase.h"

#include <cstdint>
#include <vector>

#include "twLargeArray.h"

class twQuadricSimplifier : public twSimplifierBase {
public:
  explicit twQuadricSimplifier(twStdModel& model);
  virtual ~twQuadricSimplifier() = default;

  // Gathers the quadrics (and the boundary planes when boundaryWeight > 0).
  void Setup() override;

  const twErrorQuadric& Quadric(int v) const { return quadrics_[v]; }

protected:
  void CollectQuadrics();
  void ConstrainBoundaries();
  // The plane that stands on boundary edge (i, j) perpendicular to its one
  // face, added to both ends.
  void AddBoundaryPlane(int i, int j, int face);
  // v's neighbours into ring_, in the order the model's ring query gives
  // them; for each, ringFace_ holds the one face of v that holds it (the
  // edge is a boundary edge) or -1 when there are more.  One walk over v's
  // faces answers what a ring query and an edge query per neighbour would,
  // at a fraction of the cost on a large mesh.
  void CollectRing(int v);
  // Takes `count` fresh stamp values (the first is returned) for marking
  // vertices in their stamps without clearing them: a vertex carries a mark
  // when its stamp equals the value.  When the values run out every stamp
  // is cleared and counting starts again.
  uint32_t NewStamps(uint32_t count) const;
  // A vertex's stamp: the model's word beside its position, which the
  // checks read together with the position.
  uint32_t& Stamp(int v) const { return model_.VertexStamp(v); }

  twLargeArray<twErrorQuadric> quadrics_;
  std::vector<int> ring_;
  twLargeArray<int> ringFace_;
  mutable uint32_t lastStamp_ = 0;
};
