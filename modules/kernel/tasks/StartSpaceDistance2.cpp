/*
 * Limits a section by straight distance from the start position. Prepare clears the reach state,
 * and twFrontReach runs the choice and stop logic, calling back here to measure a front's last
 * crossing and trim it.
 */
#include "StartSpaceDistance2.h"

#include "twFrontReach.h"
#include "twSphere3f.h"

bool StartSpaceDistance2::Prepare()
{
  const bool ok = twSimpleSwitch::Prepare();
  twFrontReach::Reset(*this);
  return ok;
}

void StartSpaceDistance2::ChooseFront() { twFrontReach::ChooseFront(*this); }

int StartSpaceDistance2::Hook4(bool)
{
  return twFrontReach::StopTest(*this, [this](PointList& list, float& distance) {
    const size_t n = list.size();
    const twVec3f last(list[n - 1].position[0], list[n - 1].position[1], list[n - 1].position[2]);
    distance = (last - startPosition).Length();
    // A single crossing has no previous point, so there is no segment to cut with the sphere.
    if (distance < limit || n < 2)
      return;
    const twVec3f previous(list[n - 2].position[0], list[n - 2].position[1], list[n - 2].position[2]);
    const twSphere3f sphere(startPosition, limit);
    double leaving = 0;
    double entering = 0;
    const twLine3f segment(previous, last);
    if (sphere.IntersectLine(segment, leaving, entering))
      MoveLastCrossing(list, segment.PointAt(static_cast<float>(leaving)));
  });
}
