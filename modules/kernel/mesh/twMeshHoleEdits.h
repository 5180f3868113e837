#pragma once
// Local edits at holes and single vertices: removing a vertex, opening a
// vertex into a hole, ears, zipped corners and whole-hole fills.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshHoleEdits {
public:
  explicit twMeshHoleEdits(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshHoleEdits(const twMeshHoleEdits&) = delete;
  twMeshHoleEdits& operator=(const twMeshHoleEdits&) = delete;

  bool RemoveVertex(int vertex);
  int CutVertexToHole(int vertex);
  std::set<int> AddHoleEar(int hole, int index, bool updateNormals);
  void ZipHoleCorner(int hole, int index, int unused, bool updateNormals);
  void FillHoleWithCentreVertex(int hole);
  void FillHole(int hole, bool keepOrphanVertices);

private:
  twTriMeshImpl& mesh_;
};
