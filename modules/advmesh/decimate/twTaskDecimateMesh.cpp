/*
 * Answers a decimation request either by converting between percentage and face count or by
 * running one method inside a protective frame. Execute chooses by opCode, and Decimate builds the
 * frame around RunMethod: mark locks, set targets, run, pack, unlock, restore locks, clear
 * selections. DecimateCombined and DecimateLargeModel are methods that call Execute again with a
 * working record of their own, so frames nest and the targets for each mesh travel in that record.
 * The conversions write their results back into the caller's record.
 */
#include "twTaskDecimateMesh.h"

#include "theFaceComputeRemainFaceCountFunc.h"
#include "theFastClearFaceRecentSelectionFunc.h"
#include "theMeshComputeRemainFaceCountFunc.h"
#include "twApp.h"
#include "twContractionDecimation.h"
#include "twDataBaseMgr.h"
#include "twDecimateWorkRecord.h"
#include "twEdgeLengthDecimation.h"
#include "twFaceTargets.h"
#include "twHeldTaskData.h"
#include "twMsg.h"
#include "twQuadricDecimation.h"
#include "twSliverRemoval.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUserLockMarks.h"
#include "twVertexRemovalDecimation.h"

#include <map>

namespace twTaskDecimateMeshDetail {

// Built when the module is loaded; the set commands edit it in place, so
// every later request starts from its values.
twTaskDataDecimateMesh g_decimateDefaults;

constexpr int kMeshes = 0x12000000;
constexpr int kTagEditorTask = 0xC;
constexpr int kFaceSelectTask = 0x2003;
constexpr int kHoleFillTask = 0x201A;
constexpr uint16_t kFaceCountNotice = 0xF00;
constexpr uint16_t kPercentNotice = 0xF01;
constexpr int kLargeModelFaces = 2000000;
// DecimateLargeModel may walk the whole list; DecimateCombined takes the first seven entries, one
// for each cycle, and then stays at 5.
constexpr int kPercentages[10] = {25, 20, 10, 9, 8, 7, 6, 5, 4, 3};

float Ratio(float percent) { return static_cast<float>(double(percent) * 0.01); }

// The live face count of each selected mesh at a remaining ratio (the
// locked faces in full).
std::map<int, int> CountSelected(twSurfaceMgr* meshes, float ratio)
{
  // The filter is state of the shared manager, so it is set again before each count.
  meshes->SetTraversalFilter(true, false, false);
  theMeshComputeRemainFaceCountFunc count(ratio);
  meshes->ApplyMeshFunc(&count, 1, kMeshes, nullptr, 1);
  return count.perMesh;
}

int Total(const std::map<int, int>& counts)
{
  int total = 0;
  for (const auto& [index, count] : counts)
    total += count;
  return total;
}

// A working record holding one reference for the length of a method.
class WorkRecord {
public:
  // The reference is taken before the record is handed to the copy. The scope is set after the
  // copy, so it holds whatever scope the source had.
  WorkRecord(twTaskDecimateMesh& task, const twTaskDataDecimateMesh& from) : record_(new twDecimateWorkRecord)
  {
    record_->AddRef();
    task.CopyTaskData(&from, record_);
    record_->scope = 1;
  }
  ~WorkRecord() { record_->Release(); }
  // A copy would release the record a second time without having added a reference.
  WorkRecord(const WorkRecord&) = delete;
  WorkRecord& operator=(const WorkRecord&) = delete;
  twDecimateWorkRecord* operator->() { return record_; }
  twDecimateWorkRecord& operator*() { return *record_; }

private:
  twDecimateWorkRecord* record_;
};

}  // namespace twTaskDecimateMeshDetail

twTaskData* twTaskDecimateMesh::CreateTaskData()
{
  auto* record = new twTaskDataDecimateMesh;
  CopyTaskData(&twTaskDecimateMeshDetail::g_decimateDefaults, record);
  return record;
}

// Hands out the defaults object itself, not a copy: an edit through this pointer changes the
// values that later records start from.
twTaskData* twTaskDecimateMesh::GetDefaultTaskData() { return &twTaskDecimateMeshDetail::g_decimateDefaults; }

void twTaskDecimateMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataDecimateMesh>(source, destination);
}

