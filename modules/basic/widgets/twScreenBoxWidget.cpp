/*
 * Edits the first and last keys of a Bezier profile directly in window pixels. BeginDrag records
 * which handle was grabbed, and Drag writes the mouse position into that key, limited by the
 * record's lock and clamp settings. The position is written as it is, not as an offset, so no
 * start point has to be kept.
 */
#include "twScreenBoxWidget.h"

#include <cmath>

namespace {

constexpr float kGrab = 5.0f;  // pixels, in x and in y

// The zone is a square with its border included: a point at (100, 50) is hit from 95 to 105 in x
// and from 45 to 55 in y.
bool Near(float x, float y, float px, float py) { return std::fabs(x - px) <= kGrab && std::fabs(y - py) <= kGrab; }

float Clamp(float y, float low, float high) { return y < low ? low : (y > high ? high : y); }

}  // namespace

twScreenBoxWidget::twScreenBoxWidget() { SetData(new twScreenBoxWidgetData); }

bool twScreenBoxWidget::Pick(float x, float y, int*)
{
  twScreenBoxWidgetData* data = Data();
  const auto& keys = data->profile.Keys();
  if (keys.size() < 2)
    return false;
  const twBezierKey& first = keys.front();
  const twBezierKey& last = keys.back();
  return Near(x, y, first.x, first.y) || Near(x, y, last.x, last.y);
}

bool twScreenBoxWidget::BeginDrag(float x, float y)
{
  twScreenBoxWidgetData* data = Data();
  const auto& keys = data->profile.Keys();
  if (keys.size() < 2)
    return false;
  int part = kNoPart;
  // Where both handles lie under the mouse, the first key's handle wins.
  if (Near(x, y, keys.front().out_x, keys.front().out_y))
    part = kFirstHandle;
  else if (Near(x, y, keys.back().in_x, keys.back().in_y))
    part = kLastHandle;
  else
    return false;
  data->activePart = part;
  SetDragging(true);
  return true;
}

bool twScreenBoxWidget::Drag(float x, float y)
{
  twScreenBoxWidgetData* data = Data();
  const int count = static_cast<int>(data->profile.Keys().size());
  twBezierKey* first = data->profile.KeyAt(0);
  twBezierKey* last = data->profile.KeyAt(count - 1);
  if (!first || count < 2)
    return false;
  const float xmin = data->box[0], ymin = data->box[1], xmax = data->box[2], ymax = data->box[3];
  // Only activePart decides here, not the dragging flag, so a caller can set an end point part and
  // call Drag without BeginDrag.
  switch (data->activePart) {
  case kFirstHandle:
    first->out_x = x;
    // The lock holds the first handle on the top edge and the last one on the bottom edge; x stays
    // free.
    first->out_y = data->handleLock ? ymax : y;
    return true;
  case kLastHandle:
    last->in_x = x;
    last->in_y = data->handleLock ? ymin : y;
    return true;
  case kFirstPoint:
    // With a box from (10, 20) to (110, 220), a mouse at (50, 250) puts the first point at (10,
    // 220): x is pinned to the left edge and y is limited.
    first->x = data->clamp ? xmin : x;
    first->y = data->clamp ? Clamp(y, ymin, ymax) : y;
    return true;
  case kLastPoint:
    last->x = data->clamp ? xmax : x;
    last->y = data->clamp ? Clamp(y, ymin, ymax) : y;
    return true;
  default:
    return false;
  }
}
