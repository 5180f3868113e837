#pragma once
// The plane cut task (0x2017): cuts meshes with one plane, exactly along
// it (keeping both sides apart or deleting one), coarsely (removing the
// crossing faces) or by splitting the selected meshes into two new ones.

#include "twPlane3f.h"
#include "twTaskAdaptor.h"

#include <vector>

class twSurfaceMgr;

class twTaskPlaneCutMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2017;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataPlaneCutMesh records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  void FineCutBothSides(twSurfaceMgr& meshes, twPlane3f plane);
  void FineCutDeletingSide(twSurfaceMgr& meshes, twPlane3f plane, int deleteSide);
  void CoarseCut(twSurfaceMgr& meshes, twPlane3f plane);
  void SplitInTwo(twSurfaceMgr& meshes, twPlane3f plane);
  // A new mesh holding one side of the selected meshes; -1 when it got no
  // face and was deleted again.
  int CopySide(twSurfaceMgr& meshes, const twPlane3f& plane, bool positive);
  void DeleteMeshes(const std::vector<int>& indices);
};
