#pragma once
// Inserts a vertex on every edge it is given and enters it in the run's
// edge-point table: at the edge's tag ratio when the edge carries one, else
// at the midpoint; locked when both ends are, marked as an edge point (and
// as a seam vertex between two seam vertices), put back on the
// constraining mesh of a constrained mesh, and given the UV points the
// faces on both sides need, per UV point set.

#include "twEdgeFunc.h"
#include "twEdgeKey.h"
#include "twEdgePointTable.h"
#include "twSubdivideUVSets.h"

#include <map>

class theInsertPointAndPerFaceTextureOnEdgeFunc : public twEdgeFunc {
public:
  theInsertPointAndPerFaceTextureOnEdgeFunc(twEdgePointTable* table, std::map<twEdgeKey, int> tags)
      : table_(table), tags_(std::move(tags))
  {
  }

  void Begin() override;
  void Apply(int first, int second, float value) override;
  // Quad diagonals get points like any edge: the quad split needs them.
  bool UseQuadInfo() override { return false; }

  // The weight of the edge's smaller end: a tag stored either way round
  // weights the vertex it names first.
  static float LowerWeight(const std::map<twEdgeKey, int>& tags, int lo, int hi);

private:
  void AddUVPoints(int lo, int hi, float wLo, twEdgePoint& entry);

  twEdgePointTable* table_;
  std::map<twEdgeKey, int> tags_;
  twSubdivideUVSets uvSets_;
};
