/*
 * Runs the mesh alignment requests that Execute picks by operation code. The aligning operations
 * gather the visible meshes, settle on a target or a selection and leave the matching to twIcpRun,
 * while blending averages partner vertices directly. In the global operation each successful run
 * adds one error to the mesh's history, and those histories decide the order, the effort and the
 * end of an iteration. A request therefore depends on what earlier ones left in the alignment
 * fields and the application flags.
 */
#include "twTaskAlignMesh.h"

#include "theClearRegisterInfoMeshFunc.h"
#include "theCollectVisibleMeshFunc.h"
#include "theUnregisterMeshFunc.h"
#include "twAlignMessages.h"
#include "twAlignPartners.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twIcpRun.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataCopy.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <algorithm>
#include <cmath>
#include <map>

// Named, and qualified where used: the module's sources share unity batches.
namespace align_mesh_task {

constexpr int kMeshes = 0x12000000;
constexpr int kAllMeshes = 0;
constexpr int kSelectedMeshes = 1;
constexpr int kPriority = 57;
constexpr int kCount = 14;
constexpr int kSum = 21;
constexpr int kTagEditor = 0xC;

twTaskDataAlignMesh g_alignMeshDefaults;

twAlignmentField* FieldOf(twTriMesh* mesh) { return dynamic_cast<twAlignmentField*>(mesh); }

// The history value of a run: the mean relative to the tolerance where
// there is one (a zero or unset tolerance would put inf or NaN into the
// history), else the mean; the RMSE outside mode 0.
float HistoryValue(int mode, const twIcpResult& r)
{
  if (mode != 0)
    return float(r.rmse);
  // A mean of -0.03 at a tolerance of 0.1 is stored as 0.3, so the sign is lost there; without a
  // tolerance the mean keeps its sign.
  return r.tolerance > 0.0 ? float(std::fabs(r.mean / r.tolerance)) : float(r.mean);
}

twIcpSettings Settings(const twTaskDataAlignMesh& record, int iterations, float factor)
{
  twIcpSettings s;
  s.allowBoundary = record.useBoundaryPoint;
  s.ignoreNormal = record.ignoreNormal;
  s.sampleRate = record.sampleRate;
  s.samplingMethod = record.samplingMethod;
  s.iterations = iterations;
  s.trimPercent = record.trimPercent;
  s.distanceFactor = factor;
  s.method = record.icpMethod;
  return s;
}

twAlignPartners::Lookup MeshLookup(twSurfaceMgr* meshes)
{
  // The lookup holds the bare manager pointer, so it must not outlive the manager.
  return [meshes](int index) -> twComplexObject* { return meshes->GetMesh(index); };
}

}  // namespace align_mesh_task

twTaskData* twTaskAlignMesh::CreateTaskData()
{
  auto* record = new twTaskDataAlignMesh;
  CopyTaskData(&align_mesh_task::g_alignMeshDefaults, record);
  return record;
}

// Hands out the same object that CreateTaskData copies from, so a change made through this pointer
// reaches records created later.
twTaskData* twTaskAlignMesh::GetDefaultTaskData() { return &align_mesh_task::g_alignMeshDefaults; }

void twTaskAlignMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataAlignMesh>(source, destination);
}

bool twTaskAlignMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataAlignMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  switch (record->opCode) {
    case twAlignOp::kPairwise:
      if (record->alignMeshIndex == -1) {
        twAlignMessages::PostNoTarget(app);
        return false;
      }
      return AlignMeshPairwise(meshes, *record);
    case twAlignOp::kBlendOverlaps: return BlendMeshOverlaps(meshes, *record);
    case twAlignOp::kGlobal: return AlignMeshesGlobal(meshes, *record);
    case twAlignOp::kForgetSelected: {
      theUnregisterMeshFunc forget;
      meshes->ApplyMeshFunc(&forget, align_mesh_task::kSelectedMeshes, align_mesh_task::kMeshes, nullptr, 1);
      return true;
    }
    case twAlignOp::kForgetAll: {
      theClearRegisterInfoMeshFunc clear;
      meshes->ApplyMeshFunc(&clear, align_mesh_task::kAllMeshes, align_mesh_task::kMeshes, nullptr, 1);
      return true;
    }
    default: return false;
  }
}

