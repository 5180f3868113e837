#pragma once
// The decimation task (0x2012): converts between a remaining percentage
// and a remaining face count for the user interface (operations 1 to 4),
// and decimates meshes by a method code (operation 0 and every other
// code).  The decimation frame around a method keeps what must stay
// locked (the faces outside a face selection, the user's own locks),
// compacts the meshes and clears their face selections.

#include "twTaskAdaptor.h"

#include <list>

class twFaceTargets;
class twTaskDataDecimateMesh;

class twTaskDecimateMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2012;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // The methods, each run inside the decimation frame by Execute; 13 and
  // 14 also run other methods directly.
  bool RemoveVertices(const twTaskDataDecimateMesh& record, int method);  // 0, 1, 2
  bool DecimateByEdgeLength(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);  // 3
  bool ContractSmallEdges(const twTaskDataDecimateMesh& record);  // 4
  bool ContractBluntAngles(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);  // 5
  bool DecimateByQuadric(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);  // 9
  bool RemoveSliver(const twTaskDataDecimateMesh& record);  // 11
  bool PlyDecimate(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);  // 12
  bool DecimateCombined(const twTaskDataDecimateMesh& record);  // 13
  bool DecimateLargeModel(const twTaskDataDecimateMesh& record);  // 14

private:
  bool ConvertPercentToFaceCount(twTaskDataDecimateMesh& record);
  bool ConvertFaceCountToPercent(twTaskDataDecimateMesh& record, const std::list<int>& selection);
  bool Decimate(twTaskDataDecimateMesh& record);
  bool RunMethod(twTaskDataDecimateMesh& record, const twFaceTargets& targets);
};
