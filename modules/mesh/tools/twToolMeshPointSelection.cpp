#include "twToolMeshPointSelection.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twMeshToolCodes.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twShader.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVirtualKeys.h"

namespace {

constexpr int kTaskTrianglePick = 0x2000;

constexpr int kDeselectVertices = 10;
constexpr int kReplaceVertices = 11;
constexpr int kAddVertices = 12;
constexpr int kClearVertices = 24;
using twMeshToolCode::kShapeRectangle;

constexpr int kSelectionUpdateShader = 0x20005;

// The band's pass word at a press: show it.
using twMeshToolCode::kShow;

// The built-in list that draws the meshes with their pick-index layer.
constexpr int kPickIndexList = 0x10000009;

constexpr int kFlagMarkers = 0x10143;
using twMeshToolCode::kFlagMeshesShown;
using twMeshToolCode::kFlagSwitch12A;
using twMeshToolCode::kFlagSwitch12B;

constexpr int kCrossWithDiamond = 1;

}  // namespace

twToolMeshPointSelection::twToolMeshPointSelection(int objectKind, int) : twToolAdaptor(objectKind)
{
  widget_id_ = -1;
  backup_mode_ = -1;
  // The hover pick keeps its record's own kind (plain meshes): the pick
  // image of the list this tool shows holds only that layer, so a pick of
  // another kind would never find a face.
  crossMark.shape = kCrossWithDiamond;
  crossMark.lineWidth = 2.0f;
  crossMark.halfSize = 10.0f;
}

// The selection record goes with selectionRecord_: modules stay loaded until
// the process ends, so its own code is still there to free it.
twToolMeshPointSelection::~twToolMeshPointSelection() = default;

bool twToolMeshPointSelection::Enter(bool sameGroup)
{
  const bool entered = twToolAdaptor::Enter(sameGroup);
  if (!selectionData)
    selectionData = twHoldTaskRecord<twTaskDataMeshSelection>(app_->GetTaskMgr(), twTaskDataMeshSelection::kTaskId,
                                                              selectionRecord_);
  app_->SetBooleanFlag(kFlagMarkers, false, true);
  app_->SetBooleanFlag(kFlagMeshesShown, true, true);
  app_->SetBooleanFlag(kFlagSwitch12A, false, true);
  app_->SetBooleanFlag(kFlagSwitch12B, false, true);
  crossShape.Forget();
  bandShape.Forget();
  if (!SetRedrawMode(kPickIndexList))
    Redraw(twRedrawView::kAllQueued);
  return entered;
}

// The pending refreshes are not run: nothing this tool does asks for them.
void twToolMeshPointSelection::Exit(bool)
{
  if (!selectionData)
    return;
  selectionData->targetKind = object_kind_;
  selectionData->opCode = kClearVertices;
  app_->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
}

// The tool on top draws its own frames: whatever was shown is gone.
void twToolMeshPointSelection::Suspend()
{
  crossShape.Forget();
  bandShape.Forget();
}

void twToolMeshPointSelection::Resume()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (!SetRedrawMode(kPickIndexList))
    Redraw(display->GetActiveView());
}

void twToolMeshPointSelection::EraseCross() { crossShape.Erase(app_->GetDisplayMgr()); }

int twToolMeshPointSelection::OnMouseMotion(twVec2f pos)
{
  EraseCross();
  twDisplayMgr* display = app_->GetDisplayMgr();
  twCamera* camera = display->GetActiveCamera();
  pickData.x = pos.x;
  pickData.y = pos.y;
  if (!app_->GetTaskMgr()->RunTask(kTaskTrianglePick, &pickData) || !pickData.faceHit || !camera)
    return 0;
  twSurfaceMgr* surfaces = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(pickData.meshIndex) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!faces || !vertices || !faces->IsElementUsed(pickData.face))
    return 0;
  const int* corners = faces->GetFaceVertices(pickData.face);
  // The corner of the largest weight; equal weights go to the lower corner.
  const double weights[3] = {pickData.u, pickData.v, pickData.w};
  int corner = 0;
  for (int i = 1; i < 3; ++i)
    if (weights[i] > weights[corner])
      corner = i;
  const int vertex = corners[corner];
  const twVec3f* p = vertices->IsElementUsed(vertex) ? vertices->GetPoint(vertex) : nullptr;
  if (!p)
    return 0;
  const twVec2d screen = ProjectToScreen(camera->GetWindowTransform(), twVec3d{p->x, p->y, p->z});
  crossMark.newX = static_cast<float>(screen.x);
  crossMark.newY = static_cast<float>(screen.y);
  crossShape.Draw(display);
  return 1;
}

int twToolMeshPointSelection::ButtonDownLeftPlain(twVec2f pos)
{
  EraseCross();
  // A band whose release never came (it ended outside the view) goes first.
  bandShape.Erase(app_->GetDisplayMgr());
  band.state = kShow;
  band.lineWidth = 1.0;
  band.kind = 0;
  bandActive = true;
  band.a = band.b = band.c = twVec2d(pos);
  if (selectionData) {
    selectionData->x0 = pos.x;
    selectionData->y0 = pos.y;
  }
  return 1;
}

int twToolMeshPointSelection::StartNoBand(twVec2f)
{
  EraseCross();
  bandShape.Erase(app_->GetDisplayMgr());
  band.state = kShow;
  band.lineWidth = 1.0;
  bandActive = false;
  return 1;
}

int twToolMeshPointSelection::ButtonDownLeftShift(twVec2f pos) { return StartNoBand(pos); }

int twToolMeshPointSelection::ButtonDownLeftCtrl(twVec2f pos) { return StartNoBand(pos); }

// Only a started rectangle draws: a band dragged after a Shift or Ctrl
// press would start at the anchor of an earlier gesture and, as no release
// selects with it, would stay on the screen.
int twToolMeshPointSelection::DragLeft(twVec2f pos)
{
  const twVec2d p(pos);
  if (!bandActive || p == band.c)
    return 0;
  band.c = p;
  bandShape.Move(app_->GetDisplayMgr());
  return 1;
}

int twToolMeshPointSelection::ButtonUpLeft(twVec2f pos)
{
  if (!bandActive)
    return 0;
  // The band comes off the screen before the selection paints its points.
  band.c = band.b;
  bandShape.Erase(app_->GetDisplayMgr());
  if (!selectionData)
    return 0;
  selectionData->x1 = pos.x;
  selectionData->y1 = pos.y;
  twToolMgr* tools = app_->GetToolMgr();
  if (tools->GetModifierKeyState(twModifierKey::Shift) == twModifierKey::Held)
    selectionData->opCode = kAddVertices;
  else if (tools->GetModifierKeyState(twModifierKey::Ctrl) == twModifierKey::Held)
    selectionData->opCode = kDeselectVertices;
  else
    selectionData->opCode = kReplaceVertices;
  selectionData->shape = kShapeRectangle;
  selectionData->targetKind = object_kind_;
  app_->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  if (twShader* update = app_->GetDisplayMgr()->GetShader(kSelectionUpdateShader))
    update->Draw(nullptr, 0);
  return 1;
}