// Returns false for a record of another type or when there is no surface manager, before anything
// is changed.
bool twTaskDecimateMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataDecimateMesh*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!record || !meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);
  const std::list<int>* listed = meshes->GetSelectionList();
  // A copy of the list, so the conversion does not depend on the manager's own list staying as it
  // is.
  const std::list<int> selection = listed ? *listed : std::list<int>{};
  switch (record->opCode) {
  case twDecimateOp::kPercentToFaceCount:
  case twDecimateOp::kPercentToFaceCountWithMessage:
    return ConvertPercentToFaceCount(*record);
  case twDecimateOp::kFaceCountToPercent:
  case twDecimateOp::kFaceCountToPercentWithMessage:
    return ConvertFaceCountToPercent(*record, selection);
  default:
    return Decimate(*record);
  }
}

// Writes the remaining face count for r.percent into r.faceCount. A scope other than all meshes,
// selected meshes or selected faces leaves the count as it was and sends no notice, but the method
// still returns true.
bool twTaskDecimateMesh::ConvertPercentToFaceCount(twTaskDataDecimateMesh& r)
{
  using namespace twTaskDecimateMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  const float ratio = Ratio(r.percent);
  bool counted = true;
  if (r.scope == twDecimateScope::kAllMeshes || r.scope == twDecimateScope::kSelectedMeshes) {
    theMeshComputeRemainFaceCountFunc count(ratio);
    meshes->ApplyMeshFunc(&count, r.scope == twDecimateScope::kAllMeshes ? 0 : 1, kMeshes, nullptr, 1);
    r.faceCount = count.result;
  } else if (r.scope == twDecimateScope::kSelectedFaces) {
    theFaceComputeRemainFaceCountFunc count(ratio);
    meshes->ApplyMeshFunc(&count, 3, kMeshes, nullptr, 1);
    r.faceCount = count.result;
  } else {
    counted = false;
  }
  if (counted && r.opCode == twDecimateOp::kPercentToFaceCountWithMessage) {
    const twMsg notice = twMsg::Ints(twMsg::kNotice, kFaceCountNotice, r.faceCount);
    app_->SendMsg(&notice);
  }
  theFastClearFaceRecentSelectionFunc forget;
  meshes->ApplyMeshFunc(&forget, 0, kMeshes, nullptr, 1);
  return true;
}

// Measures against the active mesh alone, even when the scope covers several meshes. With an empty
// selection, another scope or no active mesh, the record stays unchanged and the result is still
// true.
bool twTaskDecimateMesh::ConvertFaceCountToPercent(twTaskDataDecimateMesh& r, const std::list<int>& selection)
{
  using namespace twTaskDecimateMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  const bool scoped = r.scope == twDecimateScope::kAllMeshes || r.scope == twDecimateScope::kSelectedMeshes;
  twTriMesh* active = scoped && !selection.empty() ? meshes->GetMesh(meshes->GetActiveObjectIndex()) : nullptr;
  if (active) {
    const int n = active->GetTriSet()->GetNumLiveElements();
    // The empty mesh is handled first because the last branch divides by n. The two middle
    // branches clamp the request to the range 0 to n.
    if (n == 0) {
      r.faceCount = 0;
      r.percent = 100.0f;
    } else if (r.faceCount >= n) {
      r.faceCount = n;
      r.percent = 100.0f;
    } else if (r.faceCount <= 0) {
      r.percent = 0.0f;
      r.faceCount = 0;
    } else {
      // With n = 2000 and a request of 500, p is 25 and the count comes back as 500. The cast to
      // int drops a fraction instead of rounding.
      const double p = double(r.faceCount) / double(n) * 100.0;
      r.percent = static_cast<float>(p);
      r.faceCount = static_cast<int>(double(n) * p * 0.01);
    }
    if (r.opCode == twDecimateOp::kFaceCountToPercentWithMessage) {
      // The notice carries the percentage removed, not the one remaining: a percent of 25 is sent
      // as 75, with any fraction dropped.
      const twMsg notice =
          twMsg::Ints(twMsg::kNotice, kPercentNotice, static_cast<int32_t>(100.0f - r.percent), r.faceCount);
      app_->SendMsg(&notice);
    }
  }
  theFastClearFaceRecentSelectionFunc forget;
  meshes->ApplyMeshFunc(&forget, 0, kMeshes, nullptr, 1);
  return true;
}

