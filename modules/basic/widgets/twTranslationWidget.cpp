/*
 * Moves a point by a centre square or one of three axis handles. Layout projects the handles to
 * the window, PickHandles compares the mouse with that layout, and BeginDrag stores the press
 * point and the picked part. Drag then turns the press point and the current mouse point into rays
 * and takes the offset between the points they mark, on a plane for the centre or on a line for an
 * axis. EndDrag clears the offset and ends the drag.
 */
#include "twTranslationWidget.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twMat4.h"
#include "twPlane3d.h"
#include "twSegment2.h"
#include "twWidgetMath.h"

#include <cmath>

namespace {

using twWidgetMath::kFar;
using twWidgetMath::kPickTolerance;
using twWidgetMath::Parallel;
using twWidgetMath::ToDouble;

constexpr double kSquareHalf = 5.0;  // pixels

}  // namespace

void twTranslationWidget::HandleLayout::Distances(double x, double y, double d[3]) const
{
  for (int i = 0; i < 3; ++i) {
    if (Hidden(i)) {
      d[i] = kFar;
      continue;
    }
    twVec2d foot;
    d[i] = twSegment2d(window, endWindow[i]).FootPoint({x, y}, foot);
  }
}

bool twTranslationWidget::Layout(twCamera* camera, twWidgetAdaptor& widget, HandleLayout& out)
{
  const twWidgetData* data = widget.GetWidgetData();
  if (!camera || !data)
    return false;
  if (data->dragging)
    widget.GetStartPosition(&out.origin);
  else
    widget.GetPosition(&out.origin);
  double perUnit = camera->GetPixelsPerUnit(out.origin);
  // The handle lengths are divided by this value below, so a zero scale must not get through.
  if (std::fabs(perUnit) < 1e-16)
    perUnit = 1e-16;
  const twMat4d window = camera->GetWindowMatrices(nullptr, nullptr, nullptr);
  out.window = ProjectToScreen(window, out.origin);
  out.square.Set(out.window.x - kSquareHalf, out.window.x + kSquareHalf, out.window.y - kSquareHalf,
                 out.window.y + kSquareHalf);
  for (int i = 0; i < 3; ++i) {
    const twVec3d axis = ToDouble(widget.TransformPoint(data->axes[i]));
    // Handle lengths are in pixels, which keeps the handles the same size on screen at any zoom:
    // 60 pixels at 3 pixels per unit reach 20 units.
    out.ends[i] = out.origin + axis * (data->handleLength[i] / perUnit);
    out.endWindow[i] = ProjectToScreen(window, out.ends[i]);
  }
  return true;
}

// One layout is shared by all callers, and each successful Layout in Pick overwrites it, so it
// describes the last widget picked at.
twTranslationWidget::HandleLayout& twTranslationWidget::LastLayout()
{
  static HandleLayout layout;
  return layout;
}

twTranslationWidget::twTranslationWidget() { SetData(new twTranslationWidgetData); }

bool twTranslationWidget::PickHandles(twWidgetAdaptor& widget, twCamera* camera, HandleLayout& layout, float x, float y,
                                      int* part, TieRule rule)
{
  if (!Layout(camera, widget, layout))
    return false;
  // The square goes first because all three handles start at its middle, where their distances
  // nearly tie. With the centre disabled, the handles are still tried there.
  if (layout.InSquare(x, y) && widget.IsPartEnabled(kCentre)) {
    if (part)
      *part = kCentre;
    return true;
  }
  double d[3];
  layout.Distances(x, y, d);
  if (d[0] > kPickTolerance && d[1] > kPickTolerance && d[2] > kPickTolerance)
    return false;
  // Distances of 2, 2 and 9 pick nothing under the strict rule, but the second axis under the
  // other one, if enabled. With 1, 2 and 5 and the first axis disabled, strict again picks
  // nothing, while the other rule moves on to the second.
  int picked = kNoPart;
  if (rule == TieRule::kStrict) {
    // Only a handle strictly nearer than both others is taken.
    if (d[0] < d[1] && d[0] < d[2] && widget.IsPartEnabled(kXAxis))
      picked = kXAxis;
    else if (d[1] < d[0] && d[1] < d[2] && widget.IsPartEnabled(kXAxis + 1))
      picked = kXAxis + 1;
    else if (d[2] < d[0] && d[2] < d[1] && widget.IsPartEnabled(kXAxis + 2))
      picked = kXAxis + 2;
  } else {
    // Ties fall through to the later axis, but never to a handle that
    // points at the viewer: it is not drawn.
    if (d[0] < d[1] && d[0] < d[2] && widget.IsPartEnabled(kXAxis))
      picked = kXAxis;
    else if (d[1] < d[2] && widget.IsPartEnabled(kXAxis + 1))
      picked = kXAxis + 1;
    else if (widget.IsPartEnabled(kXAxis + 2) && !layout.Hidden(2))
      picked = kXAxis + 2;
  }
  if (picked == kNoPart)
    return false;
  if (part)
    *part = picked;
  return true;
}

