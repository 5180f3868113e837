#pragma once
// Weighted operations on vertex positions (relaxing towards the ring) and
// on vertex normals (re-averaging over the ring): the per-vertex step of
// the smoothing and sculpting brushes.  The mesh forwards the operations
// of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <utility>
#include <vector>

class twDataBaseMgr;
class twSurfaceMgr;
class twTriMeshImpl;

class twMeshVertexOps {
public:
  explicit twMeshVertexOps(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshVertexOps(const twMeshVertexOps&) = delete;
  twMeshVertexOps& operator=(const twMeshVertexOps&) = delete;

  void ApplyVertexOperation(int unusedAttribute, const std::set<int>& vertices, float weight, unsigned mode);
  void ApplyVertexOperationAt(int unusedAttribute, int vertex, float weight, unsigned mode, bool updateNormals);

private:
  enum class Average { kRing, kSelectedRing, kQuadRing, kQuadGrid, kBoundary };

  // What every vertex of one call reads.
  struct Step {
    twDataBaseMgr* database = nullptr;
    twSurfaceMgr* surfaces = nullptr;
    twPointSet* vertices = nullptr;
    float weight = 0.0f;
    // The step limit factor; 0 takes every move.
    int limit = 0;
    bool constrained = false;
    bool updateNormals = false;
  };

  Step MakeStep(float weight, bool updateNormals);
  // A live vertex with faces: only such a vertex has a ring to average.
  bool HasFaces(const Step& step, int vertex);
  // The vertex's ring (or its quad ring) into neighbours_; false when empty.
  bool GatherRing(int vertex, bool quadRing);
  void MoveToAverage(const Step& step, int vertex, Average kind);
  bool AverageOf(const Step& step, int vertex, Average kind, twVec3f& out);
  void SetRingNormal(const Step& step, int vertex, bool quadRing);
  // Back onto the constraining mesh after a move.
  void Project(const Step& step, int vertex, const ConstrainedPoint& old, twTriMesh* constraining,
               const twVec3f& oldPosition, const twVec3f& start, float move);
  bool Evaluate(const Step& step, const ConstrainedPoint& p, twVec3f& out);

  twTriMeshImpl& mesh_;
  std::vector<int> neighbours_;
  std::vector<ConstrainedPointEx> candidates_;
  std::vector<std::pair<int, int>> quadEdges_;
};
