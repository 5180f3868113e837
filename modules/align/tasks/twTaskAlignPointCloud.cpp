/*
 * Runs the point cloud alignment requests: one cloud against the visible ones, one global
 * iteration over the selection, or forgetting links and histories. Every global alignment passes
 * through AlignCloudToList, which filters the partners, trims the search trees, runs the ICP and
 * appends the error. Those errors then give the order, the number of iterations and the
 * convergence test. Locked clouds serve as fixed references and are not moved.
 */
#include "twTaskAlignPointCloud.h"

#include "theCheckPointSetNormalFunc.h"
#include "theClearRegisterInfoPointCloudFunc.h"
#include "theCollectVisiblePointCloudFunc.h"
#include "theInvalidateKDCheckFunc.h"
#include "theInvalidateKDFunc.h"
#include "theUnregisterPointCloudFunc.h"
#include "twAlignMessages.h"
#include "twAlignPartners.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twIcpRun.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskDataAlignPointCloud.h"
#include "twTaskDataCopy.h"

#include <cmath>
#include <map>
#include <new>

// Named, and qualified where used: the module's sources share unity batches.
namespace align_cloud_task {

constexpr int kClouds = 0x11000000;
constexpr int kAll = 0;
constexpr int kVisible = 1;
constexpr int kSelected = 2;

twTaskDataAlignPointCloud g_alignCloudDefaults;

twAlignPartners::Lookup CloudLookup(twPointMgr* clouds)
{
  return [clouds](int index) -> twComplexObject* { return clouds->GetPointSet(index); };
}

}  // namespace align_cloud_task

twTaskData* twTaskAlignPointCloud::CreateTaskData()
{
  auto* record = new twTaskDataAlignPointCloud;
  CopyTaskData(&align_cloud_task::g_alignCloudDefaults, record);
  return record;
}

twTaskData* twTaskAlignPointCloud::GetDefaultTaskData() { return &align_cloud_task::g_alignCloudDefaults; }

void twTaskAlignPointCloud::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataAlignPointCloud>(source, destination);
}

bool twTaskAlignPointCloud::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataAlignPointCloud*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  // Carries the manager, the record and the tree choice of one request through the helpers, so the
  // task object itself holds none of them.
  Run run;
  run.clouds = database ? database->GetPointMgr() : nullptr;
  run.record = record;
  if (!run.clouds)
    return false;
  switch (record->opCode) {
    case twAlignCloudOp::kPairwise: return AlignCloudPairwise(run);
    case twAlignCloudOp::kGlobal: return AlignCloudsGlobal(run);
    case twAlignCloudOp::kForgetSelected: {
      theUnregisterPointCloudFunc forget;
      run.clouds->ApplyPointSetFunc(&forget, align_cloud_task::kSelected, align_cloud_task::kClouds, nullptr, 1);
      return true;
    }
    case twAlignCloudOp::kForgetAll: {
      theClearRegisterInfoPointCloudFunc clear;
      run.clouds->ApplyPointSetFunc(&clear, align_cloud_task::kAll, align_cloud_task::kClouds, nullptr, 1);
      return true;
    }
    default: return false;
  }
}

std::vector<int> twTaskAlignPointCloud::VisibleClouds(Run& run)
{
  std::vector<int> visible;
  theCollectVisiblePointCloudFunc collect(visible);
  run.clouds->ApplyPointSetFunc(&collect, align_cloud_task::kAll, align_cloud_task::kClouds, nullptr, 1);
  return visible;
}

// Decides between the two ICP methods for a whole request: one cloud in the visible scope without
// normals switches every run of it.
bool twTaskAlignPointCloud::AllHaveNormals(Run& run)
{
  theCheckPointSetNormalFunc check;
  run.clouds->ApplyPointSetFunc(&check, align_cloud_task::kVisible, align_cloud_task::kClouds, nullptr, 1);
  return check.allHaveNormals;
}

// With a set, the trees of the clouds named in it survive; with null, all are released.
void twTaskAlignPointCloud::ReleaseTrees(Run& run, const std::set<int>* keep)
{
  if (keep) {
    theInvalidateKDCheckFunc release(*keep);
    run.clouds->ApplyPointSetFunc(&release, align_cloud_task::kAll, align_cloud_task::kClouds, nullptr, 1);
  }
  else {
    theInvalidateKDFunc release;
    run.clouds->ApplyPointSetFunc(&release, align_cloud_task::kAll, align_cloud_task::kClouds, nullptr, 1);
  }
}