std::vector<int> twTaskAlignMesh::VisibleMeshes(twSurfaceMgr* meshes)
{
  std::vector<int> visible;
  theCollectVisibleMeshFunc collect(visible);
  meshes->ApplyMeshFunc(&collect, align_mesh_task::kAllMeshes, align_mesh_task::kMeshes, nullptr, 1);
  return visible;
}

bool twTaskAlignMesh::SettleSelection(twSurfaceMgr* meshes, const std::vector<int>& visible)
{
  // With nothing selected the request acts on everything visible, and the selection made here
  // stays in place afterwards.
  if (meshes->GetSelectionList()->empty())
    for (const int index : visible)
      meshes->SelectObject(index, true);
  return !meshes->GetSelectionList()->empty();
}

// Returns false only when the target is missing or locked. A run that finds no usable pairs still
// returns true; its failure is told by the notice.
bool twTaskAlignMesh::AlignMeshPairwise(twSurfaceMgr* meshes, twTaskDataAlignMesh& record)
{
  twApp* app = GetApp();
  const int index = record.alignMeshIndex;
  twTriMesh* moving = meshes->GetMesh(index);
  if (!moving || moving->IsLocked())
    return false;
  const std::vector<int> visible = VisibleMeshes(meshes);

  // The vertex set keeps a partner set of its own; drop from it the meshes
  // that are gone or out of reach.
  if (twPointSet* vertices = moving->GetPointSetSlot(0))
    twAlignPartners::Filter(index, *vertices, *moving, visible, align_mesh_task::MeshLookup(meshes), {},
                            twAlignPartners::Apart::kForget);

  const float e = app->GetFloatFlag(twAlignMessages::kSearchFactorFlag);
  const float c0 = app->GetFloatFlag(twAlignMessages::kConvergedBelowFlag);
  // One iteration when the convergence limit already exceeds the search factor, else three: a
  // limit of 0.5 with a factor of 0.3 gives 1, with a factor of 2 it gives 3.
  twIcpSettings settings = align_mesh_task::Settings(record, c0 > e ? 1 : 3, e);
  // SettlePairwiseRun shrinks the record's rate after dense runs, and a record used again starts
  // from the shrunken value. The floor holds for this run alone: a record rate of 0.004 is run at
  // 0.01 but stays 0.004.
  settings.sampleRate = std::max(record.sampleRate, 0.01f);
  const twIcpResult result = twIcpRun::RunMeshICP(app, index, visible, settings);

  if (IsAborted())
    twAlignMessages::StopRunning(app);
  else
    twAlignMessages::SettlePairwiseRun(app, result, e, c0, record.sampleRate);
  if (result.ok)
    twAlignMessages::PostResult(app, result);
  else
    twAlignMessages::PostFailed(app, record.searchRange, result.pairCount);
  return true;
}

bool twTaskAlignMesh::BlendMeshOverlaps(twSurfaceMgr* meshes, twTaskDataAlignMesh& record)
{
  twApp* app = GetApp();
  const std::vector<int> visible = VisibleMeshes(meshes);
  if (!SettleSelection(meshes, visible))
    return false;
  if (twTaskMgr* tasks = app->GetTaskMgr())
    if (twTaskData* tag = tasks->CreateTaskData(align_mesh_task::kTagEditor)) {
      // This reference keeps the record valid until the direct run is over and the matching
      // Release gives it back.
      tag->AddRef();
      tag->opCode = 21;
      if (auto* editor = dynamic_cast<twTaskDataTagEditor*>(tag))
        editor->tagKind = 47;
      tasks->RunTaskDirect(align_mesh_task::kTagEditor, tag);
      tag->Release();
    }
  // A copy, so that a change to the selection during the blending cannot disturb the loop.
  const std::list<int> selection = *meshes->GetSelectionList();
  for (const int i : selection) {
    twTriMesh* mesh = meshes->GetMesh(i);
    if (!mesh || mesh->IsLocked())
      continue;
    if (IsAborted())
      return true;
    // Also a copy: the mesh's own id is dropped from it without touching the stored links.
    std::set<int> partners = *align_mesh_task::FieldOf(mesh)->GetIds();
    partners.erase(i);
    if (!partners.empty())
      BlendMeshOntoPartners(meshes, i, partners, record.ignoreNormal, record.searchRange);
  }
  return true;
}

