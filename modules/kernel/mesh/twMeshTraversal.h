#pragma once
// The traversal walks of a mesh: functors applied to faces, edges, vertices
// and holes by traversal mode, with abort and progress.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "twAttributeTypes.h"
#include "twTriMesh.h"

class twTriMeshImpl;

class twMeshTraversal {
public:
  explicit twMeshTraversal(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshTraversal(const twMeshTraversal&) = delete;
  twMeshTraversal& operator=(const twMeshTraversal&) = delete;

  bool ForEachPoint(twPointFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes);
  bool ForEachFace(twFaceFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes);
  bool ForEachEdge(twEdgeFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes);
  bool ForEachHole(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes);

private:
  twTriMeshImpl& mesh_;
};
