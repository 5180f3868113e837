// The light tool's trackball maps the view onto a virtual ball of radius R
// (1.2 in units of half the view) centred on the view: a pointer position p
// inside the ball's inner disc lies on the sphere, outside it on the
// hyperbolic sheet z = (R^2 / 2) / |p|, which meets the sphere where
// |p|^2 = R^2 / 2 and keeps z finite however far the pointer goes.  The
// light is turned from the viewer's direction by the rotation that carries
// the ball's pole (0, 0, R) to that point: a pointer near the centre leaves
// the light almost behind the viewer, one at the edge swings it towards
// that edge, and one far outside the view swings it right round behind the
// scene (the chord is clamped to the ball's diameter).  The exact centre has
// no axis to turn about and leaves the light alone.

#include "twToolLight.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twMsg.h"
#include "twQuat4.h"
#include "twShaderDataBasicGrid.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCrystalBox.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataMarker.h"
#include "twShaderDataScreenAxis.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twVec3.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <algorithm>
#include <cmath>

namespace {

// Mesh records: meshes, constrained meshes, meshes of kind 0x18000000.
constexpr int kTargetMeshes = 0, kTargetConstrainedMeshes = 1, kTargetKind18Meshes = 3;
constexpr int kClearColour = 1, kClearToWhite = 4;
constexpr int kBackBuffer = 0;

// Tells the host that the meshes now show their vertex colours.
constexpr uint16_t kMsgVertexColours = 72;

bool Finite(const twVec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

twToolLight::twToolLight(int variant)
    : twToolCommonControlBase(kAllObjectKinds, Variant::Basic), light_variant_(variant)
{
}

twToolLight::~twToolLight()
{
  // The display manager keeps pointers only; emptying the pass before the
  // records go means no frame drawn later can reach a freed record.
  if (pass_list_id_ != -1 && app_)
    if (twDisplayMgr* display = app_->GetDisplayMgr())
      display->ClearPass(pass_list_id_);
}

template <class Record>
Record* twToolLight::AddRecord(twPassList& list)
{
  auto record = std::make_unique<Record>();
  Record* added = record.get();
  records_.push_back(std::move(record));
  list.push_back(added);
  return added;
}

void twToolLight::BuildPassList()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  pass_list_id_ = display->GetFreePassListId();

  twPassList list;
  AddRecord<twShaderDataFrameSetup>(list);
  AddRecord<twShaderDataTriMeshIndex>(list)->targetKind = kTargetConstrainedMeshes;
  AddRecord<twShaderDataClearColor>(list)->enabled = false;
  AddRecord<twShaderDataTriMeshIndex>(list)->targetKind = kTargetKind18Meshes;
  AddRecord<twShaderDataClearColor>(list)->enabled = false;
  AddRecord<twShaderDataTriMeshIndex>(list)->targetKind = kTargetMeshes;
  AddRecord<twShaderDataDefaultLight>(list);
  auto* white = AddRecord<twShaderDataClearColor>(list);
  white->clearMode = kClearToWhite;
  white->drawBuffer = kBackBuffer;
  white->enabled = false;
  colour_clear_ = AddRecord<twShaderDataClearColor>(list);
  colour_clear_->clearMode = kClearColour;
  AddRecord<twShaderDataBasicGrid>(list)->gridStyle = 0;
  AddRecord<twShaderDataTriMeshVisible>(list)->targetKind = kTargetMeshes;
  AddRecord<twShaderDataTriMeshVisible>(list)->targetKind = kTargetConstrainedMeshes;
  AddRecord<twShaderDataTriMeshVisible>(list)->targetKind = kTargetKind18Meshes;
  AddRecord<twShaderDataCurveDefault>(list);
  AddRecord<twShaderDataMarker>(list)->enabled = false;
  AddRecord<twShaderDataScreenAxis>(list)->flagA = false;  // no axis line
  AddRecord<twShaderDataCrystalBox>(list);
  AddRecord<twShaderDataFrameSwap>(list);
  display->SetPassList(pass_list_id_, &list);
}

bool twToolLight::Enter(bool sameGroup)
{
  twToolAdaptor::Enter(sameGroup);
  if (pass_list_id_ == -1)
    BuildPassList();

  // The crystal box would hide the shading the operator is judging.
  saved_crystal_box_ = app_->GetBooleanFlag(twViewFlag::kCrystalBoxShown);
  app_->SetBooleanFlag(twViewFlag::kCrystalBoxShown, false, true);
  app_->SetBooleanFlag(twViewFlag::kHeadLight, false, true);
  app_->SetBooleanFlag(twViewFlag::kHeadLight + light_, true, true);
  app_->SetBooleanFlag(twViewFlag::kLightShininess, true, true);
  colour_clear_->clearMode = kClearColour;

  if (light_variant_ == kColourVariant) {
    const twMsg msg = twMsg::Ints(twMsg::kNotice, kMsgVertexColours, 1);
    app_->SendMsg(&msg);
  }
  SetRedrawMode(pass_list_id_);
  Redraw(twRedrawView::kAllQueued);
  return true;
}

// The colour mode stays as the coloured variant set it, and the redraw mode
// stays the tool's pass until the next tool chooses its own.
void twToolLight::Exit(bool sameGroup)
{
  if (saved_crystal_box_)
    app_->SetBooleanFlag(twViewFlag::kCrystalBoxShown, true, true);
  app_->SetBooleanFlag(twViewFlag::kHeadLight, true, true);
  app_->SetBooleanFlag(twViewFlag::kHeadLight + light_, false, true);
  app_->SetBooleanFlag(twViewFlag::kLightShininess, false, true);
  InvalidateViewTextures();
  twToolAdaptor::Exit(sameGroup);
}

void twToolLight::Resume()
{
  ShowOwnPass();
  Redraw(twRedrawView::kAllNow);
}

// Before the first Enter there is no pass of the tool's to show, and the
// display must not be pointed at pass -1.
void twToolLight::ShowOwnPass()
{
  if (pass_list_id_ != -1)
    SetRedrawMode(pass_list_id_);
}

int twToolLight::ButtonDownLeft(twVec2f pos)
{
  // A tool pushed on top meanwhile may have given the head light back.
  app_->SetBooleanFlag(twViewFlag::kHeadLight, false, true);
  app_->SetBooleanFlag(twViewFlag::kHeadLight + light_, true, true);
  ShowOwnPass();
  Trackball(pos);
  Redraw(twRedrawView::kAllNow);
  return 1;
}

int twToolLight::DragLeft(twVec2f pos)
{
  Trackball(pos);
  Redraw(twRedrawView::kAllNow);
  return 1;
}

void twToolLight::Trackball(twVec2f pos)
{
  // A view without area has no ball to map onto: the division would hand
  // an infinite or NaN direction to the light.
  if (!HasViewArea())
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  const int width = display->GetActiveViewWidth();
  const int height = display->GetActiveViewHeight();
  const double x = static_cast<double>(pos.x) / width * 2.0 - 1.0;
  const double y = static_cast<double>(pos.y) / height * 2.0 - 1.0;
  if (x == 0.0 && y == 0.0)
    return;
  twCamera* camera = display->GetActiveCamera();
  if (!camera)
    return;

  const double r = radius_;
  const double d2 = x * x + y * y;
  const double z = d2 < r * r / 2.0 ? std::sqrt(r * r - d2) : (r * r / 2.0) / std::sqrt(d2);
  const twVec3d pole(0.0, 0.0, r);
  const twVec3d onBall(x, y, z);
  const twVec3d axis = pole.Cross(onBall);
  // Far outside the view the chord is longer than the diameter: asin needs
  // the clamp to stay defined.
  const double s = std::clamp((pole - onBall).Length() / (2.0 * r), -1.0, 1.0);
  const double angle = static_cast<float>(2.0 * std::asin(s));

  // The ball turns in eye space, where the viewer looks along -z, so the
  // light leans towards the side of the screen the pointer is on whatever
  // way the camera faces; the camera's axes carry it into the scene, where
  // the light stays when the camera moves on.
  const twVec3d inEye = QuaternionToMatrix(QuaternionFromAxisAngle(axis, angle)).RotateVector({0.0, 0.0, 1.0});
  twVec3d right, up, forward;
  camera->GetViewAxes(right, up, forward);
  // The screen's own up, square to the view even where the camera's up leans.
  up = right.Cross(forward);
  const twVec3d direction = right * inEye.x + up * inEye.y - forward * inEye.z;
  // A pointer position that is itself not finite (a host's bad event) must
  // not reach the light either.
  if (!Finite(direction))
    return;
  twVec4f position = app_->GetVec4fFlag(twViewFlag::kLightPosition + light_);
  position.x = static_cast<float>(direction.x);
  position.y = static_cast<float>(direction.y);
  position.z = static_cast<float>(direction.z);
  app_->SetVec4fFlag(twViewFlag::kLightPosition + light_, position, true);
}
