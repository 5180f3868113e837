// twToolCameraBase: the button handling shared by the single-purpose
// navigation tools, the camera-task and redraw steps of every navigation
// tool, and the rubber band of the zoom gestures.

#include "twToolCameraBase.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twShader.h"
#include "twTaskCameraOp.h"
#include "twTaskDataCameraOp.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twViewFlags.h"

namespace {

using twMouseAction::kPress;
using twMouseAction::kRelease;

constexpr int kXorShader = 12;

// States of the rubber-band record: what the XOR shader's next draw does.
constexpr int kBandErase = 0;
constexpr int kBandShow = 1;
// What the shader leaves in a band it has drawn.
constexpr int kBandMoved = 2;

// Squared pixels a zoom rectangle's diagonal must exceed.
constexpr double kMinDiagonalSquared = 100.0;

// The fixed start of a wheel notch's motion, in pixels.
constexpr float kNotchStart = 10.0f;

}  // namespace

twToolCameraBase::twToolCameraBase() : twToolAdaptor(kAllObjectKinds, Variant::Basic)
{
  rubber_band_.state = kBandShow;
  rubber_band_.kind = 0;
}

int twToolCameraBase::OnMouseButton(int button, int action, twVec2f pos)
{
  return HandleButton(button, action, pos);
}

int twToolCameraBase::OnMouseDrag(twVec2f pos) { return HasViewArea() ? HandleDrag(pos) : 0; }

void twToolCameraBase::OnMouseWheel(int delta, twVec2f pos)
{
  if (HasViewArea())
    HandleWheel(delta, pos);
}

int twToolCameraBase::HandleButton(int, int action, twVec2f pos)
{
  if (twCamera* camera = ActiveCamera())
    camera->SetMatricesReady(false);
  if (action == kPress) {
    last_ = pos;
    RunCameraOps({twCameraOp::kClearRotation});
  } else if (action == kRelease) {
    SetCursorKind(twCursorKind::Idle);
    RunCameraOps({twCameraOp::kFoldRotation});
    if (app_->GetBooleanFlag(twViewFlag::kRedrawAfterRotation))
      RedrawActiveView(kRedrawReleased);
  }
  return 1;
}

int twToolCameraBase::HandleDrag(twVec2f pos) { return twToolAdaptor::OnMouseDrag(pos); }

void twToolCameraBase::RedrawActiveView(int redrawMode)
{
  InvalidateViewTextures();
  SetRedrawMode(redrawMode);
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(display->GetActiveView());
}

bool twToolCameraBase::IsButtonHeld(int button) { return app_->GetToolMgr()->GetMouseButtonState(button) == 0; }

int twToolCameraBase::CursorKind() { return app_->GetLongFlag(twViewFlag::kCursorKind); }

void twToolCameraBase::SetCursorKind(int kind) { app_->SetLongFlag(twViewFlag::kCursorKind, kind, true); }

twCamera* twToolCameraBase::ActiveCamera() { return app_->GetDisplayMgr()->GetActiveCamera(); }

twTaskDataCameraOp* twToolCameraBase::DefaultRecord()
{
  return dynamic_cast<twTaskDataCameraOp*>(app_->GetTaskMgr()->GetDefaultTaskData(twTaskCameraOp::kTaskId));
}

void twToolCameraBase::RunCameraOps(std::initializer_list<int> operations, Record record)
{
  Run(operations, record, nullptr);
}

void twToolCameraBase::RunCameraOps(std::initializer_list<int> operations, twVec2f start, twVec2f end, Record record)
{
  const twVec2f points[2] = {start, end};
  Run(operations, record, points);
}

