#pragma once
// The topology of a mesh: neighbour entries, vertex fans and first faces,
// hole records and their tracing, and the hole queries.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "twAttributeTypes.h"
#include "twTriMesh.h"

class twTriMeshImpl;

class twMeshTopology {
public:
  explicit twMeshTopology(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshTopology(const twMeshTopology&) = delete;
  twMeshTopology& operator=(const twMeshTopology&) = delete;

  void CollectFaceHoles(const std::set<int>& faces, std::set<int>& out);
  int GetVertexFanState(int vertex);
  double GetHolePerimeter(int hole);
  double GetHoleCornerAngle(int hole, int index, bool useVertexNormal);
  void DeleteHole(int hole);
  void ClearHoles();
  bool BuildTopology(int mode, int progressFrom, int progressTo);

private:
  twTriMeshImpl& mesh_;
};
