#pragma once
// Edge flips, breaks and collapses that keep the topology valid locally.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshEdgeEdits {
public:
  explicit twMeshEdgeEdits(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshEdgeEdits(const twMeshEdgeEdits&) = delete;
  twMeshEdgeEdits& operator=(const twMeshEdgeEdits&) = delete;

  bool SwapEdge(const int edge[2]);
  int BreakEdge(const int edge[2], float t);
  int CollapseEdgeEx(int a, int b, const twVec3f& position, float minSpread, float minNormalDot);
  int CollapseEdge(int a, int b, const twVec3f& position);

private:
  twTriMeshImpl& mesh_;
};
