#pragma once
// Edge flips, breaks and collapses that keep the topology valid locally.
// The mesh forwards the operations of its interface here.
//
// Every edit touches only the faces around one edge: their vertex and
// neighbour triples, the hole records they border, the first faces of
// their vertices, the corner UV indices and, while a topology operation
// keeps them, the vertex face lists.  An edit that is refused has changed
// nothing.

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
  // The faces on both sides of the directed edge a -> b: f1 holds a -> b,
  // f2 holds b -> a (either may be a hole id), with their third vertices.
  struct EdgeSides {
    int a = -1, b = -1;
    int f1 = -1, f2 = -1;
    int x1 = -1, x2 = -1;
  };

  // A live vertex whose first face holds it: only such a vertex can be
  // walked around without the walk asking the mesh for a repair.
  bool HasFan(int vertex);
  bool FindSides(int a, int b, EdgeSides& sides);

  twTriMeshImpl& mesh_;
  std::vector<int> ringA_, ringB_, facesA_, facesB_;
};
