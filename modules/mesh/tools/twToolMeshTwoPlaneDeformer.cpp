// twToolMeshTwoPlaneDeformer: the two planes of the multi-plane widget, the
// H key's reference pair and the stretch that follows a finished edit.

#include "twToolMeshTwoPlaneDeformer.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twMeshToolRenderLists.h"
#include "twMultiPlaneWidgetData.h"
#include "twMultiWidget.h"
#include "twPlaneWidgetData.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataMultiPlaneWidget.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskMgr.h"
#include "twVirtualKeys.h"
#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace mesh_two_plane_tool {

constexpr int kMultiPlaneWidget = 8;
// Long flag: the plane being edited, whichever member edits it.
constexpr int kFlagPlaneId = 0x27000;
// Long flag: the plane display style; 7 shows the two planes, 1 is the
// plain style the tool leaves.
constexpr int kFlagPlaneStyle = 0x20082;
constexpr int kTwoPlaneStyle = 7;
constexpr int kPlainPlaneStyle = 1;
constexpr int kTaskPlaneSculpt = 0x200E;
constexpr int kStretch = 0;
// twShaderDataClearColor: colour only, the depth of the frame kept.
constexpr int kClearColourOnly = 1;
constexpr int kPlainStyle = 0;

twPlaneWidgetData* PlaneDataOf(twWidget* widget)
{
  return widget ? dynamic_cast<twPlaneWidgetData*>(widget->GetWidgetData()) : nullptr;
}

}  // namespace mesh_two_plane_tool

twToolMeshTwoPlaneDeformer::twToolMeshTwoPlaneDeformer(int objectKind, int mode) : twToolMeshPlane(objectKind, mode) {}

twToolMeshTwoPlaneDeformer::~twToolMeshTwoPlaneDeformer() = default;

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshTwoPlaneDeformer::Enter(bool sameGroup)
{
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  app_->SetLongFlag(mesh_two_plane_tool::kFlagPlaneStyle, mesh_two_plane_tool::kTwoPlaneStyle, true);
  stretchArmed = false;
  if (twMultiWidget* multi = GetMultiWidget())
    multi->SetCurrent(0);
  if (twWidgetData* data = GetWidgetData())
    data->shown = false;
  if (twWidget* widget = GetWidget())
    widget->EndDrag();
  return answer;
}

void twToolMeshTwoPlaneDeformer::Exit(bool sameGroup)
{
  app_->SetLongFlag(mesh_two_plane_tool::kFlagPlaneStyle, mesh_two_plane_tool::kPlainPlaneStyle, true);
  twToolMeshPlane::Exit(sameGroup);
}

void twToolMeshTwoPlaneDeformer::OnKey(int key, int action)
{
  switch (key) {
  case '1':
  case '2':
    if (action == twKeyAction::Down)
      if (twMultiWidget* multi = GetMultiWidget()) {
        multi->SetCurrent(key == '1' ? 0 : 1);
        Redraw(twRedrawView::kAllNow);
      }
    return;
  case 'H':
  case 'h':
    if (action == twKeyAction::Down) {
      stretchArmed = !stretchArmed;
      twPlane3f plane;
      if (stretchArmed && ReadCurrentPlane(plane))
        referencePlanes[0] = referencePlanes[1] = plane;
    }
    return;
  default:
    twToolMeshPlane::OnKey(key, action);
  }
}

twWidgetData* twToolMeshTwoPlaneDeformer::GetWidgetData()
{
  twMultiWidget* multi = GetMultiWidget();
  twWidget* current = multi ? multi->GetCurrentWidget() : nullptr;
  return mesh_two_plane_tool::PlaneDataOf(current);
}

// --- The widget ---------------------------------------------------------------------------------

void twToolMeshTwoPlaneDeformer::BeforeBuildMainList()
{
  // The plane tool's record is made as well, so that its steps find it;
  // the list carries the multi-plane record in its place.
  twToolMeshPlane::BeforeBuildMainList();
  widget_id_ = mesh_two_plane_tool::kMultiPlaneWidget;
  if (!multiRecord_)
    multiRecord_ = std::make_unique<twShaderDataMultiPlaneWidget>();
  multiRecord_->enabled = true;
  for (bool& shown : multiRecord_->inView)
    shown = true;
  multiRecord_->skipInLightMode = true;
  multiRecord_->count = 0;
  multiRecord_->members.clear();
  extraMainRecord = multiRecord_.get();
}

