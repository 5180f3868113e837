/*
 * Limits a section by its length along the surface, adding up one segment per crossing in the
 * front's own distance. Prepare must reset that sum before a run.
 */
#include "StartSurfaceDistance2.h"

#include "twFrontReach.h"

bool StartSurfaceDistance2::Prepare()
{
  const bool ok = twSimpleSwitch::Prepare();
  twFrontReach::Reset(*this);
  return ok;
}

void StartSurfaceDistance2::ChooseFront() { twFrontReach::ChooseFront(*this); }

int StartSurfaceDistance2::Hook4(bool)
{
  return twFrontReach::StopTest(*this, [this](PointList& list, float& distance) {
    const size_t n = list.size();
    const twVec3f last(list[n - 1].position[0], list[n - 1].position[1], list[n - 1].position[2]);
    const float before = distance;
    if (n >= 2) {
      const twVec3f previous(list[n - 2].position[0], list[n - 2].position[1], list[n - 2].position[2]);
      distance += (last - previous).Length();
      // Requiring growth also keeps a segment of zero length from dividing by zero.
      if (distance >= limit && distance > before) {
        // Back along the last segment by the overshoot.
        const float back = (distance - limit) / (distance - before);
        // With limit 10 and a length going from 8 to 12, back is 0.5: the segment's midpoint.
        MoveLastCrossing(list, last + (previous - last) * back);
      }
    } else if (distance == 0.0f) {
      distance = (last - startPosition).Length();
    }
  });
}
