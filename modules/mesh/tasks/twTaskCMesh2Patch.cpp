#include "twTaskCMesh2Patch.h"

#include "theClearTempFieldFunc.h"
#include "theCreateMissingPointAttributeFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMesh2Patch.h"
#include "twTaskDataCopy.h"
#include "twTaskDataCurveOnMesh.h"
#include "twTaskDataFitNURBSCurveToPolyLine.h"
#include "twTaskDataGridEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <cstdint>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataCMesh2Patch g_cmesh2PatchDefaults;

using twTypeCode::kConstrainedMeshes;
constexpr int kCurveOnMeshTask = twTaskDataCurveOnMesh::kTaskId;
constexpr int kFitCurveTask = twTaskDataFitNURBSCurveToPolyLine::kTaskId;
constexpr int kGridEditorTask = twTaskDataGridEditor::kTaskId;

constexpr int kConvert = 0;

// Walk modes.
using twElementWalk::kVerticesOfSelectedMeshes;
using twMeshWalk::kSelectedMeshes;
constexpr int kEdgesOfSelectedMeshes = 5;

constexpr int kNodeAttribute = 12;

// Curve-on-mesh operations: start a curve at a node, end it at one.
constexpr int kStartCurve = 5;
constexpr int kEndCurve = 10;

constexpr int kFitOperation = 0;
constexpr int kFitParameter = 1;
constexpr int kGridCommand = 4097;

// The texture layers that show the meshes' own attributes and the section
// curves.
constexpr int kFirstTextureLayer = 1;
constexpr int kSectionTextureLayer = 4;

constexpr int kSurfacePoints = 32;

bool OnSurface(const ConstrainedPoint* point)
{
  return point && point->kind >= 1 && point->kind <= 3;
}

// A mesh of the constrained kind may still lack the surface points (or the
// node ids, when they could not be made): its vertices stand nowhere.
bool KeepsNodes(twPointSet* vertices)
{
  return vertices && vertices->HasAttribute(kSurfacePoints) && vertices->HasAttribute(kNodeAttribute);
}

twCurveMgr* CurveManager(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetCurveMgr() : nullptr;
}

}  // namespace

void twTaskCMesh2Patch::theCreateCNNFromVeretxFunc::Begin() { curves_ = CurveManager(app); }

bool twTaskCMesh2Patch::theCreateCNNFromVeretxFunc::Apply(int vertex)
{
  if (!curves_ || !KeepsNodes(vertexSet))
    return true;
  const ConstrainedPoint* point = vertexSet->GetAttr32Value(vertex);
  if (OnSurface(point))
    vertexSet->SetAttr12Value(vertex, static_cast<uint32_t>(curves_->CreateNode(*point)));
  return true;
}

void twTaskCMesh2Patch::theCreateCurveFunc::Begin() { nodesMade_ = CurveManager(app) != nullptr; }

// Attribute 12 reads 0 both for node 0 and for a vertex that got no node:
// only the vertex's surface point tells them apart.
bool twTaskCMesh2Patch::theCreateCurveFunc::HasNode(int vertex) const
{
  return nodesMade_ && KeepsNodes(vertexSet) && OnSurface(vertexSet->GetAttr32Value(vertex));
}

void twTaskCMesh2Patch::theCreateCurveFunc::Apply(int first, int second, float /*value*/)
{
  if (!tasks_ || !record_ || !mesh || !vertexSet)
    return;
  if (mesh->IsQuadDiagonal(first, second))
    return;
  // A curve needs a node at both ends; one that ran to node 0 for a free
  // vertex would tie the network to an unrelated vertex.
  if (!HasNode(first) || !HasNode(second))
    return;
  record_->node = static_cast<int32_t>(vertexSet->GetAttr12Value(first));
  record_->opCode = kStartCurve;
  tasks_->RunTaskDirect(kCurveOnMeshTask, record_);
  edges_.insert_or_assign(std::make_pair(first, second), record_->result);
  record_->node = static_cast<int32_t>(vertexSet->GetAttr12Value(second));
  record_->opCode = kEndCurve;
  tasks_->RunTaskDirect(kCurveOnMeshTask, record_);
}

twTaskData* twTaskCMesh2Patch::CreateTaskData()
{
  auto* record = new twTaskDataCMesh2Patch;
  CopyTaskData(&g_cmesh2PatchDefaults, record);
  return record;
}

twTaskData* twTaskCMesh2Patch::GetDefaultTaskData() { return &g_cmesh2PatchDefaults; }

void twTaskCMesh2Patch::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCMesh2Patch>(source, destination);
}

bool twTaskCMesh2Patch::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCMesh2Patch*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app);
  twTaskMgr* tasks = app->GetTaskMgr();
  if (!meshes || !tasks)
    return false;
  meshes->SetTraversalFilter(true, false, false);

  {
    // The three requests are made up front: without any one of them the
    // network would stay half built, so nothing is started.
    twHeldTaskData curveRequest(tasks, kCurveOnMeshTask);
    twHeldTaskData fitRequest(tasks, kFitCurveTask);
    twHeldTaskData gridRequest(tasks, kGridEditorTask);
    auto* curveRecord = curveRequest.As<twTaskDataCurveOnMesh>();
    auto* fitRecord = fitRequest.As<twTaskDataFitNURBSCurveToPolyLine>();
    auto* gridRecord = gridRequest.As<twTaskDataGridEditor>();
    if (!curveRecord || !fitRecord || !gridRecord)
      return false;

    if (record->opCode == kConvert) {
      theCreateMissingPointAttributeFunc createNodeIds(kNodeAttribute, 0);
      meshes->ApplyMeshFunc(&createNodeIds, kSelectedMeshes, kConstrainedMeshes, nullptr, 1);
      theCreateCNNFromVeretxFunc createNodes;
      meshes->ApplyPointFunc(&createNodes, kVerticesOfSelectedMeshes, 0, kConstrainedMeshes, nullptr, 1);
      EdgeMap edges;
      theCreateCurveFunc createCurves(tasks, curveRecord, edges);
      meshes->ApplyEdgeFunc(&createCurves, kEdgesOfSelectedMeshes, 0, kConstrainedMeshes, nullptr, 1);
      theClearTempFieldFunc clear;
      meshes->ApplyMeshFunc(&clear, kSelectedMeshes, kConstrainedMeshes, nullptr, 1);

      // What the fit and the grid editor make of it is theirs to answer.
      fitRecord->opCode = kFitOperation;
      fitRecord->numCV = kFitParameter;
      tasks->RunTaskDirect(kFitCurveTask, fitRecord);
      gridRecord->gridCommand = kGridCommand;
      tasks->RunTaskDirect(kGridEditorTask, gridRecord);
    }
  }

  twDataBaseMgr* database = app->GetDataBaseMgr();
  if (tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr) {
    images->InvalidateMeshTextures(kFirstTextureLayer);
    images->InvalidateMeshTextures(kSectionTextureLayer);
  }
  meshes->SetProgressRange(false, 0, 0);
  app->EndProgress();
  return true;
}