// Frames one method run. Apart from the early return for a missing tag editor, the cleanup runs
// whatever the method reports, and the method's result is returned at the end. Nested calls from
// methods 13 and 14 pass through the same frame.
bool twTaskDecimateMesh::Decimate(twTaskDataDecimateMesh& r)
{
  using namespace twTaskDecimateMeshDetail;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database->GetSurfaceMgr();
  twTaskMgr* tasks = app_->GetTaskMgr();
  auto* tagEditor = dynamic_cast<twTaskDataTagEditor*>(tasks->GetDefaultTaskData(kTagEditorTask));
  // Without the tag editor the faces outside the selection could not be
  // protected: nothing is touched.
  if (r.scope == twDecimateScope::kSelectedFaces && !tagEditor)
    return false;
  // The same condition guards PrepareTopologyChange here and PackMeshes after the method, so the
  // two calls stay paired.
  const bool onMeshes = r.targetKind == kMeshes;
  if (onMeshes)
    database->PrepareTopologyChange(-1);
  twHeldTaskData clearSelection(tasks, kFaceSelectTask);

  // Must come before the unselected faces are locked below. Marked later, those temporary locks
  // would count as the user's own and Restore would put them back at the end.
  twUserLockMarks::Mark(meshes, kMeshes);
  twFaceTargets targets(r.faceCount);
  // A working record brings a target for each mesh, with r.faceCount as the common value. With a
  // plain record, r.faceCount is all the targets are built from.
  if (const auto* work = dynamic_cast<const twDecimateWorkRecord*>(&r)) {
    targets = work->targets;
    targets.SetCommon(r.faceCount);
  }
  // For selected faces the targets come from r.percent: the incoming r.faceCount and the targets
  // set above are replaced, and the caller finds the new count in its record.
  if (r.scope == twDecimateScope::kSelectedFaces) {
    tagEditor->opCode = 7;
    tagEditor->tagKind = twTaskDataTagEditor::kLockFacesAndVertices;
    tasks->RunTaskDirect(kTagEditorTask, tagEditor);
    // Each mesh keeps its own unselected faces: one mesh's count must not
    // aim another.
    theFaceComputeRemainFaceCountFunc count(Ratio(r.percent));
    meshes->ApplyMeshFunc(&count, 3, kMeshes, nullptr, 1);
    r.faceCount = count.result;
    targets = twFaceTargets(count.result);
    for (const auto& [index, faces] : count.perMesh)
      targets.Set(index, faces);
  }

  // Kept in a variable because the unlocking and restoring below must also happen after a failed
  // method.
  const bool result = RunMethod(r, targets);

  if (onMeshes)
    database->PackMeshes(-1);
  // Runs for every scope, not only for selected faces. The unlock frees the user's locks as well,
  // so Restore has to come after it.
  if (tagEditor) {
    tagEditor->opCode = 5;
    tagEditor->tagKind = twTaskDataTagEditor::kUnlockFacesAndVertices;
    tasks->RunTaskDirect(kTagEditorTask, tagEditor);
  }
  twUserLockMarks::Restore(meshes, kMeshes);
  if (auto* clear = clearSelection.As<twTaskDataMeshFaceFeatureSelect>()) {
    clear->targetKind = r.targetKind;
    clear->selectionMode = 1;
    clear->opCode = 0;
    tasks->RunTaskDirect(kFaceSelectTask, clear);
  }
  return result;
}

// Methods 13 and 14 take no targets, as they work out their own from live counts.
bool twTaskDecimateMesh::RunMethod(twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  switch (r.method) {
  case 0:
  case 1:
  case 2:
    // The method is a separate argument because DecimateCombined asks for removals that differ
    // from the method stored in its record.
    return RemoveVertices(r, r.method);
  case 3:
    return DecimateByEdgeLength(r, targets);
  case 4:
    return ContractSmallEdges(r);
  case 5:
    return ContractBluntAngles(r, targets);
  case 9:
    return DecimateByQuadric(r, targets);
  case 11:
    return RemoveSliver(r);
  case 12:
    return PlyDecimate(r, targets);
  case 13:
    return DecimateCombined(r);
  case 14:
    return DecimateLargeModel(r);
  default:
    // 6, 7, 8, 10 and unknown codes: the frame runs, nothing is decimated.
    return false;
  }
}

