#pragma once
// Vertex walk: collapses each vertex's shortest edge to a higher-numbered
// neighbour at its midpoint when that edge is shorter than a length (its
// square below the limit) and, with a flatness limit above -1, the faces
// around both ends are flat enough.  Locked ends, flips and faces left
// without area are refused by the contraction step.

#include "twPointFunc.h"

class theContractSmallEdgeFunc : public twPointFunc {
public:
  theContractSmallEdgeFunc(double squaredLengthLimit, double flatnessLimit)
      : squaredLengthLimit_(squaredLengthLimit), flatnessLimit_(flatnessLimit)
  {
  }

  bool Apply(int vertex) override;

  // The nearest neighbour with a higher index and its squared distance;
  // -1 when there is none.  Ties keep the first found.
  static int NearestHigherNeighbour(twTriMesh* mesh, twPointSet* vertices, int vertex, double& squaredDistance);

protected:
  double squaredLengthLimit_;
  double flatnessLimit_;
};
