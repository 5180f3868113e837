#pragma once
// Task 0x1003: the point-cloud counterpart of the mesh alignment task.
// 1 moves one cloud onto the other visible clouds; 2 runs one iteration of
// global alignment of the selected clouds in one of several orders (some
// of which stop after a share of the clouds, so one request stays short);
// 5 and 6 forget partner links and error histories.  With bool flag
// 0x1100B only the clouds a run uses keep their kd-trees, which bounds
// memory when many large clouds are aligned.

#include "twAlignPartners.h"
#include "twTaskAdaptor.h"

#include <set>
#include <vector>

class twPointMgr;
class twTaskDataAlignPointCloud;

class twTaskAlignPointCloud : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x1003;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  struct Run {
    twPointMgr* clouds = nullptr;
    twTaskDataAlignPointCloud* record = nullptr;
    bool releaseTrees = false;
  };

  bool AlignCloudPairwise(Run& run);
  bool AlignCloudsGlobal(Run& run);
  bool AlignCloudToList(Run& run, int index, int iterations, bool pointToPoint, const std::vector<int>& candidates);
  bool AlignCloudToSet(Run& run, int index, int iterations, bool pointToPoint, const std::set<int>& candidates);
  bool CheckAlignAbort(Run& run);
  // Passes the locked-partners test of the record.
  bool MayPartner(Run& run, int index);
  // The candidates the cloud may be aligned to (twAlignPartners::Filter
  // with the locked-partners test).
  std::vector<int> Partners(Run& run, int index, const std::vector<int>& candidates, twAlignPartners::Apart apart);
  void ReleaseTrees(Run& run, const std::set<int>* keep);
  bool AllHaveNormals(Run& run);
  std::vector<int> VisibleClouds(Run& run);
};
