/*
 * Turns a left drag into a stretch of a mesh: the press anchors a line, the drag makes it follow
 * the pointer, and the release converts its horizontal run into an axial scale and runs the
 * deforming task at once. The line and the task record are members that live on between events, so
 * the press has to reset the line before a drag or release reads it.
 */
#include "twToolMeshNonLinearXform.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twMeshToolCodes.h"
#include "twNewTaskRecord.h"
#include "twQuat4.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"

#include <numbers>

// Named: the sources of the module share unity batches.
namespace non_linear_xform_tool {

constexpr int kLeft = 0, kMiddle = 1;
constexpr int kDown = 0, kUp = 1;

// The stretch per pixel dragged, and what the release fills in.
constexpr double kStretchPerPixel = 0.05;
constexpr float kCrossScale = 1.2f;
constexpr int kOperation = 1;
constexpr int kUniformCrossScale = 2;
constexpr int kSmoothProfile = 1;

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;

twMat4f QuarterTurnAbout(const twVec3f& axis)
{
  // The angle is in radians and the axes passed in have unit length.
  twQuat4f q;
  q.SetAxisAngle(axis, kQuarterTurn);
  return QuaternionToMatrix(q);
}

}  // namespace non_linear_xform_tool

twToolMeshNonLinearXform::twToolMeshNonLinearXform(int objectKind) : twToolAdaptor(objectKind)
{
  xformOverlay.kind = twMeshToolCode::kFigureLine;
}

bool twToolMeshNonLinearXform::Enter(bool sameGroup)
{
  twToolAdaptor::Enter(sameGroup);
  return false;
}

int twToolMeshNonLinearXform::OnMouseButton(int button, int action, twVec2f pos)
{
  using namespace non_linear_xform_tool;
  xformOverlay.lineWidth = 1.0;
  if (button == kLeft && action == kDown)
    Anchor(pos);
  else if (button == kMiddle && action == kDown)
    StepFrame();
  else if (button == kLeft && action == kUp)
    Release();
  return 0;
}

void twToolMeshNonLinearXform::Anchor(twVec2f pos)
{
  // A line whose release never came (the pointer left the view) would
  // stay on the picture.
  xformLine_.Erase(app_->GetDisplayMgr());
  const twVec2d p(pos.x, pos.y);
  // With all three points equal, a release without any drag finds no horizontal run and gives a
  // stretch of exactly 1.
  xformOverlay.a = xformOverlay.b = xformOverlay.c = p;
}

void twToolMeshNonLinearXform::StepFrame()
{
  using namespace non_linear_xform_tool;
  switch (frameIndex) {
  case 0: xformData.frame = twMat4f(); break;
  case 1: xformData.frame = QuarterTurnAbout({0.0f, 0.0f, 1.0f}); break;
  default: xformData.frame = QuarterTurnAbout({0.0f, -1.0f, 0.0f}); break;
  }
  frameIndex = (frameIndex + 1) % 3;
}

void twToolMeshNonLinearXform::Release()
{
  using namespace non_linear_xform_tool;
  // The line ends where it was last drawn, and goes.
  xformOverlay.c = xformOverlay.b;
  xformLine_.Erase(app_->GetDisplayMgr());
  // Only the horizontal part counts. Ending 40 pixels to the right gives 40 * 0.05 + 1 = 3, while
  // 30 pixels to the left gives -0.5, which is refused below.
  const float stretch = static_cast<float>((xformOverlay.c.x - xformOverlay.a.x) * kStretchPerPixel + 1.0);
  // Folded through itself, the zone would turn its faces inside out, and
  // no backup is kept to undo it.
  if (stretch < 0.0f)
    return;
  xformData.axialScale = stretch;
  xformData.crossScale1 = kCrossScale;
  xformData.crossScale2 = kCrossScale;
  xformData.pivot = twVec3f(0.0f, 0.0f, 0.0f);
  xformData.frame = twMat4f();
  xformData.mode = kUniformCrossScale;
  xformData.profile = kSmoothProfile;
  xformData.opCode = kOperation;
  app_->GetTaskMgr()->RunTask(twTaskDataMeshNonLinearXform::kTaskId, &xformData);
  // The record is kept for the next drag, so the axial scale goes back to neutral once the task
  // has run.
  xformData.axialScale = 1.0f;
  Redraw(twRedrawView::kAllQueued);
}

int twToolMeshNonLinearXform::OnMouseDrag(twVec2f pos)
{
  // A state of 0 is kDown, so any other value means the left button is up and there is no line to
  // move.
  if (app_->GetToolMgr()->GetMouseButtonState(non_linear_xform_tool::kLeft) != 0)
    return 0;
  const twVec2d p(pos.x, pos.y);
  // An event at the same position is dropped, which saves erasing and redrawing an identical line.
  if (p == xformOverlay.c)
    return 0;
  xformOverlay.c = p;
  xformLine_.Move(app_->GetDisplayMgr());
  return 0;
}

int twToolMeshNonLinearXform::OnMouseMotion(twVec2f pos)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  auto* record = twNewTaskRecord<twTaskDataTriangleInfo>(tasks, twTaskDataTriangleInfo::kTaskId);
  if (!record)
    return 0;
  record->x = pos.x;
  record->y = pos.y;
  tasks->RunTask(twTaskDataTriangleInfo::kTaskId, record);
  record->Release();
  return 0;
}

int twToolMeshNonLinearXform::OnCommand(int command, int action)
{
  // Delete only repaints the views at once, and only on key down; no part of a mesh is removed
  // here.
  if (command == twToolCommand::Delete && action == twKeyAction::Down)
    Redraw(twRedrawView::kAllNow);
  return 0;
}