// Works in two passes. The first adds up, for each used vertex, the closest partner points that
// outrank it; the second moves each vertex that found some to their average. This mesh's positions
// change only in the second pass, so every partner is searched from the same starting position.
bool twTaskAlignMesh::BlendMeshOntoPartners(twSurfaceMgr* meshes, int index, const std::set<int>& partners,
                                            bool ignoreNormal, float factor)
{
  twApp* app = GetApp();
  app->SetProgressRange(100);
  app->SetProgress(2);
  twTriMesh* mesh = meshes->GetMesh(index);
  twPointSet* V = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!V)
    return false;
  // The search runs on stored positions: a pending placement must be in
  // them first, or the blend pulls towards where the partners were.
  mesh->ApplyTransform(0, true);
  // Two scratch attributes hold the number of matches and the sum of their positions per vertex.
  // Both must be zero before the first partner is searched, and both are deleted at the end.
  V->CreateAttribute(align_mesh_task::kCount);
  V->CreateAttribute(align_mesh_task::kSum);
  V->FillAttribute(align_mesh_task::kCount, 0);
  V->FillAttribute(align_mesh_task::kSum, 0);
  twAlignmentField* field = align_mesh_task::FieldOf(mesh);
  const float t = field->GetTolerance();
  // A mesh without priorities counts as 0 throughout, so a partner vertex with any nonzero
  // priority outranks it.
  const bool ownPriorities = V->HasAttribute(align_mesh_task::kPriority);
  const int count = V->GetNumElements();

  // The partners' pending placements go into their stored positions too,
  // before their boxes are compared.
  for (const int p : partners)
    if (twTriMesh* partner = p != index ? meshes->GetMesh(p) : nullptr)
      partner->ApplyTransform(0, true);
  // Blending changes the links as well: a partner whose box misses this one is gone from the set
  // that later global iterations draw their candidates from.
  const std::vector<int> reachable =
      twAlignPartners::Filter(index, *field, *mesh, std::vector<int>(partners.begin(), partners.end()),
                              align_mesh_task::MeshLookup(meshes), {}, twAlignPartners::Apart::kUnlink);

  for (const int p : reachable) {
    twTriMesh* partner = meshes->GetMesh(p);
    twPointSet* W = partner->GetPointSetSlot(0);
    if (!W || !W->HasAttribute(align_mesh_task::kPriority))
      continue;  // every partner priority reads 0: nothing can win
    // The search distance scales with the mean of the two tolerances: 0.2 and 0.4 give 0.3, and a
    // factor of 2 makes it 0.6. Where the mean is not positive the factor itself serves as the
    // distance, which keeps the search from shrinking to nothing.
    const float a = (align_mesh_task::FieldOf(partner)->GetTolerance() + t) * 0.5f;
    const float d = a > 0.0f ? factor * a : factor;
    for (int v = 0; v < count; ++v) {
      if (!V->IsElementUsed(v))
        continue;
      const int own = ownPriorities ? V->GetValueUChar(align_mesh_task::kPriority, v) : 0;
      const twVec3f position = *V->GetPoint(v);
      int w;
      if (ignoreNormal) {
        w = W->FindClosestPoint(&position.x, d, true, 255, 0);
      }
      else {
        const twVec3f normal = V->GetNormal(v, 0);
        w = W->FindClosestPointByNormal(&position.x, &normal.x, d, true, 255, 0);
      }
      if (w < 0)
        continue;
      const int theirs = W->GetValueUChar(align_mesh_task::kPriority, w);
      // Only a strictly higher priority pulls. A vertex of 3 is drawn to a partner vertex of 5,
      // while at 5 against 5 it stays, so equal overlaps do not chase each other.
      if (theirs == 0 || own >= theirs)
        continue;
      V->SetAttr21Value(v, *V->GetAttr21Value(v) + *W->GetPoint(w));
      V->SetAttr14Value(v, V->GetAttr14Value(v) + 1);
    }
  }
  for (int v = 0; v < count; ++v) {
    if (!V->IsElementUsed(v))
      continue;
    const uint32_t k = V->GetAttr14Value(v);
    if (k == 0)
      continue;
    // The vertex's own position has no share in the average: matches at x 1.0 and 1.4 put it at
    // 1.2 wherever it was. Vertices without a match were skipped above, so k is never zero in the
    // division.
    const twVec3f average = *V->GetAttr21Value(v) * (1.0f / float(k));
    V->SetPointV(v, &average);
  }
  V->DeleteAttribute(align_mesh_task::kCount);
  V->DeleteAttribute(align_mesh_task::kSum);
  app->EndProgress();
  return true;
}

