// twToolMeshPlaneInputProjection: the image projection onto per-vertex
// data.

#include "twToolMeshPlaneInputProjection.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twTaskDataPerVertexAttribute.h"

namespace mesh_input_projection {

constexpr int kBackupMode = 11;
// The constant is too large for a signed int, hence the explicit cast; in 32-bit two's complement
// it becomes -16777216, with the top eight bits still set.
constexpr int kAnyKind = static_cast<int>(0xFF000000u);

constexpr int kFlagPlaneId = 0x27000;
constexpr int kFlagCylinderId = 0x27004;
constexpr int kFlagByteLayer = 0x27002;
constexpr int kFlagUseActivePlane = 0x10111;
constexpr int kFlagPlaneBothSides = 0x10112;
constexpr int kFlagCentreInBox = 0x10D01;
constexpr int kFlagImageLayerShown = 0x10D0A;
constexpr int kFlagColourMode = 0x20072;

constexpr int kPlaneId = 0x150000;
constexpr int kCylinderId = 0x440000;

// What the per-vertex task is asked: project (while the plane moves) and
// make final.
constexpr int kProject = 23;
constexpr int kFinal = 25;

}  // namespace mesh_input_projection

twToolMeshPlaneInputProjection::twToolMeshPlaneInputProjection(int objectKind) : twToolMeshPlane(objectKind, 3)
{
  backup_mode_ = mesh_input_projection::kBackupMode;
}

// The plane ids are set before the plane tool's Enter fits the widget.
bool twToolMeshPlaneInputProjection::Enter(bool sameGroup)
{
  using namespace mesh_input_projection;
  // The byte layer is fixed at 0, and the plane and cylinder ids are the plain constants with no
  // layer added.
  app_->SetLongFlag(kFlagByteLayer, 0, true);
  app_->SetLongFlag(kFlagPlaneId, kPlaneId, true);
  app_->SetLongFlag(kFlagCylinderId, kCylinderId, true);
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  // Selects the images at once, so the user need not pick one before projecting; skipped when
  // there is no image manager.
  if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
    images->SelectAllObjects(kAnyKind, true);
  app_->SetBooleanFlag(kFlagCentreInBox, true, true);
  app_->SetBooleanFlag(kFlagUseActivePlane, false, true);
  app_->SetBooleanFlag(kFlagPlaneBothSides, false, true);
  app_->SetBooleanFlag(kFlagImageLayerShown, true, true);
  app_->SetLongFlag(kFlagColourMode, 4, true);
  // Comes after the base Enter, so a widget fitted there does not stay on the screen.
  HideWidget();
  Redraw(twRedrawView::kAllQueued);
  return answer;
}

void twToolMeshPlaneInputProjection::Exit(bool sameGroup)
{
  twToolMeshPlane::ButtonDownMiddle({0.0f, 0.0f});
  twToolMeshPlane::Exit(sameGroup);
}

void twToolMeshPlaneInputProjection::FitWidgetToBox(const twBox3f& box, int refit)
{
  // An empty box leaves the plane as it was and sends no request.
  if (box.IsEmpty())
    return;
  twToolMeshPlane::FitWidgetToBox(box, refit);
  // Sent after the base fit, so that the projection uses the plane just fitted.
  RequestPerVertex(mesh_input_projection::kProject, true);
}

void twToolMeshPlaneInputProjection::Refresh(bool allViews)
{
  // Does not wait, unlike the requests made after a fit or a button press.
  RequestPerVertex(mesh_input_projection::kProject, false);
  twToolMeshPlane::Refresh(allViews);
}

bool twToolMeshPlaneInputProjection::OnButtonDownWithoutWidgetAfter(float, float)
{
  // Projects on a press whether or not an image is selected, and answers false as the hook's
  // result.
  RequestPerVertex(mesh_input_projection::kProject, true);
  return false;
}

bool twToolMeshPlaneInputProjection::FinishWidgetEdit(float, float)
{
  // Answers true even when the record is absent and nothing was sent.
  RequestPerVertex(mesh_input_projection::kFinal, true);
  return true;
}

void twToolMeshPlaneInputProjection::RedrawAllViews()
{
  // A redraw of all views also makes the projection final, without waiting for it, and then queues
  // the redraw.
  RequestPerVertex(mesh_input_projection::kFinal, false);
  Redraw(twRedrawView::kAllQueued);
}

bool twToolMeshPlaneInputProjection::RequestPerVertex(int value, bool wait)
{
  // Null for a missing record or one of another type; both end here with false.
  auto* record = dynamic_cast<twTaskDataPerVertexAttribute*>(perVertexData);
  if (!record)
    return false;
  // The record is held by the tool and reused, so both fields are set again for each request.
  record->opCode = 1;
  record->value = value;
  return OnTaskRequest(twTaskDataPerVertexAttribute::kTaskId, record, wait);
}