void twToolMeshTwoPlaneDeformer::AfterBuildLists()
{
  twToolMeshPlane::AfterBuildLists();
  twMultiWidget* multi = GetMultiWidget();
  const auto* data = multi ? dynamic_cast<const twMultiPlaneWidgetData*>(multi->GetWidgetData()) : nullptr;
  if (!multiRecord_ || !data)
    return;
  const int count = data->count > 0 ? data->count : 0;
  memberRecords_.clear();
  multiRecord_->members.assign(static_cast<size_t>(count), {});
  multiRecord_->count = count;
  multiRecord_->enabled = true;
  for (int i = 0; i < count; ++i) {
    auto record = std::make_unique<twShaderDataPlaneWidget>();
    record->enabled = true;
    twWidget* member = multi->GetWidgetAt(i);
    if (member && member->GetWidgetData())
      member->GetWidgetData()->shown = true;
    multiRecord_->members[static_cast<size_t>(i)] = {record.get(), member};
    memberRecords_.push_back(std::move(record));
  }
}

void twToolMeshTwoPlaneDeformer::FitWidgetToBox(const twBox3f& box, int refit)
{
  twToolMeshPlane::FitWidgetToBox(box, refit);
  if (twMultiWidget* multi = GetMultiWidget())
    multi->SetCurrent(0);
  // Both planes start on the fitted plane.
  CopyFirstMemberToSecond();
}

// The analytic plane stays on: the two planes are what the tool shows.
void twToolMeshTwoPlaneDeformer::HideWidgetObjects()
{
  if (lists.meshIndex)
    lists.meshIndex->enabled = true;
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = mesh_two_plane_tool::kPlainStyle;
  if (lists.clearBackground)
    lists.clearBackground->clearMode = mesh_two_plane_tool::kClearColourOnly;
}

void twToolMeshTwoPlaneDeformer::OnWidgetDragStart()
{
  twPlane3f plane;
  if (!stretchArmed && ReadCurrentPlane(plane))
    referencePlanes[0] = referencePlanes[1] = plane;
}

bool twToolMeshTwoPlaneDeformer::FinishWidgetEdit(float x, float y)
{
  twPlane3f current;
  const bool hasPlane = ReadCurrentPlane(current);
  if (stretchArmed) {
    // No plane, no pair to stretch to: nothing is requested.
    if (hasPlane) {
      RequestStretch(current);
      referencePlanes[0] = referencePlanes[1] = current;
    }
    return false;
  }
  twMultiWidget* multi = GetMultiWidget();
  twWidget* first = multi ? multi->GetWidgetAt(0) : nullptr;
  if (first && first->IsHighlighted()) {
    CopyFirstMemberToSecond();
    if (twWidget* second = multi->GetWidgetAt(1))
      second->EndDrag();
    if (hasPlane) {
      twPlane3d moved(current);
      moved.Translate(twVec3d(referencePlanes[1].origin - referencePlanes[0].origin));
      StorePlane(moved);
    }
  }
  return twToolMeshPlane::FinishWidgetEdit(x, y);
}

bool twToolMeshTwoPlaneDeformer::PassesSculptAsBuilt(const twTaskData* request)
{
  return request && request == ownStretch_;
}

// --- Helpers ------------------------------------------------------------------------------------

bool twToolMeshTwoPlaneDeformer::ReadCurrentPlane(twPlane3f& out)
{
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  const int id = app_->GetLongFlag(mesh_two_plane_tool::kFlagPlaneId);
  if (!analytics || !analytics->IsPlane(id))
    return false;
  analytics->GetPlane(id)->GetPlane3f(out);
  return true;
}

void twToolMeshTwoPlaneDeformer::CopyFirstMemberToSecond()
{
  twMultiWidget* multi = GetMultiWidget();
  if (!multi)
    return;
  twPlaneWidgetData* first = mesh_two_plane_tool::PlaneDataOf(multi->GetWidgetAt(0));
  twPlaneWidgetData* second = mesh_two_plane_tool::PlaneDataOf(multi->GetWidgetAt(1));
  if (first && second && first != second)
    *second = *first;
}

// The request goes through the tool's own filter, as a host's would, and
// is the one plane-sculpt request that passes it as built.
void twToolMeshTwoPlaneDeformer::RequestStretch(const twPlane3f& current)
{
  twTaskData* made = app_->GetTaskMgr()->CreateTaskData(mesh_two_plane_tool::kTaskPlaneSculpt);
  if (!made)
    return;
  made->AddRef();
  auto* record = dynamic_cast<twTaskDataPlaneSculptMesh*>(made);
  // A record without room for both pairs cannot carry the stretch.
  if (record && record->planeCount >= 2 && record->sourcePlanes && record->targetPlanes) {
    record->sourcePlanes[0] = referencePlanes[0];
    record->sourcePlanes[1] = referencePlanes[1];
    record->targetPlanes[0] = current;
    record->targetPlanes[1] = current;
    record->opCode = mesh_two_plane_tool::kStretch;
    ownStretch_ = record;
    OnTaskRequest(mesh_two_plane_tool::kTaskPlaneSculpt, record, false);
    ownStretch_ = nullptr;
  }
  made->Release();
}
