/*
 * Turns a drag into three scale factors in the data record and leaves the scaling itself to the
 * reader of that record. Picking goes through the translation widget's handle code. An axis drag
 * compares distances from the centre along the axis, now and at the start, while a centre drag
 * uses horizontal mouse travel. Both measure from the start point in mouse_, so factors do not
 * build up from step to step.
 */
#include "twScaleWidget.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twWidgetMath.h"

#include <cmath>

namespace {

using twWidgetMath::kPickTolerance;
using twWidgetMath::Parallel;
using twWidgetMath::ToDouble;

// A drag started this close to the centre, as a share of the handle's
// length, has no usable ratio.
constexpr double kCentreShare = 1e-4;

}  // namespace

twScaleWidget::twScaleWidget() { SetData(new twScaleWidgetData); }

// The function static is one layout for all scale widgets. The shader passes the same object to
// its drawing code, so pick and draw share it.
twTranslationWidget::HandleLayout& twScaleWidget::LastLayout()
{
  static twTranslationWidget::HandleLayout layout;
  return layout;
}

void twScaleWidget::ResetFactors()
{
  if (twScaleWidgetData* data = Data())
    data->factors[0] = data->factors[1] = data->factors[2] = 1.0f;
}

bool twScaleWidget::Pick(float x, float y, int* part)
{
  return twTranslationWidget::PickHandles(*this, ActiveCamera(), LastLayout(), x, y, part,
                                          twTranslationWidget::TieRule::kScale);
}

bool twScaleWidget::BeginDrag(float x, float y)
{
  mouse_[0] = x;
  mouse_[1] = y;
  int part = kNoPart;
  const bool picked = Pick(x, y, &part);
  return StartPickedDrag(picked, part, part == kCentre || (part >= kXAxis && part <= kXAxis + 2));
}

bool twScaleWidget::Drag(float x, float y)
{
  twScaleWidgetData* data = Data();
  if (!data)
    return false;
  if (!data->dragging) {
    ResetFactors();
    return false;
  }
  const int part = data->activePart;
  if (part == kCentre) {
    twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
    const int width = display ? display->GetActiveViewWidth() : 0;
    if (width <= 0)
      return false;
    // The travel is a share of the view width: 200 pixels to the right in a view 800 wide gives
    // 5^0.25, about 1.5, a full width gives 5 and a full width to the left 0.2. The factor thus
    // stays above zero.
    const float s = static_cast<float>(std::pow(5.0, (x - mouse_[0]) / double(width)));
    data->factors[0] = data->factors[1] = data->factors[2] = s;
    return true;
  }
  if (part < kXAxis || part > kXAxis + 2)
    return false;
  twCamera* camera = ActiveCamera();
  if (!camera)
    return false;
  const int i = part - kXAxis;
  twVec3d position;
  GetPosition(&position);
  const twVec3d along = ToDouble(TransformPoint(data->axes[i] * data->handleLength[i]));
  const twLine3d axis(position, position + along);
  const twLine3d startRay = camera->Unproject(mouse_[0], mouse_[1]);
  const twLine3d ray = camera->Unproject(x, y);
  const twLine3d startLine(startRay.origin, startRay.origin + startRay.direction);
  const twLine3d line(ray.origin, ray.origin + ray.direction);
  // Parallel lines have no single closest point. The factors then keep the values of the step
  // before.
  if (Parallel(axis, startLine) || Parallel(axis, line))
    return false;
  twVec3d a, b, onLine;
  // `a` and `b` are the axis points nearest the start ray and the current ray; `onLine` only takes
  // the second result, which is not needed.
  axis.ClosestPoints(startLine, a, onLine);
  axis.ClosestPoints(line, b, onLine);

  // The handle line is drawn a fixed number of pixels long; a start that
  // close to the centre has no ratio to scale by, so the factor stays 1.
  double perUnit = camera->GetPixelsPerUnit(position);
  if (std::fabs(perUnit) < 1e-16)
    perUnit = 1e-16;
  const double start = (a - position).Length();
  float factor = 1.0f;
  // The pixel length is divided by the scale to get model units: a handle of 100 pixels at 10
  // pixels per unit is 10 units long, so the limit is 0.001. A start 2 units out dragged to 3
  // gives 1.5. Lengths have no sign, so passing the centre does not make the factor negative.
  if (start > kCentreShare * data->handleLength[i] / perUnit)
    factor = static_cast<float>((b - position).Length() / start);
  if (data->uniformLock)
    data->factors[0] = data->factors[1] = data->factors[2] = factor;
  else
    data->factors[i] = factor;
  return true;
}

bool twScaleWidget::EndDrag()
{
  // The drag's factors are lost here, so a caller that wants to apply them must read them before
  // EndDrag.
  ResetFactors();
  twVec3d start;
  GetStartPosition(&start);
  SetPosition(start.x, start.y, start.z);
  SetDragging(false);
  return false;
}
