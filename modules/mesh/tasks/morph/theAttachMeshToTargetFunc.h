#pragma once
// Attaches every unattached vertex of the walked mesh to the target: along
// the vertex normal first when the normal is trusted, then towards the
// vertex from the tentacles of its attached neighbours, then at the target
// point found from the nearest target vertex.  Vertices whose point cannot
// be evaluated are tied in End to the middle of their attached neighbours.

#include "theRelaxhMeshOnTargetBaseFunc.h"

#include <vector>

class theAttachMeshToTargetFunc : public theRelaxhMeshOnTargetBaseFunc {
public:
  theAttachMeshToTargetFunc(int target, bool trustNormal);
  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

  const std::vector<int>& Pending() const { return pending_; }

private:
  static constexpr int kSweeps = 3;

  bool trustNormal_;
  twPointSet* targetVertices_ = nullptr;
  // The diagonal of the walked mesh's box: how far from a vertex the
  // nearest target vertex may lie.
  float tolerance_ = 0.0f;
  std::vector<int> pending_;
};
