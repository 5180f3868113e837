/*
 * Maps operation and scope numbers to sequences of functor walks that tie the primary mesh to the
 * secondary one and carry data across the ties. Correspondence is the common core: it creates
 * tentacles, attaches them and refines them by the record's mode, and Transfer and LayerRun then
 * use the result. The functors hand their work on through the tentacles stored on the mesh, so the
 * order is create, attach, refine, use, remove. Each run reads the target from the manager, which
 * lets TransferLayersToSelection go from mesh to mesh by changing the secondary index.
 */
#include "twMorphRun.h"

#include "theAttachMeshToTargetFunc.h"
#include "theAttachMeshToTargetFunc2.h"
#include "theClearConstrainedDistFunc.h"
#include "theClearTentaclCPEXFunc.h"
#include "theComputeTentacleDisplacementFunc.h"
#include "theCopyPerFaceTextureFunc.h"
#include "theCreateInputLayeredTextureUVFunc.h"
#include "theCreateTentaclCPEXFunc.h"
#include "theRaytraceMeshOnTargetFunc.h"
#include "theRefineClosestPointOnTargetFunc.h"
#include "theRelaxhMeshOnTargetFunc.h"
#include "theRelaxhMeshOnTargetFunc2.h"
#include "theUpdateMeshFromTentacleFunc.h"
#include "theXferMeshColorFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataPVLAttribute.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <cstdio>
#include <list>
#include <set>
#include <vector>

namespace {

// Mesh and vertex walks of the source mesh alone (the primary mesh).
constexpr int kSourceWalk = 7;
constexpr int kSelectedVertices = 16;
constexpr int kSelectedFaceVertices = 22;
// The vertices of the source's selected faces.
constexpr int kSourceSelectedFaceVertices = 31;

// At weight 1 a relaxed tentacle aims at the full mean of its neighbours, with nothing kept of its
// old end.
constexpr float kRelaxWeight = 1.0f;
// Upper limit on the retry sweeps in End; a walk stops sooner when nothing is pending.
constexpr int kSweeps = 3;

constexpr int kDistanceLimitFlag = 0x4400C;
using twFaceAttr::kCornerUVs;
using twMeshTask::kSecondCornerUVs;

constexpr int kLayerAttributeTask = twTaskDataPVLAttribute::kTaskId;
constexpr int kLayerTransferValue = 23;

// The vertex walk of a scope for the operations that reach every mesh
// with a selection.
int ScopeMode(int scope)
{
  switch (scope) {
    case 2: return kSelectedVertices;
    case 3: return kSelectedFaceVertices;
    default: return kSourceWalk;
  }
}

// The moving variants of scopes 2 and 3 stay on the source mesh.
int MovingScopeMode(int scope)
{
  switch (scope) {
    case 2: return kSelectedVertices;
    case 3: return kSourceSelectedFaceVertices;
    default: return kSourceWalk;
  }
}

}  // namespace

void twMorphRun::Points(twPointFunc& f, int mode) { meshes_.ApplyPointFunc(&f, mode, 0, kind_, nullptr, 1); }

void twMorphRun::CreateTentacles()
{
  theCreateTentaclCPEXFunc create;
  meshes_.ApplyMeshFunc(&create, kSourceWalk, kind_, nullptr, 1);
}

void twMorphRun::RemoveTentacles()
{
  theClearTentaclCPEXFunc clear;
  meshes_.ApplyMeshFunc(&clear, kSourceWalk, kind_, nullptr, 1);
}

