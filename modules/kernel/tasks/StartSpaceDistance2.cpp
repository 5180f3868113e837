#include "StartSpaceDistance2.h"

#include "twSphere3f.h"

bool StartSpaceDistance2::Prepare()
{
  const bool ok = twSimpleSwitch::Prepare();
  reachedA = reachedB = false;
  distanceA = distanceB = 0.0f;
  return ok;
}

void StartSpaceDistance2::ChooseFront()
{
  if (finishedA || reachedA)
    LoadFront(1);
  if (finishedB || reachedB)
    LoadFront(0);
}

int StartSpaceDistance2::Hook1() { return StartAtFace(); }

int StartSpaceDistance2::Hook2() { return StartAtEdge(); }

int StartSpaceDistance2::Hook3() { return StartAtVertex(); }

int StartSpaceDistance2::Hook4(bool)
{
  if (startKind == 3 && face == startFace)
    return 1;
  PointList& list = *current;
  bool& reached = front == 0 ? reachedA : reachedB;
  float& distance = front == 0 ? distanceA : distanceB;
  if (!list.empty()) {
    // A front that left the mesh can go no further: without this it would
    // be chosen again and again.
    if (IsOutside(face))
      MarkActiveFinished();
    if (!reached) {
      const size_t n = list.size();
      const twVec3f last(list[n - 1].position[0], list[n - 1].position[1], list[n - 1].position[2]);
      distance = (last - startPosition).Length();
      if (distance >= limit) {
        if (n >= 2) {
          const twVec3f previous(list[n - 2].position[0], list[n - 2].position[1], list[n - 2].position[2]);
          const twSphere3f sphere(startPosition, limit);
          double leaving = 0;
          double entering = 0;
          const twLine3f segment(previous, last);
          if (sphere.IntersectLine(segment, leaving, entering))
            MoveLastCrossing(list, segment.PointAt(static_cast<float>(leaving)));
        }
        reached = true;
      }
    }
  }
  return (finishedA || reachedA) && (finishedB || reachedB) ? 1 : 0;
}
