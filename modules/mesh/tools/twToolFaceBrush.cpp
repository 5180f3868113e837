// twToolFaceBrush: the face brush on the selection base's brush modes, its
// screen-box and plane-widget records and the active view it draws in.

#include "twToolFaceBrush.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataScreenBoxWidget.h"
#include "twTaskDataMeshSelection.h"
#include "twWidget.h"

#include <algorithm>
#include <iterator>

namespace face_brush {

// Operations of the selection task: Ctrl removes, plain (and the band)
// adds.
constexpr int kOpRemoveFaces = 4;
constexpr int kOpAddFaces = 6;

// Interaction modes of the selection base: screen circle, surface sphere.
constexpr int kModeCircle = 2;
constexpr int kModeSphere = 3;

// twShaderDataBasicXOR::kind: a screen circle, a disc on a surface point.
constexpr int32_t kFigureCircle = 1;
constexpr int32_t kFigureSurfaceDisc = 16;

constexpr int kPlaneWidget = 5;

}  // namespace face_brush

twToolFaceBrush::twToolFaceBrush(int objectKind, int brushKind)
    : twToolFaceManipulator(objectKind, false), brushKind(brushKind)
{
  using namespace face_brush;
  const bool sphere = brushKind == kSphereBrush;
  mode = sphere ? kModeSphere : kModeCircle;
  overlay.kind = sphere ? kFigureSurfaceDisc : kFigureCircle;
  overlay.lineWidth = 1.0;
  selectOp1 = kOpRemoveFaces;
  selectOp2 = kOpAddFaces;
  selectOp3 = kOpAddFaces;
}

twToolFaceBrush::~twToolFaceBrush() = default;

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolFaceBrush::Enter(bool sameGroup)
{
  const bool answer = twToolFaceManipulator::Enter(sameGroup);
  BuildFalloffTable();
  if (selectionData) {
    selectionData->weightProfile = falloffTable;
    selectionData->brushMode = 0;
  }
  overlayShape.Forget();
  UpdateFalloffProfile();
  if (screenBoxRecord)
    screenBoxRecord->enabled = false;
  ActivateBrushView();
  return answer;
}

// The widget is left as it is: switched on, it is still on when the brush
// comes back.  Only a drag of it still under way ends, as at its release.
void twToolFaceBrush::Exit(bool sameGroup)
{
  EndOpenWidgetDrag();
  EraseOverlay();
  twToolMeshFaceSelectionBase::Exit(sameGroup);
}

void twToolFaceBrush::Suspend()
{
  EndOpenWidgetDrag();
  EndOpenStroke();
  EraseOverlay();
  twToolFaceManipulator::Suspend();
}

// Whatever the brush outline was drawn on has been redrawn meanwhile.
void twToolFaceBrush::Resume()
{
  ResetOverlayState();
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.mainList);
  ShowScreenBoxInActiveView();
  const int active = app_->GetDisplayMgr()->GetActiveView();
  if (active >= 0)
    Redraw(active);
}

void twToolFaceBrush::ActivateBrushView()
{
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.mainList);
  ShowScreenBoxInActiveView();
  Redraw(twRedrawView::kAllQueued);
}

// Without an active view no view shows the box.
void twToolFaceBrush::ShowScreenBoxInActiveView()
{
  if (!screenBoxRecord)
    return;
  std::fill(std::begin(screenBoxRecord->inView), std::end(screenBoxRecord->inView), false);
  const int active = app_->GetDisplayMgr()->GetActiveView();
  if (active >= 0 && active < static_cast<int>(std::size(screenBoxRecord->inView)))
    screenBoxRecord->inView[active] = true;
}

// --- Mouse --------------------------------------------------------------------------------------

void twToolFaceBrush::OnMoveInMode(float x, float y)
{
  using namespace face_brush;
  if ((mode == kModeCircle || mode == kModeSphere) && WidgetOn()) {
    int part = 12;
    GetWidget()->Pick(x, y, &part);
    return;
  }
  twToolFaceManipulator::OnMoveInMode(x, y);
}

void twToolFaceBrush::GetWidgetTransform(float out[16])
{
  for (int i = 0; i < 16; ++i)
    out[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// --- Render records -----------------------------------------------------------------------------

void twToolFaceBrush::CreateScreenBoxRecord()
{
  if (!screenBoxRecord)
    screenBoxRecord = std::make_unique<twShaderDataScreenBoxWidget>();
}

void twToolFaceBrush::BeforeBuildMainList()
{
  CreateScreenBoxRecord();
  widget_id_ = face_brush::kPlaneWidget;
  if (!planeWidgetRecord) {
    planeWidgetRecord = std::make_unique<twShaderDataPlaneWidget>();
    std::fill(std::begin(planeWidgetRecord->inView), std::end(planeWidgetRecord->inView), true);
    // Drawn once F5 switches the widget on.
    planeWidgetRecord->enabled = false;
  }
  extraMainRecord = planeWidgetRecord.get();
}

void twToolFaceBrush::AddSelectionListRecords(twPassList* list)
{
  CreateScreenBoxRecord();
  list->push_back(screenBoxRecord.get());
}
