/*
 * Lets the host and the user edit one analytic plane, which stays in the analytic-surface manager:
 * edit requests work on a copy from ReadPlane that StorePlane writes back. Enter activates the
 * plane, publishes its id and switches on the image and editor flags and the widget; Exit switches
 * these off again and deactivates the plane. Drags and edit requests both end in
 * UpdatePlaneValues, which can send the numbers to the host as messages.
 */
#include "twToolPlaneWidgetEditor.h"

#include "tw2DImageMgr.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twMsg.h"
#include "twPlane3d.h"
#include "twPlaneWidgetData.h"
#include "twShaderDataPlaneWidget.h"
#include "twTaskDataEditPlaneWidget.h"
#include "twTypeCodes.h"

#include <list>

namespace {

using twTypeCode::kAnalyticSurfaces;
constexpr int kEditPlaneTask = twTaskDataEditPlaneWidget::kTaskId;

constexpr int kFlagSwitch10D0A = 0x10D0A;
constexpr int kFlagEditedAnalytic = 0x27000;   // long: the plane the widget edits
constexpr int kFlagPlaneImage = 0x19008;       // the plane shader shows the selected image
constexpr int kFlagPlaneEditor = 0x19007;      // on while the editor is current
constexpr int kFlagKeepImageAspect = 0x19004;
constexpr int kFlagMeshesShown = 0x10105;

constexpr uint16_t kMsgOriginX = 95;
constexpr uint16_t kMsgOriginY = 96;
constexpr uint16_t kMsgOriginZ = 97;
constexpr uint16_t kMsgWidth = 98;
constexpr uint16_t kMsgHeight = 99;

// Operations of the edit request.
constexpr int kEditSize = 0;
constexpr int kEditWidth = 1;
constexpr int kEditHeight = 2;
constexpr int kEditReset = 3;
constexpr int kEditFlip = 4;
constexpr int kEditTurn = 5;

// Takes half the width and writes both ends, so the span is centred on the origin: 20 gives -20 to
// 20, a width of 40.
void SetU(twPlane3d& p, double half)
{
  p.SetHandleValue(twPlane3d::kHandleUMax, static_cast<float>(half));
  p.SetHandleValue(twPlane3d::kHandleUMin, static_cast<float>(-half));
}

void SetV(twPlane3d& p, double half)
{
  p.SetHandleValue(twPlane3d::kHandleVMax, static_cast<float>(half));
  p.SetHandleValue(twPlane3d::kHandleVMin, static_cast<float>(-half));
}

void Post(twApp* app, uint16_t code, double value)
{
  twMsg msg(twMsg::kNotice, code);
  msg.SetFloat(0, static_cast<float>(value));
  app->SendMsg(&msg);
}

// The first selected image with a size, in pixels; false when the image
// module is absent or nothing usable is selected.
bool SelectedImageSize(twApp* app, int& width, int& height)
{
  tw2DImageMgr* images = app->GetDataBaseMgr()->Get2DImageMgr();
  if (!images)
    return false;
  const std::list<int>* selection = images->GetSelectionList();
  if (!selection || selection->empty())
    return false;
  // Only the front of the selection is tried; if that image has no size, later ones are not looked
  // at, and width and height keep the caller's values.
  twImage* image = images->GetImage(selection->front());
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
    return false;
  width = image->GetWidth();
  height = image->GetHeight();
  return true;
}

}  // namespace

twToolPlaneWidgetEditor::twToolPlaneWidgetEditor(int planeId)
    : twToolWidgetAdaptor(kAnalyticSurfaces), planeId_(planeId)
{
  widget_id_ = kWidgetId;
  auto* record = new twShaderDataPlaneWidget;
  record->enabled = true;
  for (bool& inView : record->inView)
    inView = true;
  record->drawMode = true;
  widgetRecord_ = record;
}

twToolPlaneWidgetEditor::~twToolPlaneWidgetEditor() { delete widgetRecord_; }

// A missing manager or plane yields a default-constructed plane, not an error, so callers cannot
// tell that case apart.
twPlane3d twToolPlaneWidgetEditor::ReadPlane()
{
  twPlane3d plane;
  if (twAnalyticSurfaceMgr* analytics = DataBaseMgr()->GetAnalyticSurfaceMgr())
    if (twAnalyticPlane* object = analytics->GetPlane(planeId_))
      object->GetPlane3d(plane);
  return plane;
}

void twToolPlaneWidgetEditor::StorePlane(const twPlane3d& plane)
{
  if (twAnalyticSurfaceMgr* analytics = DataBaseMgr()->GetAnalyticSurfaceMgr())
    if (twAnalyticPlane* object = analytics->GetPlane(planeId_))
      object->SetPlane3d(plane);
}

bool twToolPlaneWidgetEditor::Enter(bool sameGroup)
{
  const bool result = twToolAdaptor::Enter(sameGroup);
  const twPlane3d plane = ReadPlane();
  if (twAnalyticSurfaceMgr* analytics = DataBaseMgr()->GetAnalyticSurfaceMgr())
    analytics->SetActive(planeId_, true);

  app_->SetBooleanFlag(kFlagSwitch10D0A, false, true);
  app_->SetLongFlag(kFlagEditedAnalytic, planeId_, true);
  app_->GetDisplayMgr()->InvalidateCameras(-1);

  UpdatePlaneValues(plane, true);
  SetWidgetShown(true);
  app_->SetBooleanFlag(kFlagPlaneImage, true, true);
  app_->SetBooleanFlag(kFlagPlaneEditor, true, true);

  // The list is built only while its id is -1, so entering again with a list already there does
  // not build a second one.
  if (PassListId() == -1)
    BuildPassList();
  SetWidgetShown(true);

  // Only the image plane touches the meshes flag. Its old value is kept so that Exit turns the
  // meshes back on only if they were on before.
  if (planeId_ == kImagePlaneId) {
    meshesShownBeforeEnter_ = app_->GetBooleanFlag(kFlagMeshesShown);
    app_->SetBooleanFlag(kFlagMeshesShown, false, true);
  }
  return result;
}