// Numbers without a case, such as 6, do nothing. Only operation 0 creates tentacles here, and the
// relaxing and updating functors skip a mesh without them, so it has to come before those
// operations.
void twMorphRun::TentacleOperation(int operation, int scope)
{
  const int target = meshes_.GetSecondaryMeshIndex();
  const int mode = ScopeMode(scope);
  switch (operation) {
    case 0: CreateTentacles(); break;
    case 1: RemoveTentacles(); break;
    case 2: {
      theAttachMeshToTargetFunc attach(target, record_.trustNormal);
      Points(attach, mode);
      // Relaxing seeds its search from existing tentacles, so it follows the attach walk.
      theRelaxhMeshOnTargetFunc relax(target, kRelaxWeight, kSweeps);
      Points(relax, mode);
      break;
    }
    case 3: {
      theRelaxhMeshOnTargetFunc relax(target, kRelaxWeight, kSweeps);
      Points(relax, mode);
      break;
    }
    case 4: {
      theUpdateMeshFromTentacleFunc update(true);
      Points(update, mode);
      break;
    }
    case 5: {
      theAttachMeshToTargetFunc2 snap(target, 0);
      Points(snap, MovingScopeMode(scope));
      RelaxForScope(target, scope);
      break;
    }
    case 7: RelaxForScope(target, scope); break;
    default: break;
  }
}

// The whole source relaxes its tentacles in place; a selection relaxes and
// moves with them.
void twMorphRun::RelaxForScope(int target, int scope)
{
  // Only scope 1 leaves the vertices in place. A scope other than 1, 2 or 3 takes the moving
  // branch as well, and there walks the whole source.
  if (scope == 1) {
    theRelaxhMeshOnTargetFunc relax(target, kRelaxWeight, kSweeps);
    Points(relax, kSourceWalk);
  } else {
    theRelaxhMeshOnTargetFunc2 relax(target, 0, kRelaxWeight);
    Points(relax, MovingScopeMode(scope));
  }
}

// The tentacles are left on the source for the caller to read and, where wanted, remove. A refine
// mode other than 1, 2 or 3 keeps the plain attachment.
void twMorphRun::Correspondence(int target)
{
  CreateTentacles();
  theAttachMeshToTargetFunc attach(target, false);
  Points(attach, kSourceWalk);
  switch (record_.refineMode) {
    case 1: {
      theRefineClosestPointOnTargetFunc refine(target);
      // Settled marks sit on the vertex set and not in the functor, so a later pass skips vertices
      // still marked from an earlier one. Zero passes leave the attachment unrefined.
      for (uint32_t pass = 0; pass < record_.refinePasses; ++pass)
        Points(refine, kSourceWalk);
      break;
    }
    case 2: {
      theRelaxhMeshOnTargetFunc relax(target, kRelaxWeight, kSweeps);
      Points(relax, kSourceWalk);
      break;
    }
    case 3: {
      theRaytraceMeshOnTargetFunc trace(target, kSweeps);
      Points(trace, kSourceWalk);
      break;
    }
    default: break;
  }
}

// True means that both meshes were there and the correspondence was run; an operation without a
// case still returns true.
bool twMorphRun::Transfer(int operation)
{
  const int source = meshes_.GetPrimaryMeshIndex();
  const int target = meshes_.GetSecondaryMeshIndex();
  // Without both meshes nothing is carried over: the per-face transfers
  // would write empty corners over the source's own texture coordinates.
  if (source == -1 || target == -1 || !meshes_.GetMesh(source) || !meshes_.GetMesh(target))
    return false;
  Correspondence(target);
  switch (operation) {
    case 10: {
      theXferMeshColorFunc colours;
      Points(colours, kSourceWalk);
      // Operations 10 and 11 need the ties only while they run. Operations 12, 13 and 15 leave the
      // tentacles on the source.
      RemoveTentacles();
      break;
    }
    case 11: {
      theCreateInputLayeredTextureUVFunc layers(target);
      Points(layers, kSourceWalk);
      if (record_.computeDisplacement) {
        theComputeTentacleDisplacementFunc distances(true);
        Points(distances, kSourceWalk);
      }
      RemoveTentacles();
      break;
    }
    case 12:
    case 13: {
      // The limit is handed over plain and squared, for example 0.5 and 0.25. Operation 12 selects
      // the second corner attribute and 13 the first.
      const float limit = app_.GetFloatFlag(kDistanceLimitFlag);
      theCopyPerFaceTextureFunc corners(limit, limit * limit, operation == 12 ? kSecondCornerUVs : kCornerUVs, 0,
                                        target);
      meshes_.ApplyFaceFunc(&corners, kSourceWalk, 0, kind_, nullptr, 1);
      if (record_.computeDisplacement) {
        theComputeTentacleDisplacementFunc distances(false);
        Points(distances, kSourceWalk);
      }
      break;
    }
    // Carries no colour or texture data: the tentacles themselves, with displacements if asked
    // for, are the result.
    case 15:
      if (record_.computeDisplacement) {
        theComputeTentacleDisplacementFunc distances(true);
        Points(distances, kSourceWalk);
      }
      break;
    default: break;
  }
  return true;
}

