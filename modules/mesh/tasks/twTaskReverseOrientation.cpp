#include "twTaskReverseOrientation.h"

#include "RevertFaceNormal.h"
#include "RevertHoleLoop.h"
#include "RevertPointNormal.h"
#include "theFastClearFaceSelectionFunc.h"
#include "theReverseMeshFacesFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFaceIslands.h"
#include "twHeldTaskData.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataReverseOrientation g_reverseOrientationDefaults;

using twTypeCode::kMeshes;
constexpr int kHoleSelectionTask = 0x2018;
constexpr int kFaceFeatureTask = 0x2003;

enum ReverseOperation { kReverseSelectedMeshes = 0, kReverseOneMesh = 1, kReverseSelectedRegion = 2 };

// Walk modes.
using twMeshWalk::kEveryMesh;
using twMeshWalk::kSelectedMeshes;
constexpr int kEveryUsedVertex = 0;
using twElementWalk::kEveryUsedFace;
constexpr int kEveryUsedHole = 1;
using twElementWalk::kVerticesOfSelectedMeshes;
using twElementWalk::kHolesOfSelectedMeshes;
using twElementWalk::kVerticesOfSelectedFaces;
using twElementWalk::kSelectedFaces;
constexpr int kSelectedHoles = 29;

// Hole selection operations and face feature modes.
constexpr int kClearHoleSelection = 7;
constexpr int kSelectHoles = 2;
constexpr int kByBorderingFaces = 0;
constexpr int kExtendToConnectedFaces = 3;