void twToolPlaneWidgetEditor::Exit(bool sameGroup)
{
  InvalidateViewTextures();
  if (twAnalyticSurfaceMgr* analytics = DataBaseMgr()->GetAnalyticSurfaceMgr())
    analytics->SetActive(planeId_, false);
  app_->SetBooleanFlag(kFlagPlaneImage, false, true);
  app_->SetBooleanFlag(kFlagPlaneEditor, false, true);
  if (meshesShownBeforeEnter_)
    app_->SetBooleanFlag(kFlagMeshesShown, true, true);
  SetWidgetShown(false);
  InvalidateViewTextures();
  twToolAdaptor::Exit(sameGroup);
}

void twToolPlaneWidgetEditor::UpdatePlaneValues(const twPlane3d& plane, bool post)
{
  if (post) {
    Post(app_, kMsgOriginX, plane.origin.x);
    Post(app_, kMsgOriginY, plane.origin.y);
    Post(app_, kMsgOriginZ, plane.origin.z);
    // Twice the maximum is the full size only for a plane centred on its origin, which is how SetU
    // and SetV leave it.
    Post(app_, kMsgWidth, 2.0 * plane.umax);
    Post(app_, kMsgHeight, 2.0 * plane.vmax);
  }
  if (planeId_ != kImagePlaneId)
    return;
  // The image plane shows an image: without a selection it takes the first.
  tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr();
  if (!images)
    return;
  const std::list<int>* selection = images->GetSelectionList();
  if (selection && selection->empty() && images->HasObject(0))
    images->SelectObject(0, true);
}

void twToolPlaneWidgetEditor::AfterDrag()
{
  if (dynamic_cast<twPlaneWidgetData*>(GetWidgetData()))
    UpdatePlaneValues(ReadPlane(), true);
}

bool twToolPlaneWidgetEditor::OnTaskRequest(int taskId, twTaskData* data, bool redraw)
{
  if (taskId != kEditPlaneTask)
    return twToolAdaptor::OnTaskRequest(taskId, data, redraw);
  // An edit request without a record counts as handled and changes nothing, while a record of
  // another type is refused.
  if (!data)
    return true;
  const auto* request = dynamic_cast<const twTaskDataEditPlaneWidget*>(data);
  if (!request)
    return false;

  SetWidgetShown(true);
  app_->SetBooleanFlag(kFlagPlaneImage, true, true);
  twPlane3d plane = ReadPlane();
  bool post = true;

  const double w = request->width, h = request->height;
  int imageWidth = 0, imageHeight = 0;
  const bool imageSelected = SelectedImageSize(app_, imageWidth, imageHeight);
  const bool locked = app_->GetBooleanFlag(kFlagKeepImageAspect);
  // The size operations have three cases: locked with an image, one side is derived from the
  // other; unlocked, the requested sides are taken as given and not posted back; locked without an
  // image, the size stays and the current values are posted again.
  const bool imageAspect = locked && imageSelected;
  // Height over width of the image, in pixels.
  const double r = imageAspect ? static_cast<double>(imageHeight) / imageWidth : 1.0;

  switch (request->opCode) {
  case kEditSize:
    if (imageAspect) {
      // With a 200 by 100 image r is 0.5, so a requested width of 40 gives u from -20 to 20 and v
      // from -10 to 10.
      SetU(plane, w / 2);
      SetV(plane, w * r / 2);
    } else if (!locked) {
      SetU(plane, w / 2);
      SetV(plane, h / 2);
      post = false;
    }
    break;
  case kEditWidth:
    if (imageAspect) {
      SetU(plane, w / 2);
      SetV(plane, w * r / 2);
    } else if (!locked) {
      SetU(plane, w / 2);
      post = false;
    }
    break;
  case kEditHeight:
    if (imageAspect) {
      // The width is the height over r: with r at 0.5, a height of 30 means a width of 60, so half
      // of it is 30 / (2 * 0.5) = 30.
      SetU(plane, h / (2 * r));
      SetV(plane, h / 2);
    } else if (!locked) {
      SetV(plane, h / 2);
      post = false;
    }
    break;
  case kEditReset:
    // Reset drops the edited frame and size, then takes one unit per pixel whatever the lock says:
    // a 200 by 100 image gives half sizes 100 and 50.
    plane = twPlane3d();
    if (imageSelected) {
      SetU(plane, imageWidth / 2.0);
      SetV(plane, imageHeight / 2.0);
    }
    break;
  case kEditFlip:
    plane.Flip();
    break;
  case kEditTurn:
    plane.RotateAxes90();
    break;
  default:
    break;
  }

  app_->SetBooleanFlag(kFlagPlaneImage, true, true);
  StorePlane(plane);
  UpdatePlaneValues(plane, post);
  // The view the user works in follows the plane.
  if (twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera())
    camera->SetFitPending(true);
  Redraw(twRedrawView::kAllQueued);
  return true;
}