bool twMorphRun::TransferLayersToSelection()
{
  const std::list<int>* list = meshes_.GetSelectionList();
  // Each run unselects its target: the walk goes over the selection as it
  // was when the operation started.
  const std::vector<int> selected = list ? std::vector<int>(list->begin(), list->end()) : std::vector<int>();
  // With nothing selected, the current secondary mesh is the only target.
  if (selected.empty())
    return LayerRun();
  const int source = meshes_.GetPrimaryMeshIndex();
  if (source == -1)
    return false;
  bool ran = LayerRun();
  // Starting with the source keeps it from becoming its own target, and the set drops repeats:
  // with source 3, a selection of 3, 5 and 8 gives runs for 5 and 8 after the first one.
  std::set<int> handled = {source};
  for (const int index : selected) {
    if (!handled.insert(index).second)
      continue;
    // LayerRun reads its target from the manager, so the index is set before each run. The last
    // one set stays in place afterwards.
    meshes_.SetSecondaryMeshIndex(index);
    if (LayerRun())
      ran = true;
  }
  return ran;
}

// False is returned only when a mesh is missing. A target without a texture returns true, yet it
// is neither unselected nor hidden, since the run stops before that.
bool twMorphRun::LayerRun()
{
  meshes_.SetTraversalFilter(true, false, false);
  const int source = meshes_.GetPrimaryMeshIndex();
  const int target = meshes_.GetSecondaryMeshIndex();
  twTriMesh* targetMesh = target == -1 ? nullptr : meshes_.GetMesh(target);
  if (source == -1 || !meshes_.GetMesh(source) || !targetMesh) {
    std::printf("Morphing mesh definition incorrect, mesh not defined (%d, %d)\n", source, target);
    std::fflush(stdout);
    return false;
  }
  twAppearance* appearance = targetMesh->GetAppearance();
  const int image = appearance ? appearance->GetTextureId(0) : -1;
  if (image == -1) {
    std::printf("mesh (%d) has no texture map\n", target);
    std::fflush(stdout);
    return true;
  }
  if (tw2DImageMgr* images = database_.Get2DImageMgr()) {
    // Clearing first leaves the target's image as the only selected one when the layer task is
    // requested.
    images->ClearSelection();
    images->SelectObject(image, true);
  }
  Correspondence(target);
  RequestLayerAttribute();
  // The tentacles serve this one request, so they go before the next target builds its own.
  RemoveTentacles();
  theClearConstrainedDistFunc distances;
  meshes_.ApplyMeshFunc(&distances, kSourceWalk, kind_, nullptr, 1);
  meshes_.UnselectObject(target, true);
  targetMesh->SetVisible(false, true);
  return true;
}

// The layer task belongs to no module of this system: without a record
// the request is left out and the run goes on.
void twMorphRun::RequestLayerAttribute()
{
  twTaskMgr* tasks = app_.GetTaskMgr();
  twTaskData* data = tasks ? tasks->CreateTaskData(kLayerAttributeTask) : nullptr;
  if (!data)
    return;
  // This reference keeps the record alive across the run. The Release below pairs with it on
  // either path, including when the record is of another type and the task is not run.
  data->AddRef();
  if (auto* record = dynamic_cast<twTaskDataPVLAttribute*>(data)) {
    record->value = kLayerTransferValue;
    record->switchWord = 1;
    tasks->RunTaskDirect(kLayerAttributeTask, record);
  }
  data->Release();
}