// Like the wrappers below, this builds a short-lived worker around app_ and adds no frame. A
// direct call therefore does no lock handling of its own and relies on the frame already around
// the caller.
bool twTaskDecimateMesh::RemoveVertices(const twTaskDataDecimateMesh& r, int method)
{
  return twVertexRemovalDecimation(app_).Run(r, method);
}

bool twTaskDecimateMesh::DecimateByEdgeLength(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  return twEdgeLengthDecimation(app_).Run(r, targets);
}

bool twTaskDecimateMesh::ContractSmallEdges(const twTaskDataDecimateMesh& r)
{
  return twContractionDecimation(app_).ContractSmallEdges(r);
}

bool twTaskDecimateMesh::ContractBluntAngles(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  return twContractionDecimation(app_).ContractBluntAngles(r, targets);
}

bool twTaskDecimateMesh::PlyDecimate(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  return twContractionDecimation(app_).PlyDecimate(r, targets);
}

bool twTaskDecimateMesh::RemoveSliver(const twTaskDataDecimateMesh& r) { return twSliverRemoval(app_).Run(r); }

bool twTaskDecimateMesh::DecimateByQuadric(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  return twQuadricDecimation(app_).Run(r, targets);
}

// Works in two stages. Method 12 is repeated with falling percentages until no selected mesh has
// more than 2,000,000 faces; method 9 then takes meshes still above half of their starting count
// down towards that half. The results of the nested runs are not looked at, and the method returns
// true.
bool twTaskDecimateMesh::DecimateLargeModel(const twTaskDataDecimateMesh& r)
{
  using namespace twTaskDecimateMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  // A private record keeps the caller's r unchanged, and its type lets Decimate pick up the
  // targets for each mesh.
  WorkRecord w(*this, r);
  // Every selected mesh is aimed at half of its own count.
  const std::map<int, int> start = CountSelected(meshes, 1.0f);
  std::map<int, int> half;
  // Fixed once from the starting counts, so later passes do not halve again. The cast rounds down:
  // 7 faces give 3.
  for (const auto& [index, faces] : start)
    half[index] = static_cast<int>(faces * 0.5);
  // A mesh without an entry in limits is measured against common, so an empty map applies one
  // limit to all meshes.
  const auto anyAbove = [](const std::map<int, int>& counts, const std::map<int, int>& limits, int common) {
    for (const auto& [index, faces] : counts) {
      const auto limit = limits.find(index);
      if (faces > (limit != limits.end() ? limit->second : common))
        return true;
    }
    return false;
  };

  std::map<int, int> now = start;
  if (anyAbove(now, {}, kLargeModelFaces)) {
    for (const int q : kPercentages) {
      // Meshes already small enough sit this pass out (a target above
      // their count stops the contraction walks at once).
      w->targets.Clear();
      // With meshes of 3,000,000 and 50,000 faces, the first is aimed at 1,500,000 and the second
      // at 50,001.
      for (const auto& [index, faces] : now)
        w->targets.Set(index, faces > kLargeModelFaces ? half[index] : faces + 1);
      // The common target is the half of the mesh with the highest index; the entries set above
      // hold the separate values.
      w->faceCount = half.empty() ? 0 : half.rbegin()->second;
      w->percent = static_cast<float>(q);
      w->opCode = twDecimateOp::kDecimate;
      w->method = 12;
      Execute(&*w);
      // Progress is judged by a fresh count, not by what Execute returned.
      now = CountSelected(meshes, 1.0f);
      if (!anyAbove(now, {}, kLargeModelFaces))
        break;
    }
  }
  // Here every mesh gets its half as target, including those that sat out the first stage. The
  // 50,000-face mesh is now aimed at 25,000.
  if (anyAbove(now, half, 0)) {
    w->targets.Clear();
    for (const auto& [index, faces] : half)
      w->targets.Set(index, faces);
    w->faceCount = half.empty() ? 0 : half.rbegin()->second;
    w->opCode = twDecimateOp::kDecimate;
    w->method = 9;
    Execute(&*w);
  }
  return true;
}

