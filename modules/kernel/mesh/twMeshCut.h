#pragma once
// Cutting the mesh: deleting face sets with the holes they open, and the
// face and vertex classifications around such sets.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshCut {
public:
  explicit twMeshCut(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshCut(const twMeshCut&) = delete;
  twMeshCut& operator=(const twMeshCut&) = delete;

  int DeleteFaces(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices);
  void CollectFacesTouching(const std::set<int>& faces, const std::set<int>& holes, std::set<int>& out);
  void ClassifyVerticesByFaces(const std::set<int>& vertices, const std::set<int>& faces, const std::set<int>& holes, std::vector<int>& inner, std::vector<int>& border);
  void ReplaceHoleWithPatch(int hole, const std::vector<twVec3f>& points, const twTriangleList& triangles);

private:
  twTriMeshImpl& mesh_;
};