void ReverseSelectedMeshes(twApp& app, twSurfaceMgr& meshes)
{
  RevertPointNormal points;
  theReverseMeshFacesFunc faces;
  RevertHoleLoop holes;
  app.SetProgressRange(100);
  meshes.SetProgressRange(true, 1, 60);
  meshes.ApplyPointFunc(&points, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
  meshes.SetProgressRange(true, 61, 90);
  meshes.ApplyMeshFunc(&faces, kSelectedMeshes, kMeshes, nullptr, 1);
  meshes.SetProgressRange(true, 91, 100);
  meshes.ApplyHoleFunc(&holes, kHolesOfSelectedMeshes, kMeshes, nullptr, 1);
  meshes.SetProgressRange(false, 0, 0);
  app.EndProgress();
}

void ReverseMesh(twApp& app, twSurfaceMgr& meshes, twTriMesh& mesh)
{
  RevertPointNormal points;
  RevertFaceNormal faces;
  RevertHoleLoop holes;
  points.app = faces.app = holes.app = &app;
  points.manager = faces.manager = holes.manager = &meshes;
  const int kind = static_cast<int>(mesh.GetKind());
  app.SetProgressRange(100);
  mesh.SetTraversalProgress(true, 1, 60);
  mesh.ForEachPoint(&points, kEveryUsedVertex, 0, kind, nullptr, 1);
  mesh.SetTraversalProgress(true, 61, 90);
  mesh.ForEachFace(&faces, kEveryUsedFace, 0, kind, nullptr, 1);
  mesh.SetTraversalProgress(true, 91, 100);
  mesh.ForEachHole(&holes, kEveryUsedHole, kind, nullptr, 1);
  mesh.SetTraversalProgress(false, 0, 0);
  app.EndProgress();
}

// The flood of the feature selection never selects hidden faces (no face
// set selects a hidden face), yet they belong to the pieces it reached:
// they are shown and selected for the reversal, so that they turn with
// their piece instead of facing against their neighbours, and hidden again
// afterwards (HideAgain).
struct HiddenFaces {
  int mesh;
  std::vector<int> faces;
};

std::vector<HiddenFaces> SelectHiddenFacesOfSelectedPieces(twSurfaceMgr& meshes)
{
  std::vector<HiddenFaces> shown;
  int index = -1;
  for (bool more = meshes.GetFirstObjectIndex(&index); more; more = meshes.GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes.FindMesh(index);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    if (!faces || faces->GetNumSelectedElements() == 0)
      continue;
    const twFaceIslands islands(*faces);
    std::vector<char> reached(static_cast<size_t>(islands.NumIslands()), 0);
    for (const int f : *faces->GetSelectedElements())
      if (const int island = islands.Island(f); island >= 0)
        reached[static_cast<size_t>(island)] = 1;
    std::vector<int> hidden;
    for (int f = 0; f < islands.NumFaces(); ++f) {
      const int island = islands.Island(f);
      if (island >= 0 && reached[static_cast<size_t>(island)] && faces->IsElementHidden(f))
        hidden.push_back(f);
    }
    if (hidden.empty())
      continue;
    for (const int f : hidden)
      faces->SetElementHidden(f, false);
    faces->SelectElementList(hidden, false);
    shown.push_back({index, std::move(hidden)});
  }
  return shown;
}

void HideAgain(twSurfaceMgr& meshes, const std::vector<HiddenFaces>& shown)
{
  for (const HiddenFaces& h : shown) {
    twTriMesh* mesh = meshes.FindMesh(h.mesh);
    if (twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr) {
      // The clear walks only the meshes the reversal admits.
      faces->DeselectElementList(h.faces);
      for (const int f : h.faces)
        faces->SetElementHidden(f, true);
    }
  }
}

// The selected faces grown to whole pieces, their holes selected, and the
// pieces reversed.  False, with no face reversed, when either helper task
// is missing or the faces cannot be grown: reversing part of a piece would
// leave faces facing against their neighbours.
bool ReverseSelectedRegion(twApp& app, twSurfaceMgr& meshes, twTaskMgr& tasks, const twHeldTaskData& holeRequest,
                           const twHeldTaskData& featureRequest)
{
  auto* holeRecord = holeRequest.As<twTaskDataMeshHoleSelection>();
  auto* featureRecord = featureRequest.As<twTaskDataMeshFaceFeatureSelect>();
  if (!holeRecord || !featureRecord)
    return false;

  app.SetProgressRange(100);
  app.SetProgress(10);
  holeRecord->opCode = kClearHoleSelection;
  tasks.RunTaskDirect(kHoleSelectionTask, holeRecord);
  featureRecord->selectionMode = kExtendToConnectedFaces;
  if (!tasks.RunTaskDirect(kFaceFeatureTask, featureRecord)) {
    app.EndProgress();
    return false;
  }
  const std::vector<HiddenFaces> shown = SelectHiddenFacesOfSelectedPieces(meshes);
  holeRecord->opCode = kSelectHoles;
  holeRecord->selectBy = kByBorderingFaces;
  tasks.RunTaskDirect(kHoleSelectionTask, holeRecord);

  // The helper tasks set filters of their own; every walk of the pieces
  // must admit the same meshes.
  meshes.SetTraversalFilter(true, false, false);
  RevertPointNormal points;
  RevertFaceNormal faces;
  RevertHoleLoop holes;
  meshes.SetProgressRange(true, 11, 40);
  meshes.ApplyPointFunc(&points, kVerticesOfSelectedFaces, 0, kMeshes, nullptr, 1);
  meshes.SetProgressRange(true, 41, 80);
  meshes.ApplyFaceFunc(&faces, kSelectedFaces, 0, kMeshes, nullptr, 1);
  meshes.SetProgressRange(true, 81, 100);
  meshes.ApplyHoleFunc(&holes, kSelectedHoles, kMeshes, nullptr, 1);
  meshes.SetProgressRange(false, 0, 0);

  theFastClearFaceSelectionFunc clear;
  meshes.ApplyMeshFunc(&clear, kEveryMesh, kMeshes, nullptr, 1);
  HideAgain(meshes, shown);
  holeRecord->opCode = kClearHoleSelection;
  tasks.RunTaskDirect(kHoleSelectionTask, holeRecord);
  app.EndProgress();
  return true;
}

}  // namespace

twTaskData* twTaskReverseOrientation::CreateTaskData()
{
  auto* record = new twTaskDataReverseOrientation;
  CopyTaskData(&g_reverseOrientationDefaults, record);
  return record;
}

twTaskData* twTaskReverseOrientation::GetDefaultTaskData() { return &g_reverseOrientationDefaults; }

void twTaskReverseOrientation::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataReverseOrientation>(source, destination);
}

bool twTaskReverseOrientation::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataReverseOrientation*>(data);
  if (!record || !app_)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (!meshes || !tasks)
    return false;
  meshes->SetTraversalFilter(true, false, false);
  // Held for the whole run and given back whatever the operation does.
  const twHeldTaskData holeRequest(tasks, kHoleSelectionTask);
  const twHeldTaskData featureRequest(tasks, kFaceFeatureTask);

  switch (record->opCode) {
    case kReverseSelectedMeshes:
      ReverseSelectedMeshes(*app_, *meshes);
      return true;
    case kReverseOneMesh: {
      twTriMesh* mesh = meshes->GetMesh(record->meshIndex);
      if (!mesh)
        return false;
      ReverseMesh(*app_, *meshes, *mesh);
      return true;
    }
    case kReverseSelectedRegion:
      return ReverseSelectedRegion(*app_, *meshes, *tasks, holeRequest, featureRequest);
    default:
      return true;
  }
}