// Repeats a cycle of coarse contraction, vertex removal, hole filling, quadric reduction and
// sliver cleaning until each selected mesh is close enough for its last quadric run to aim at the
// target itself. Returns false when a cycle that was not the last removed no face.
bool twTaskDecimateMesh::DecimateCombined(const twTaskDataDecimateMesh& r)
{
  using namespace twTaskDecimateMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twTaskMgr* tasks = app_->GetTaskMgr();
  WorkRecord w(*this, r);
  twHeldTaskData holeFill(tasks, kHoleFillTask);
  if (auto* fill = holeFill.As<twTaskDataMeshHoleFill>()) {
    fill->opCode = 4;
    fill->repeatCount = 5;
  }
  // Without a hole-fill record the filling steps are skipped and the cycle goes on.
  const auto fillHoles = [&] {
    if (holeFill)
      tasks->RunTaskDirect(kHoleFillTask, holeFill.get());
  };
  // Saved now because w->faceCount is overwritten in each cycle.
  const int target = w->faceCount;
  // The limit is long long since 6 * target would overflow a 32-bit int for targets above
  // 357,913,941.
  const auto anyAbove = [](const std::map<int, int>& counts, long long limit) {
    for (const auto& [index, faces] : counts)
      if (faces > limit)
        return true;
    return false;
  };

  bool done = false;
  bool shrinking = true;
  for (int cycle = 0; !done; ++cycle) {
    const std::map<int, int> before = CountSelected(meshes, 1.0f);
    if (anyAbove(before, 6LL * target)) {
      // The percentage falls from 25 in cycle 0 to 6 in cycle 6 and is 5 from then on.
      const int q = cycle < 7 ? kPercentages[cycle] : 5;
      const std::map<int, int> atQ = CountSelected(meshes, Ratio(static_cast<float>(q)));
      w->targets.Clear();
      // Only meshes above six times the target are contracted here. With a target of 1000 in cycle
      // 0, an unlocked mesh of 8000 faces is aimed at about 2000, while one of 5000 gets 5001 and
      // sits out.
      for (const auto& [index, faces] : before)
        w->targets.Set(index, faces > 6LL * target ? atQ.at(index) : faces + 1);
      w->faceCount = atQ.empty() ? 0 : atQ.rbegin()->second;
      w->percent = static_cast<float>(q);
      w->opCode = twDecimateOp::kDecimate;
      w->method = 12;
      Execute(&*w);
    }
    w->targets.Clear();
    // The count is taken again before each of the five passes, so removal stops once no mesh is
    // above three times the target.
    for (int pass = 0; pass < 5; ++pass)
      if (anyAbove(CountSelected(meshes, 1.0f), 3LL * target))
        RemoveVertices(*w, 2);
    fillHoles();

    const std::map<int, int> at66 = CountSelected(meshes, Ratio(66.0f));
    // The limit of 2 * target - 1 matches the strict comparison below, so done means that each
    // mesh gets the target itself. With a target of 1000, an unlocked mesh of 2900 faces has about
    // 1914 at 66 percent and finishes; one of 4000 is aimed at about 2640 and needs another cycle.
    done = !anyAbove(at66, 2LL * target - 1);
    for (const auto& [index, faces] : at66)
      w->targets.Set(index, faces < 2LL * target ? target : faces);
    w->faceCount = done ? target : (at66.empty() ? 0 : at66.rbegin()->second);
    w->percent = 66.0f;
    w->opCode = twDecimateOp::kDecimate;
    w->method = 9;
    Execute(&*w);
    w->targets.Clear();

    // Called directly, so this cleaning and the removals after it also follow the final quadric
    // run and can take a mesh below its target.
    RemoveSliver(*w);
    for (int pass = 0; pass < 5; ++pass)
      RemoveVertices(*w, 1);
    fillHoles();
    // A cycle that removed no face (a target of 0, locked meshes) would be
    // repeated for ever.
    if (!done && Total(CountSelected(meshes, 1.0f)) >= Total(before)) {
      // Only this exit makes the method return false.
      shrinking = false;
      break;
    }
  }
  return shrinking;
}
