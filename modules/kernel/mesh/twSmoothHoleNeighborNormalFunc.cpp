#include "twSmoothHoleNeighborNormalFunc.h"

namespace {

// The ring normal of twTriMesh::ApplyVertexOperation.
constexpr unsigned kRingNormal = 4;

}  // namespace

void twSmoothHoleNeighborNormalFunc::Apply(int hole) { SmoothBehindBoundary(hole, rings_, kRingNormal); }