bool twTranslationWidget::Pick(float x, float y, int* part)
{
  return PickHandles(*this, ActiveCamera(), LastLayout(), x, y, part, TieRule::kStrict);
}

bool twTranslationWidget::BeginDrag(float x, float y)
{
  mouse_[0] = x;
  mouse_[1] = y;
  int part = kNoPart;
  if (!Pick(x, y, &part))
    return false;
  return SetActivePart(part);
}

bool twTranslationWidget::Drag(float x, float y)
{
  twTranslationWidgetData* data = Data();
  if (!data)
    return false;
  if (!data->dragging) {
    data->dragOffset[0] = data->dragOffset[1] = data->dragOffset[2] = 0.0;
    return false;
  }
  twCamera* camera = ActiveCamera();
  if (!camera)
    return false;
  const twLine3d startRay = camera->Unproject(mouse_[0], mouse_[1]);
  const twLine3d ray = camera->Unproject(x, y);
  const twLine3d startLine(startRay.origin, startRay.origin + startRay.direction);
  const twLine3d line(ray.origin, ray.origin + ray.direction);
  twVec3d position;
  GetPosition(&position);

  twVec3d a, b;
  const int part = data->activePart;
  if (part == kCentre) {
    // The plane through the position faces the viewer, so a centre drag moves parallel to the
    // screen.
    const twPlane3d plane(position, camera->GetViewDirection());
    double ta = 0.0, tb = 0.0;
    // A ray along the plane moves nothing.
    if (!plane.IntersectLine(startLine, ta) || !plane.IntersectLine(line, tb))
      return false;
    a = startLine.PointAt(ta);
    b = line.PointAt(tb);
  } else if (part >= kXAxis && part <= kXAxis + 2) {
    const int i = part - kXAxis;
    // Only the direction counts here, since the axis serves as an endless line; the length is
    // therefore not converted from pixels.
    const twVec3d along = ToDouble(TransformPoint(data->axes[i] * data->handleLength[i]));
    const twLine3d axis(position, position + along);
    // A ray along the axis has no closest point to move to.
    if (Parallel(axis, startLine) || Parallel(axis, line))
      return false;
    twVec3d onLine;
    axis.ClosestPoints(startLine, a, onLine);
    axis.ClosestPoints(line, b, onLine);
  } else {
    return false;
  }
  // The offset runs from the press point, not from the previous call: marks at 4 and then 7 along
  // an axis give 3 in total.
  const twVec3d offset = b - a;
  data->dragOffset[0] = offset.x;
  data->dragOffset[1] = offset.y;
  data->dragOffset[2] = offset.z;
  SetDragPosition(position.x + offset.x, position.y + offset.y, position.z + offset.z);
  return true;
}

bool twTranslationWidget::EndDrag()
{
  twTranslationWidgetData* data = Data();
  if (data)
    data->dragOffset[0] = data->dragOffset[1] = data->dragOffset[2] = 0.0;
  twVec3d start;
  GetStartPosition(&start);
  // Layout reads the start position while dragging and the plain one afterwards, so the two are
  // made equal before dragging goes off.
  SetPosition(start.x, start.y, start.z);
  SetDragging(false);
  return false;
}

// Does not read the stored drag offset: it gives the active axis, transformed and scaled, and zero
// for the centre or no part.
twVec3f* twTranslationWidget::GetDragOffset(twVec3f* out, float scale)
{
  const int part = GetActivePart();
  if (data_ && part >= kXAxis && part <= kXAxis + 2)
    *out = TransformPoint(data_->axes[part - kXAxis]) * scale;
  else
    *out = twVec3f(0.0f, 0.0f, 0.0f);
  return out;
}
