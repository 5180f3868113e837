#include "twSmoothHoleNeighborPositionFunc.h"

namespace {

// The ring average of twTriMesh::ApplyVertexOperation.
constexpr unsigned kRingAverage = 0;

}  // namespace

void twSmoothHoleNeighborPositionFunc::Apply(int hole) { SmoothBehindBoundary(hole, rings, kRingAverage); }
