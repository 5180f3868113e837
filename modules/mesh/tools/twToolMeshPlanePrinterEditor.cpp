/*
 * Keeps four float flags equal to the screen rectangle around the plane's corners. A first fit
 * runs the plane editor task on the shared record at the page size and then puts the user's
 * options back. The placed byte orders the work: the fit runs only while it is clear, and the
 * rectangle is computed only once it is set. After that a resume, a refresh, a further fit or the
 * end of a drag recomputes it. Enter turns off widget parts 1 to 11 and Exit turns them on again.
 */
#include "twToolMeshPlanePrinterEditor.h"

#include "twAnalyticPlane.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twShaderDataPlaneWidget.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"
#include "twVirtualKeys.h"
#include "twWidget.h"

#include <algorithm>
#include <cstdio>

// Named: the sources of the module share unity batches.
namespace mesh_plane_printer_tool {

constexpr int kTaskPlaneEditor = 0xE003;
constexpr int kFlagPlaneId = 0x27000;
// The page's size, and the printable area found.
constexpr int kFlagPageHeight = 0x4B000, kFlagPageWidth = 0x4B001;
constexpr int kFlagAreaMinX = 0x4B002, kFlagAreaMinY = 0x4B003;
constexpr int kFlagAreaMaxX = 0x4B004, kFlagAreaMaxY = 0x4B005;
// The handles of the plane widget other than its body.
constexpr int kFirstHandlePart = 1, kLastHandlePart = 11;
constexpr int kFitFacingViewer = 6;

}  // namespace mesh_plane_printer_tool

twToolMeshPlanePrinterEditor::twToolMeshPlanePrinterEditor(int objectKind, int mode) : twToolMeshPlane(objectKind, mode)
{
  backup_mode_ = 1;
}

bool twToolMeshPlanePrinterEditor::Enter(bool sameGroup)
{
  using namespace mesh_plane_printer_tool;
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  // Set after the base Enter, so that nothing done there overrides it.
  if (planeRecord)
    planeRecord->drawMode = false;
  // Both ends of the range are included; part 0 stays enabled, so the plane can still be dragged
  // by its body.
  if (twWidget* widget = GetWidget())
    for (int part = kFirstHandlePart; part <= kLastHandlePart; ++part)
      widget->DisablePart(part);
  return answer;
}

void twToolMeshPlanePrinterEditor::Exit(bool sameGroup)
{
  using namespace mesh_plane_printer_tool;
  // Undoes what Enter did to parts 1 to 11, so the widget does not leave this tool with its
  // handles off.
  if (twWidget* widget = GetWidget())
    for (int part = kFirstHandlePart; part <= kLastHandlePart; ++part)
      widget->EnablePart(part);
  twToolMeshPlane::Exit(sameGroup);
}

void twToolMeshPlanePrinterEditor::Resume()
{
  twToolMeshPlane::Resume();
  // The rectangle depends on the camera as well as the plane, so values from before the suspension
  // may be stale.
  UpdatePrintableArea();
}

void twToolMeshPlanePrinterEditor::OnMouseWheel(int delta, twVec2f pos)
{
  // Reset on each wheel event before the base handles it, because the record is shared and may
  // hold an axis another tool left.
  if (editorRecord)
    editorRecord->rotationAxis = 0;
  twToolMeshPlane::OnMouseWheel(delta, pos);
}

int twToolMeshPlanePrinterEditor::OnCommand(int command, int action)
{
  // The same reset as for the wheel, made for every command.
  if (editorRecord)
    editorRecord->rotationAxis = 0;
  return twToolMeshPlane::OnCommand(command, action);
}

int twToolMeshPlanePrinterEditor::ButtonDownLeft(twVec2f pos)
{
  // Without Shift the press ends here with 0 and the base tool never sees it.
  if (!IsModifierHeld(twModifierKey::Shift))
    return 0;
  return twToolMeshPlane::ButtonDownLeft(pos);
}