// One call is one iteration: measure the meshes without a history, sort by error, align from the
// worst down, then test the whole selection. Returning true does not mean convergence; that is
// told by the flags and the message, which are set only at the very end.
bool twTaskAlignMesh::AlignMeshesGlobal(twSurfaceMgr* meshes, twTaskDataAlignMesh& record)
{
  twApp* app = GetApp();
  const std::vector<int> visible = VisibleMeshes(meshes);
  if (!SettleSelection(meshes, visible)) {
    twAlignMessages::StopRunning(app);
    return false;
  }
  const int mode = record.globalConvergenceMode;
  const std::list<int> selection = *meshes->GetSelectionList();

  // First errors: a measuring run over every visible mesh, which also makes
  // the first partner links.
  for (const int i : selection) {
    twTriMesh* mesh = meshes->GetMesh(i);
    // Only an empty history is measured. A mesh that has an error is passed over in later
    // iterations, while one whose measuring run failed is tried again.
    if (!mesh || mesh->IsLocked() || !align_mesh_task::FieldOf(mesh)->GetIndices()->empty())
      continue;
    // The factor is raised to at least 1 for this run: a search range of 0.4 measures with 1.0, a
    // range of 3 with 3.
    const twIcpResult r =
        twIcpRun::RunMeshICP(app, i, visible, align_mesh_task::Settings(record, 0, std::max(record.searchRange, 1.0f)));
    if (r.ok) {
      twAlignMessages::AppendError(align_mesh_task::FieldOf(mesh), align_mesh_task::HistoryValue(mode, r));
      twAlignMessages::PostResult(app, r);
    }
  }

  // One mesh per key: an exactly equal key replaces the earlier mesh,
  // which sits out this iteration.
  std::map<float, int> order;
  for (const int i : selection) {
    twTriMesh* mesh = meshes->GetMesh(i);
    if (!mesh || mesh->IsLocked())
      continue;
    const std::vector<int>& h = *align_mesh_task::FieldOf(mesh)->GetIndices();
    const size_t n = h.size();
    if (n == 0)
      continue;
    float key = twAlignMessages::ErrorAt(h, n - 1);
    // Mode 0 sorts by how much the error still moves once three values exist: 0.30 followed by
    // 0.22 gives a key of 0.08. With fewer values, and in the other modes, the last error itself
    // is the key.
    if (mode == 0 && n >= 3)
      key = std::fabs(key - twAlignMessages::ErrorAt(h, n - 2));
    order[key] = i;
  }
  // Nothing to align (all locked, or no first run found pairs) is not
  // convergence.
  if (order.empty()) {
    twAlignMessages::StopRunning(app);
    return false;
  }

  // Walks from the largest key down, so partners aligned later in the same iteration meet the new
  // position of the worst mesh.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (IsAborted()) {
      twAlignMessages::StopRunning(app);
      return true;
    }
    const int i = it->second;
    twTriMesh* mesh = meshes->GetMesh(i);
    if (!mesh || mesh->IsLocked())
      continue;
    twAlignmentField* field = align_mesh_task::FieldOf(mesh);
    const std::vector<int>& h = *field->GetIndices();
    const size_t n = h.size();
    const float last = n ? twAlignMessages::ErrorAt(h, n - 1) : 10000.0f;
    float factor = record.searchRange;
    int iterations = 10;
    if (mode == 0) {
      const float change = n >= 2 ? std::fabs(last - twAlignMessages::ErrorAt(h, n - 2)) : last;
      // A mesh that hardly changes gets a narrower and shorter run. With errors 0.06 then 0.05 and
      // a rate of 0.02 the change is 0.01, so the factor is capped at 1 and 3 iterations are made;
      // below a last error of 0.01 it is 1. Otherwise the full range and 10 iterations stay.
      if (change < record.convergenceRate) {
        factor = std::min(record.searchRange, 1.0f);
        iterations = last < 0.01f ? 1 : 3;
      }
    }
    else {
      // Limits are 0.5 in mode 1, 0.75 in mode 3 and 0.6 in the rest. An error of 0.7 thus
      // shortens the run in mode 3 but not in mode 1.
      const float below = mode == 1 ? 0.5f : mode == 3 ? 0.75f : 0.6f;
      if (last < below) {
        factor = std::min(record.searchRange, 1.0f);
        iterations = 3;
      }
    }
    // From here on only linked partners count, not every visible mesh. A mesh left without any is
    // passed over with no error added and no notice posted.
    std::vector<int> candidates;
    for (const int p : *field->GetIds())
      if (p != i)
        candidates.push_back(p);
    if (candidates.empty())
      continue;
    const twIcpResult r =
        twIcpRun::RunMeshICP(app, i, candidates, align_mesh_task::Settings(record, iterations, factor));
    if (r.ok) {
      twAlignMessages::AppendError(field, align_mesh_task::HistoryValue(mode, r));
      twAlignMessages::PostResult(app, r);
    }
    else {
      // Nothing is added to the history, so the test below judges this mesh by its earlier errors.
      twAlignMessages::PostFailed(app, record.searchRange, r.pairCount);
    }
  }

  // These two modes have no convergence test, so the running flag and the counter are left as they
  // are.
  if (mode == 4 || mode == 5)
    return true;
  float largest = 0.0f;
  // A single unlocked mesh that fails its test ends the call without marking convergence.
  for (const int i : selection) {
    twTriMesh* mesh = meshes->GetMesh(i);
    if (!mesh || mesh->IsLocked())
      continue;
    const std::vector<int>& h = *align_mesh_task::FieldOf(mesh)->GetIndices();
    const size_t n = h.size();
    // The value for an empty history lies far above each limit below, so an unmeasured mesh
    // prevents convergence.
    const float last = n ? twAlignMessages::ErrorAt(h, n - 1) : 10000.0f;
    if (mode == 0) {
      // A change needs two errors; a mesh measured once cannot be judged yet.
      if (n < 2)
        return true;
      const float change = std::fabs(last - twAlignMessages::ErrorAt(h, n - 2));
      // At a rate of 0.02, errors 0.30 then 0.29 pass with a change of 0.01, while 0.34 then 0.30
      // end the call.
      if (change > record.convergenceRate)
        return true;
      largest = std::max(largest, change);
    }
    else if (mode >= 1 && mode <= 3) {
      // The same limits that shorten the runs above, but here an error exactly at the limit
      // passes.
      const float below = mode == 1 ? 0.5f : mode == 2 ? 0.6f : 0.75f;
      if (last > below)
        return true;
      largest = std::max(largest, last);
    }
    else {
      return true;
    }
  }
  // Reached only when no unlocked mesh failed its test; largest is then the greatest change in
  // mode 0, or the greatest error in modes 1 to 3, that still passed.
  twAlignMessages::MarkConverged(app);
  twAlignMessages::PostConverged(app, mode, largest);
  return true;
}