void twToolCameraBase::Run(std::initializer_list<int> operations, Record record, const twVec2f* points)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  twTaskDataCameraOp* data = nullptr;
  if (record == Record::Fresh) {
    data = dynamic_cast<twTaskDataCameraOp*>(tasks->CreateTaskData(twTaskCameraOp::kTaskId));
    if (!data)
      return;
    data->AddRef();
  } else {
    data = DefaultRecord();
    if (!data)
      return;
  }
  if (points) {
    data->startX = points[0].x;
    data->startY = points[0].y;
    data->endX = points[1].x;
    data->endY = points[1].y;
  }
  for (const int operation : operations) {
    data->opCode = operation;
    tasks->RunTask(twTaskCameraOp::kTaskId, data);
  }
  if (record == Record::Fresh)
    data->Release();
}

void twToolCameraBase::WheelNotch(std::initializer_list<int> operations, twVec2f end, bool forward, Record record)
{
  const twVec2f start(kNotchStart, kNotchStart);
  if (forward)
    RunCameraOps(operations, start, end, record);
  else
    RunCameraOps(operations, end, start, record);
  RedrawActiveView(kRedrawMoving);
}

float twToolCameraBase::WheelReach()
{
  return kNotchStart + static_cast<float>(app_->GetLongFlag(twViewFlag::kWheelStep));
}

void twToolCameraBase::DollyWheel(int delta)
{
  WheelNotch({twCameraOp::kDollyVertical}, {kNotchStart, WheelReach()}, delta > 0);
}

void twToolCameraBase::PanWheel(int delta) { WheelNotch({twCameraOp::kPan}, {kNotchStart, 20.0f}, delta > 0); }

int twToolCameraBase::ScreenRotateDrag(int operation, twVec2f pos)
{
  SetCursorKind(twCursorKind::ScreenRotate);
  RunCameraOps({operation}, last_, pos, Record::Fresh);
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolCameraBase::ScreenRotateWheel(int operation, int delta)
{
  WheelNotch({operation, twCameraOp::kFoldRotation, twCameraOp::kClearRotation}, {20.0f, kNotchStart}, delta > 0,
             Record::Fresh);
}

void twToolCameraBase::StartRubberBand(twVec2f pos)
{
  // A band whose release was lost (the pointer left the view) would stay.
  EraseRubberBand();
  const twVec2d p(pos);
  rubber_band_.a = rubber_band_.b = rubber_band_.c = p;
}

void twToolCameraBase::DragRubberBand(twVec2f pos)
{
  const twVec2d p(pos);
  if (p == rubber_band_.c)
    return;
  rubber_band_.c = p;
  twDisplayMgr* display = app_->GetDisplayMgr();
  twShader* overlay = display->GetShader(kXorShader);
  if (!overlay)
    return;
  // A band the screen no longer shows (a frame replaced it) must not be
  // XORed away once more: that would draw it back.
  if (!BandOnScreen())
    rubber_band_.state = kBandShow;
  overlay->Draw(&rubber_band_, 0);
  // A band the shader could not draw (no picture to draw on) keeps its
  // state: shown only when it was before.
  rubber_band_.drawn = rubber_band_.state == kBandMoved;
  band_picture_ = twFrontBuffer::ShownFrame(display);
}

void twToolCameraBase::EraseRubberBand()
{
  if (BandOnScreen())
    if (twShader* overlay = app_->GetDisplayMgr()->GetShader(kXorShader)) {
      rubber_band_.state = kBandErase;
      overlay->Draw(&rubber_band_, 0);
    }
  rubber_band_.state = kBandShow;
  rubber_band_.drawn = false;
}

bool twToolCameraBase::BandOnScreen()
{
  return rubber_band_.drawn && band_picture_ == twFrontBuffer::ShownFrame(app_->GetDisplayMgr());
}

bool twToolCameraBase::ZoomToRectangle(twVec2f pos)
{
  const twVec2d diagonal = twVec2d(pos) - twVec2d(last_);
  if (!HasViewArea() || diagonal.LengthSquared() <= kMinDiagonalSquared)
    return false;
  RunCameraOp(pos.x < last_.x ? twCameraOp::kZoomOutToRectangle : twCameraOp::kZoomToRectangle, last_, pos);
  return true;
}