// When only locked partners are allowed, a cloud that is gone is refused along with the unlocked
// ones. The test reads the lock at each call, so nothing needs refreshing between runs.
bool twTaskAlignPointCloud::MayPartner(Run& run, int index)
{
  if (!run.record->lockedPartnersOnly)
    return true;
  twPointSet* cloud = run.clouds->GetPointSet(index);
  return cloud && cloud->IsLocked();
}

// The cloud is both the owner of the links and the object whose box is tested. A missing cloud
// gives an empty list rather than a failure.
std::vector<int> twTaskAlignPointCloud::Partners(Run& run, int index, const std::vector<int>& candidates,
                                                 twAlignPartners::Apart apart)
{
  twPointSet* cloud = run.clouds->GetPointSet(index);
  if (!cloud)
    return {};
  return twAlignPartners::Filter(index, *cloud, *cloud, candidates, align_cloud_task::CloudLookup(run.clouds),
                                 [&](int c) { return MayPartner(run, c); }, apart);
}

// Does the whole clean-up for an abort, so a caller that gets true only has to return. The running
// flag is cleared first, then the trees go if this request manages them.
bool twTaskAlignPointCloud::CheckAlignAbort(Run& run)
{
  if (!IsAborted())
    return false;
  twAlignMessages::StopRunning(GetApp());
  if (run.releaseTrees)
    ReleaseTrees(run, nullptr);
  return true;
}

bool twTaskAlignPointCloud::AlignCloudToSet(Run& run, int index, int iterations, bool pointToPoint,
                                            const std::set<int>& candidates)
{
  // The ids are copied into a vector before the run starts. That is why a caller may pass the
  // cloud's own id set, from which the filter may remove entries.
  return AlignCloudToList(run, index, iterations, pointToPoint, std::vector<int>(candidates.begin(), candidates.end()));
}

// False means the cloud is gone. A locked cloud, a run without usable pairs and one that ran out
// of memory all return true, so the result says nothing about whether the cloud moved.
bool twTaskAlignPointCloud::AlignCloudToList(Run& run, int index, int iterations, bool pointToPoint,
                                             const std::vector<int>& candidates)
{
  twApp* app = GetApp();
  twPointSet* cloud = run.clouds->GetPointSet(index);
  if (!cloud)
    return false;
  if (cloud->IsLocked())
    return true;
  // Candidates out of reach are unlinked on both sides here, even if the caller filtered its list
  // with kKeep before.
  const std::vector<int> partners = Partners(run, index, candidates, twAlignPartners::Apart::kUnlink);
  if (run.releaseTrees) {
    std::set<int> used(partners.begin(), partners.end());
    // The moving cloud is not in its own partner list, so it is added by hand; otherwise its tree
    // would be released just before the run.
    used.insert(index);
    ReleaseTrees(run, &used);
  }

  twIcpSettings s;
  s.sampleRate = run.record->sampleRate;
  s.samplingMethod = 1;
  s.iterations = iterations;
  s.trimPercent = run.record->trimPercent;
  s.distanceFactor = run.record->searchFactor;
  s.method = pointToPoint ? 1 : 0;
  s.distanceMode = 0;
  twIcpResult result;
  // Only running out of memory is caught, so a global iteration can go on with the next cloud;
  // other exceptions pass to the caller.
  try {
    result = twIcpRun::RunCloudICP(app, index, partners, s);
  }
  catch (const std::bad_alloc&) {
    // The trees are what fills memory; the next query builds them again.
    ReleaseTrees(run, nullptr);
    result = twIcpResult{};
  }
  if (result.ok) {
    // In mode 0 the mean is taken relative to the tolerance: a mean of 0.02 at a tolerance of 0.05
    // gives 0.4. Without a positive tolerance the mean is stored as it is, which avoids a division
    // by zero.
    const float value = run.record->globalConvergenceMode != 0 ? float(result.rmse)
                        : result.tolerance > 0.0        ? float(std::fabs(result.mean / result.tolerance))
                                                        : float(result.mean);
    twAlignMessages::AppendError(cloud, value);
    twAlignMessages::PostResult(app, result);
  }
  return true;
}

