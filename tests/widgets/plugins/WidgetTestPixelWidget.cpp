/*
 * A press stores the offset from pointer to handle, and each drag adds it back to the pointer, so
 * the handle does not jump when grabbed off centre.
 */
#include "WidgetTestPixelWidget.h"

#include <cmath>

WidgetTestPixelWidget::WidgetTestPixelWidget() { SetData(new twWidgetData); }

bool WidgetTestPixelWidget::Pick(float x, float y, int* part)
{
  // The reach is a square with its edge included: 10 pixels off in both x and y still hits.
  const bool hit = std::fabs(x - position_.x) <= kReach && std::fabs(y - position_.y) <= kReach;
  if (part)
    *part = hit ? 0 : kNoPart;
  return hit;
}

bool WidgetTestPixelWidget::BeginDrag(float x, float y)
{
  int part = kNoPart;
  if (!Pick(x, y, &part))
    return false;
  grabX_ = position_.x - x;
  grabY_ = position_.y - y;
  return SetActivePart(part);
}

bool WidgetTestPixelWidget::Drag(float x, float y)
{
  if (!WidgetDragging())
    return false;
  const double nx = x + grabX_, ny = y + grabY_;
  // Reports no change when the handle would stay where it is.
  if (nx == position_.x && ny == position_.y)
    return false;
  SetPosition(nx, ny, position_.z);
  return true;
}

bool WidgetTestPixelWidget::EndDrag()
{
  SetActivePart(kNoPart);
  return true;
}
