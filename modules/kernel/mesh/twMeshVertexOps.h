#pragma once
// Weighted operations on vertex positions (relaxing towards the ring).
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshVertexOps {
public:
  explicit twMeshVertexOps(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshVertexOps(const twMeshVertexOps&) = delete;
  twMeshVertexOps& operator=(const twMeshVertexOps&) = delete;

  void ApplyVertexOperation(int unusedAttribute, const std::set<int>& vertices, float weight, unsigned mode);
  void ApplyVertexOperationAt(int unusedAttribute, int vertex, float weight, unsigned mode, bool updateNormals);

private:
  twTriMeshImpl& mesh_;
};