// Unlike the global runs this one adds nothing to the error history; its outcome goes into the
// flags, the record's sample rate and the posted message.
bool twTaskAlignPointCloud::AlignCloudPairwise(Run& run)
{
  twApp* app = GetApp();
  twTaskDataAlignPointCloud& record = *run.record;
  const std::vector<int> visible = VisibleClouds(run);
  const bool allNormals = AllHaveNormals(run);
  const int index = record.alignCloudIndex;
  twPointSet* cloud = run.clouds->GetPointSet(index);
  if (!cloud || cloud->IsLocked())
    return false;
  run.releaseTrees = app->GetBooleanFlag(twAlignMessages::kReleaseTreesFlag);
  const float e = app->GetFloatFlag(twAlignMessages::kSearchFactorFlag);
  const float c0 = app->GetFloatFlag(twAlignMessages::kConvergedBelowFlag);
  // No link is cut for distance here, so trying a cloud from far away does not cost it its
  // partners.
  const std::vector<int> partners = Partners(run, index, visible, twAlignPartners::Apart::kKeep);
  twIcpSettings s;
  s.sampleRate = record.sampleRate;
  s.samplingMethod = 1;
  s.iterations = 5;
  s.trimPercent = record.trimPercent;
  s.distanceFactor = e;
  s.method = allNormals ? 0 : 1;
  s.distanceMode = 0;
  const twIcpResult result = twIcpRun::RunCloudICP(app, index, partners, s);

  if (IsAborted())
    twAlignMessages::StopRunning(app);
  else
    twAlignMessages::SettlePairwiseRun(app, result, e, c0, record.sampleRate);
  if (result.ok) {
    twAlignMessages::PostResult(app, result);
    return true;
  }
  // The flag is read again because settling may just have changed it; the notice carries the
  // current value, not necessarily e.
  twAlignMessages::PostFailed(app, app->GetFloatFlag(twAlignMessages::kSearchFactorFlag), result.pairCount);
  return false;
}

