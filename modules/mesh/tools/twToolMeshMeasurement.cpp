/*
 * Measures from a fixed point to the point under the mouse. A left press fixes the point, motion
 * reports the distance and redraws the line, and the middle button drops the point. measureOverlay
 * holds the end points while measureShape draws and erases, so the old line is erased before the
 * points change.
 */
#include "twToolMeshMeasurement.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"

#include <cmath>

namespace {

constexpr int kLineThroughPoints = 11;

using twMeshToolCode::kFlagMeshesShown;
using twMeshToolCode::kFlagSwitch12A;
using twMeshToolCode::kFlagSwitch12B;

constexpr uint16_t kMsgDistance = 27;
constexpr uint16_t kMsgReset = 0;

}  // namespace

twToolMeshMeasurement::twToolMeshMeasurement(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  measureOverlay.kind = kLineThroughPoints;
}

bool twToolMeshMeasurement::Enter(bool sameGroup)
{
  const bool result = twToolMeshSelectionBase::Enter(sameGroup);
  app_->SetBooleanFlag(kFlagMeshesShown, true, true);
  app_->SetBooleanFlag(kFlagSwitch12A, false, true);
  app_->SetBooleanFlag(kFlagSwitch12B, false, true);
  // A point fixed during an earlier stay in the tool is not carried over.
  measureShape.Forget();
  measureOverlay.points3d.clear();
  hasPoint = false;
  lists.RestoreMain(app_);
  return result;
}

void twToolMeshMeasurement::Exit(bool sameGroup) { twToolAdaptor::Exit(sameGroup); }

void twToolMeshMeasurement::Suspend() { EraseOverlay(); }

void twToolMeshMeasurement::Resume()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (display->GetRedrawMode() != lists.mainList) {
    display->SetRedrawMode(lists.mainList);
    display->Redraw(display->GetActiveView());
  }
  // Suspend erases the line but keeps hasPoint and the end points, so it can come back here; the
  // OnScreen test avoids drawing it twice.
  if (hasPoint && !measureShape.OnScreen(display))
    DrawOverlay();
}

int twToolMeshMeasurement::OnMouseMotion(twVec2f pos)
{
  twVec3f point;
  // A miss returns before anything is erased, so the last line and distance stay.
  if (!LocatePoint(pos.x, pos.y, &point))
    return 0;
  SendCoordinates(twVec3d(point));
  if (!hasPoint)
    return 0;
  const twVec3f d = point - fixedPoint;
  twMsg msg(twMsg::kStatus, kMsgDistance);
  // Distance first, then the unsigned differences per axis: from (1, 2, 3) to (4, 6, 3) sends 5,
  // 3, 4, 0.
  msg.SetFloat(0, d.Length());
  msg.SetFloat(1, std::fabs(d.x));
  msg.SetFloat(2, std::fabs(d.y));
  msg.SetFloat(3, std::fabs(d.z));
  app_->SendMsg(&msg);
  EraseOverlay();
  measureOverlay.points3d = {fixedPoint, point};
  DrawOverlay();
  return 0;
}

// Commands and keys end here without reaching the base class.
int twToolMeshMeasurement::OnCommand(int, int) { return 0; }

void twToolMeshMeasurement::OnKey(int, int) {}

void twToolMeshMeasurement::PreMouseButton(twVec2f) { EraseOverlay(); }

int twToolMeshMeasurement::ButtonDownLeft(twVec2f pos)
{
  twVec3f point;
  if (LocatePoint(pos.x, pos.y, &point)) {
    hasPoint = true;
    fixedPoint = point;
    // A single point until the next motion that locates one supplies the second end.
    measureOverlay.points3d = {point};
  }
  // A click that finds nothing shows the point fixed earlier again.
  if (hasPoint) {
    SendCoordinates(twVec3d(fixedPoint));
    DrawOverlay();
  }
  return 0;
}

int twToolMeshMeasurement::ButtonDownMiddle(twVec2f)
{
  EraseOverlay();
  hasPoint = false;
  const twMsg msg = twMsg::Ints(twMsg::kNotice, kMsgReset);
  app_->SendMsg(&msg);
  return 0;
}

void twToolMeshMeasurement::EraseOverlay() { measureShape.Erase(app_->GetDisplayMgr()); }

void twToolMeshMeasurement::DrawOverlay() { measureShape.Draw(app_->GetDisplayMgr()); }

bool twToolMeshMeasurement::LocatePoint(float x, float y, twVec3f* out)
{
  measurePick.x = x;
  measurePick.y = y;
  // A run may succeed without a surface point (the ray missed the picked
  // face and no walk reached it): the point fields then hold an old pick.
  if (app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &measurePick) && measurePick.hit) {
    *out = twVec3f(static_cast<float>(measurePick.point.x), static_cast<float>(measurePick.point.y),
                   static_cast<float>(measurePick.point.z));
    return true;
  }
  // Markers are tried only when the surface pick fails, so a surface point under the mouse wins
  // over a nearby marker. With neither, the result is false and callers leave out unused.
  return FindMarkerNear(x, y, markerPickRadius, out) >= 0;
}
