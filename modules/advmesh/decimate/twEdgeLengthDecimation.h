#pragma once
// Edge-length decimation: collapses the shortest edge of a mesh at its
// midpoint again and again until the mesh is down to its face target.
// The edges wait in an indexed max-heap keyed by minus the squared length;
// after a collapse the edges of the merged vertex are re-keyed in place.
// For selected meshes a cycle holds at most the million shortest edges;
// cycles follow while a target is not met and the last cycle removed
// faces (a target below what the mesh can reach would otherwise never end).

#include "twEdgeRecord.h"

#include <cstddef>

class twApp;
class twEdgeUodateDecimatorBase;
class twFaceTargets;
class twSurfaceMgr;
class twTaskDataDecimateMesh;

class twEdgeLengthDecimation {
public:
  static constexpr size_t kCycleEdgeCap = 1000000;

  explicit twEdgeLengthDecimation(twApp* app) : app_(app) {}

  bool Run(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);

  // Collapses the edges of every mesh of the map in turn; false when a
  // mesh ran out of edges before its target.
  bool CollapseLoop(twEdgeMap& edges, bool lockBoundary, twEdgeUodateDecimatorBase& decimator, int from, int to);

private:
  void ClearEdges(twEdgeMap& edges);
  int CountSelectedMeshFaces(twSurfaceMgr* meshes);

  twApp* app_;
};
