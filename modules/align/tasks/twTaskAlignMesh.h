#pragma once
// Task 0x201C: registers and aligns scanned meshes by iterative closest
// points.  1 moves one mesh onto the other visible meshes; 3 runs one
// iteration of global alignment of the selected meshes, ordered by their
// error histories, until every one has converged; 2 pulls overlapping
// vertices onto their partners; 7 and 8 forget partner links and error
// histories.  The alignment state lives in the meshes' alignment fields
// and in the application flags, so the task keeps nothing between
// requests.

#include "twTaskAdaptor.h"

#include <set>
#include <vector>

class twSurfaceMgr;
class twTaskDataAlignMesh;

class twTaskAlignMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x201C;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  bool AlignMeshPairwise(twSurfaceMgr* meshes, twTaskDataAlignMesh& record);
  bool BlendMeshOverlaps(twSurfaceMgr* meshes, twTaskDataAlignMesh& record);
  bool AlignMeshesGlobal(twSurfaceMgr* meshes, twTaskDataAlignMesh& record);
  bool BlendMeshOntoPartners(twSurfaceMgr* meshes, int index, const std::set<int>& partners, bool ignoreNormal,
                             float factor);

  std::vector<int> VisibleMeshes(twSurfaceMgr* meshes);
  // Selects every visible mesh when none is selected; false when the
  // selection stays empty.
  bool SettleSelection(twSurfaceMgr* meshes, const std::vector<int>& visible);
};
