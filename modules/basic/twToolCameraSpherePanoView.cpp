#include "twToolCameraSpherePanoView.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twTaskCameraOp.h"
#include "twTaskDataCameraOp.h"
#include "twTaskMgr.h"
#include "twViewFlags.h"

namespace {

constexpr int kAnchorScene = 0;
constexpr int kAnchorEye = 1;

}  // namespace

bool twToolCameraSpherePanoView::Enter(bool sameGroup)
{
  const bool answer = twToolCameraTumble::Enter(sameGroup);
  in_panorama_ = false;
  // The panorama's sphere is not asked for yet; without a manager to ask
  // at all, Enter gives up quietly.
  if (!DataBaseMgr()->GetAnalyticSurfaceMgr())
    return answer;

  twTaskMgr* tasks = app_->GetTaskMgr();
  auto* place = dynamic_cast<twTaskDataCameraOp*>(tasks->CreateTaskData(twTaskCameraOp::kTaskId));
  if (!place)
    return answer;
  // The eye goes to the middle of the sphere in the free mode, where the
  // placement keeps the viewing direction; the eye anchor then holds it
  // there while the view turns.
  app_->SetLongFlag(twViewFlag::kAnchorMode, kAnchorScene, true);
  place->AddRef();
  place->opCode = twCameraOp::kSetEye;
  place->x = place->y = place->z = 0.0;
  tasks->RunTask(twTaskCameraOp::kTaskId, place);
  place->Release();
  app_->SetLongFlag(twViewFlag::kAnchorMode, kAnchorEye, true);

  // The sphere is seen from inside, so its back faces must be drawn, and
  // as faces while the view moves.
  saved_motion_vertices_ = app_->GetBooleanFlag(twViewFlag::kMotionVertices);
  saved_back_faces_ = app_->GetBooleanFlag(twViewFlag::kBackFaces);
  app_->SetBooleanFlag(twViewFlag::kMotionVertices, false, true);
  app_->SetBooleanFlag(twViewFlag::kBackFaces, true, true);
  in_panorama_ = true;
  RedrawActiveView(kRedrawMoving);
  return answer;
}

void twToolCameraSpherePanoView::Exit(bool sameGroup)
{
  if (in_panorama_) {
    app_->SetLongFlag(twViewFlag::kAnchorMode, kAnchorScene, true);
    app_->SetBooleanFlag(twViewFlag::kMotionVertices, saved_motion_vertices_, true);
    app_->SetBooleanFlag(twViewFlag::kBackFaces, saved_back_faces_, true);
    in_panorama_ = false;
  }
  twToolCameraTumble::Exit(sameGroup);
}
