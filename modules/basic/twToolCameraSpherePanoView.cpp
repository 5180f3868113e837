#include "twToolCameraSpherePanoView.h"

#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSphere3d.h"
#include "twTaskCameraOp.h"
#include "twTaskDataCameraOp.h"
#include "twTaskMgr.h"
#include "twViewFlags.h"

namespace {

using twCameraAnchor::kAnchorEye;
using twCameraAnchor::kAnchorScene;

}  // namespace

bool twToolCameraSpherePanoView::Enter(bool sameGroup)
{
  const bool answer = twToolCameraTumble::Enter(sameGroup);
  in_panorama_ = false;
  twAnalyticSurfaceMgr* analytics = DataBaseMgr()->GetAnalyticSurfaceMgr();
  if (!analytics)
    return answer;

  // The panorama is seen from inside its sphere: reversed before the mesh
  // is made, so that the mesh faces the eye.  An index holding another kind
  // gives no sphere; the view still goes to the middle.
  if (twAnalyticSphere* sphere = analytics->GetSphere(kSphereIndex)) {
    sphere->SetSphere3d(twSphere3d({0.0, 0.0, 0.0}, 1.0));
    sphere->SetReversed(true);
    sphere_index_ = kSphereIndex;
    sphere_mesh_ = sphere->CreateMesh();
  }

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
