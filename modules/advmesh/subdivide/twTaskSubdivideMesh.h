#pragma once
// The subdivision task (0x2013): inserts a point on edges and splits the
// faces around them, on the selected meshes (operations 0 and 1, with an
// optional Catmull-Clark smoothing of quad meshes and the unrefined mesh
// kept as a hidden lower level), the selected faces (3) or the selected
// edges (4).  UV points of both per-corner UV sets, texture seams, locks
// and constrained vertices follow the split.

#include "twTaskAdaptor.h"

class twTaskDataSubdivideMesh;
class twTriMesh;

class twTaskSubdivideMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2013;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  bool SubdivideMeshes(const twTaskDataSubdivideMesh& record);         // 0, 1
  bool SubdivideSelectedFaces(const twTaskDataSubdivideMesh& record);  // 3
  bool SubdivideSelectedEdges(const twTaskDataSubdivideMesh& record);  // 4

private:
  // The copy that becomes the higher level, -1 when there is none.
  int CopyForHigherLevel(const twTaskDataSubdivideMesh& record, int index);
  // Positions of a constrained mesh from its surface points, else normals.
  void Finish(twTriMesh* mesh, int kind);
};