void twToolMeshPlanePrinterEditor::FitWidgetToBox(const twBox3f& box, int)
{
  using namespace mesh_plane_printer_tool;
  twWidget* widget = GetWidget();
  if (!widget || !GetWidgetData())
    return;
  // Once placed, the plane is not fitted again, so a later call keeps the position the user gave
  // it and only updates the rectangle.
  if (!IsPlaced() && editorRecord && !box.IsEmpty()) {
    // The fit faces the viewer at the page's size; the options the other
    // plane tools fit with are the user's and go back afterwards.
    const twTaskDataPlaneWidgetEditor kept = *editorRecord;
    const int keptOp = editorRecord->opCode;
    editorRecord->planeFlag = kFlagPlaneId;
    // The position is written straight into the record, and the box is converted to double
    // precision for the task.
    widget->GetPosition(&editorRecord->position);
    editorRecord->box = twBox3d(box);
    editorRecord->aspect = 1.0f;
    editorRecord->viewWidth = app_->GetFloatFlag(kFlagPageWidth);
    editorRecord->viewHeight = app_->GetFloatFlag(kFlagPageHeight);
    editorRecord->opCode = 0;
    editorRecord->orientation = kFitFacingViewer;
    app_->GetTaskMgr()->RunTask(kTaskPlaneEditor, editorRecord);
    // The options go back whatever the task answered. The plane flag, position and box are not
    // among them and keep this fit's values.
    editorRecord->orientation = kept.orientation;
    editorRecord->viewWidth = kept.viewWidth;
    editorRecord->viewHeight = kept.viewHeight;
    editorRecord->aspect = kept.aspect;
    editorRecord->opCode = keptOp;
    SetPlaneActive(true);
  }
  // Must come before UpdatePrintableArea, which returns at once while the byte is clear.
  SetPlaced(true);
  UpdatePrintableArea();
  FinishFit();
}

void twToolMeshPlanePrinterEditor::OnWidgetDragEnded() { UpdatePrintableArea(); }

void twToolMeshPlanePrinterEditor::Refresh(bool allViews)
{
  UpdatePrintableArea();
  twToolMeshPlane::Refresh(allViews);
}

void twToolMeshPlanePrinterEditor::UpdatePrintableArea()
{
  using namespace mesh_plane_printer_tool;
  if (!IsPlaced())
    return;
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  twPlane3d plane;
  // Without a camera or a plane the four flags keep their last values; ReadPlane creates no plane
  // by being asked.
  if (!camera || !ReadPlane(plane))
    return;
  const twMat4d window = camera->GetWindowTransform();
  twVec2d corner[4];
  for (int i = 0; i < 4; ++i)
    corner[i] = ProjectToScreen(window, plane.GetHandlePoint(i));
  // The rectangle is parallel to the screen axes, so a turned plane gives one larger than its
  // outline: corners (10, 20), (110, 30), (100, 90) and (0, 80) give (0, 20) to (110, 90).
  const float minX = static_cast<float>(std::min({corner[0].x, corner[1].x, corner[2].x, corner[3].x}));
  const float minY = static_cast<float>(std::min({corner[0].y, corner[1].y, corner[2].y, corner[3].y}));
  const float maxX = static_cast<float>(std::max({corner[0].x, corner[1].x, corner[2].x, corner[3].x}));
  const float maxY = static_cast<float>(std::max({corner[0].y, corner[1].y, corner[2].y, corner[3].y}));
  std::printf("Plane corner (%f %f) -> (%f %f)\n", minX, minY, maxX, maxY);
  app_->SetFloatFlag(kFlagAreaMinX, minX, true);
  app_->SetFloatFlag(kFlagAreaMinY, minY, true);
  app_->SetFloatFlag(kFlagAreaMaxX, maxX, true);
  app_->SetFloatFlag(kFlagAreaMaxY, maxY, true);
}
