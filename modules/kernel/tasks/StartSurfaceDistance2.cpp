#include "StartSurfaceDistance2.h"

bool StartSurfaceDistance2::Prepare()
{
  const bool ok = twSimpleSwitch::Prepare();
  reachedA = reachedB = false;
  distanceA = distanceB = 0.0f;
  return ok;
}

void StartSurfaceDistance2::ChooseFront()
{
  if (finishedA || reachedA)
    LoadFront(1);
  if (finishedB || reachedB)
    LoadFront(0);
}

int StartSurfaceDistance2::Hook1() { return StartAtFace(); }

int StartSurfaceDistance2::Hook2() { return StartAtEdge(); }

int StartSurfaceDistance2::Hook3() { return StartAtVertex(); }

int StartSurfaceDistance2::Hook4(bool)
{
  if (startKind == 3 && face == startFace)
    return 1;
  PointList& list = *current;
  bool& reached = front == 0 ? reachedA : reachedB;
  float& distance = front == 0 ? distanceA : distanceB;
  if (!list.empty()) {
    if (IsOutside(face))
      MarkActiveFinished();
    if (!reached) {
      const size_t n = list.size();
      const twVec3f last(list[n - 1].position[0], list[n - 1].position[1], list[n - 1].position[2]);
      const float before = distance;
      if (n >= 2) {
        const twVec3f previous(list[n - 2].position[0], list[n - 2].position[1], list[n - 2].position[2]);
        distance += (last - previous).Length();
        if (distance >= limit && distance > before) {
          // Back along the last segment by the overshoot.
          const float back = (distance - limit) / (distance - before);
          MoveLastCrossing(list, last + (previous - last) * back);
        }
      } else if (distance == 0.0f) {
        distance = (last - startPosition).Length();
      }
      if (distance >= limit)
        reached = true;
    }
  }
  return (finishedA || reachedA) && (finishedB || reachedB) ? 1 : 0;
}