// One call is one iteration: give clouds without a history a first run, build the error order,
// align by the chosen strategy, then test for convergence.
bool twTaskAlignPointCloud::AlignCloudsGlobal(Run& run)
{
  twApp* app = GetApp();
  twTaskDataAlignPointCloud& record = *run.record;
  // Must be set before the first run, since AlignCloudToList and CheckAlignAbort both read it from
  // run.
  run.releaseTrees = app->GetBooleanFlag(twAlignMessages::kReleaseTreesFlag);
  const bool pointToPoint = !AllHaveNormals(run);
  const std::vector<int> visible = VisibleClouds(run);
  if (run.clouds->GetSelectionList()->empty())
    for (const int index : visible)
      run.clouds->SelectObject(index, true);
  if (run.clouds->GetSelectionList()->empty()) {
    twAlignMessages::StopRunning(app);
    return false;
  }
  // Copied, so the three walks over the selection see the same clouds even if the manager's list
  // changes.
  const std::list<int> selection = *run.clouds->GetSelectionList();
  const int mode = record.globalConvergenceMode;

  for (const int i : selection) {
    twPointSet* cloud = run.clouds->GetPointSet(i);
    if (!cloud)
      return false;
    // The first run is made against all visible clouds, because a cloud without a history may have
    // no links yet. Later runs draw on the linked partners instead.
    if (!cloud->IsLocked() && cloud->GetIndices()->empty())
      AlignCloudToList(run, i, run.releaseTrees ? 5 : 2, pointToPoint, visible);
  }

  std::map<float, int> order;
  for (const int i : selection) {
    twPointSet* cloud = run.clouds->GetPointSet(i);
    if (!cloud)
      return false;
    if (cloud->IsLocked())
      continue;
    const std::vector<int>& h = *cloud->GetIndices();
    const size_t n = h.size();
    // A cloud whose first run failed is not left out: its empty history gives it 10000, which puts
    // it ahead of clouds with ordinary errors.
    float key = n ? twAlignMessages::ErrorAt(h, n - 1) : 10000.0f;
    if (mode == 0 && n >= 3)
      key = std::fabs(key - twAlignMessages::ErrorAt(h, n - 2));
    // Equal keys overwrite each other, so of several clouds without a history only the last in the
    // selection stays in the map.
    order[key] = i;
  }
  // Every selected cloud locked: nothing moved, which is not convergence.
  if (order.empty()) {
    twAlignMessages::StopRunning(app);
    return false;
  }

  const int strategy = record.globalStrategy;
  const size_t entries = order.size();
  // Follows the selection instead of the error order, so clouds that lost their place to an equal
  // key are aligned here too.
  if (strategy == 0) {
    for (const int i : selection) {
      if (CheckAlignAbort(run))
        return true;
      twPointSet* cloud = run.clouds->GetPointSet(i);
      if (!cloud)
        return false;
      if (!cloud->IsLocked())
        AlignCloudToSet(run, i, 3, pointToPoint, std::set<int>(*cloud->GetIds()));
    }
  }
  else if (strategy == 5) {
    size_t processed = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (CheckAlignAbort(run))
        return true;
      const int i = it->second;
      twPointSet* cloud = run.clouds->GetPointSet(i);
      if (!cloud)
        return false;
      ++processed;
      // Grows a group around i. With i at 7 and partners 2 and 5, cloud 2 is aligned to 7, then 5
      // to 2 and 7, and last 7 to the partners it still has.
      std::set<int> grown{i};
      // The copy is needed: a run for p that finds i out of reach removes p from i's own set while
      // this loop is walking the ids.
      const std::set<int> partnersOfI = *cloud->GetIds();
      for (const int p : partnersOfI) {
        if (CheckAlignAbort(run))
          return true;
        if (p == i || !run.clouds->GetPointSet(p))
          continue;
        const std::vector<int> list =
            Partners(run, p, std::vector<int>(grown.begin(), grown.end()), twAlignPartners::Apart::kKeep);
        AlignCloudToList(run, p, 3, pointToPoint, list);
        // Added whatever the run gave, so a locked or failed partner still serves as a reference
        // for the next one.
        grown.insert(p);
      }
      // The run over i's partner set unlinks the partners out of reach and
      // keeps only the trees it uses, as every run over a set does.
      if (cloud->HasNormals(0))
        AlignCloudToSet(run, i, 3, pointToPoint, *cloud->GetIds());
      // Tested after the work, so at least one entry is handled. With 25 entries the limit is 2.5
      // and the loop ends after the third.
      if (double(processed) > 0.1 * double(entries))
        break;
    }
  }
  else {
    size_t processed = 0;
    // The share of the order handled per iteration. With 20 entries strategy 3 has a limit of 5,
    // passed by the sixth cloud, which is the last one run; a negative share means no limit.
    const double share = strategy == 2 ? 0.1 : strategy == 3 ? 0.25 : strategy == 4 ? 0.5 : -1.0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (IsAborted()) {
        twAlignMessages::StopRunning(app);
        return true;
      }
      const int i = it->second;
      twPointSet* cloud = run.clouds->GetPointSet(i);
      if (!cloud)
        return false;
      if (cloud->IsLocked())
        continue;
      const std::vector<int>& h = *cloud->GetIndices();
      const size_t n = h.size();
      const float last = n ? twAlignMessages::ErrorAt(h, n - 1) : 10000.0f;
      int iterations = 10;
      if (mode == 0) {
        // With a single error the error itself stands in for the change. Errors 0.05 then 0.04 at
        // a rate of 0.02 give a change of 0.01 and 3 iterations; a last error below 0.01 would
        // give 1, and a larger change keeps 10.
        const float change = n >= 2 ? std::fabs(last - twAlignMessages::ErrorAt(h, n - 2)) : last;
        if (change < record.convergenceRate)
          iterations = last < 0.01f ? 1 : 3;
      }
      else if (last < 0.6f) {
        iterations = 3;
      }
      AlignCloudToSet(run, i, iterations, pointToPoint, std::set<int>(*cloud->GetIds()));
      ++processed;
      if (share > 0.0 && double(processed) > share * double(entries))
        break;
    }
  }

  // These modes leave without a convergence test, so the running flag stays as it is.
  if (mode == 1 || mode == 2)
    return true;
  float largest = 0.0f;
  for (const int i : selection) {
    twPointSet* cloud = run.clouds->GetPointSet(i);
    if (!cloud)
      return true;
    if (cloud->IsLocked())
      continue;
    // Any other nonzero mode ends at the first unlocked cloud, which leaves mode 0 as the one
    // whose changes are judged below.
    if (mode != 0)
      return true;
    const std::vector<int>& h = *cloud->GetIndices();
    const size_t n = h.size();
    // Two errors are needed for a change, so a cloud with a shorter history keeps the iteration
    // from counting as converged.
    if (n < 2)
      return true;
    const float d = std::fabs(twAlignMessages::ErrorAt(h, n - 1) - twAlignMessages::ErrorAt(h, n - 2));
    // At a rate of 0.02, errors 0.25 then 0.24 pass, while 0.30 then 0.25 end the call; a change
    // equal to the rate passes.
    if (d > record.convergenceRate)
      return true;
    largest = std::max(largest, d);
  }
  // Every unlocked cloud in the selection has settled, and largest holds the greatest change among
  // them.
  twAlignMessages::MarkConverged(app);
  twAlignMessages::PostConverged(app, mode, largest);
  return true;
}
