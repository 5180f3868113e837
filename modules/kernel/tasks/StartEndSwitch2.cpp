/*
 * Walks towards an end element or a free end position, steering by the squared distance from the
 * last crossing to the end. CheckStartEnd must run first: it fills endFaces, which StopTest looks
 * up for each face entered. When the end is not met, StopTest hands over to the hook for the end
 * kind, and subclasses change the walk there.
 */
#include "StartEndSwitch2.h"

#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>

void StartEndSwitch2::FillEndFaces()
{
  endFaces.clear();
  for (const int f : FacesAround(endKind, endVertex, endEdge, endFace))
    if (!IsOutside(f))
      endFaces.insert(f);
}

int StartEndSwitch2::FreeEndIn(const std::vector<int>& candidates)
{
  for (const int f : candidates)
    if (!IsOutside(f))
      if (const int r = PushEndIfIn(f))
        return r;
  return 0;
}

int StartEndSwitch2::CheckStartEnd(int startKindOfCell, int endKindOfCell)
{
  FillEndFaces();
  if (startKindOfCell == 3 && IsOutside(startFace))
    return 2;
  if (startKindOfCell == 1 && endKindOfCell == 1 && startVertex == endVertex)
    return 1;
  // A free start walks as a vertex start.
  const std::vector<int> around = FacesAround(startKind == 0 ? 1 : startKind, startVertex, startEdge, startFace);
  if (endKindOfCell == 0) {
    if (const int r = FreeEndIn(around))
      return r;
  } else {
    for (const int f : around)
      if (f >= 0 && endFaces.count(f)) {
        PushEnd();
        return 1;
      }
  }
  return StartWalk(startKindOfCell);
}

int StartEndSwitch2::StopTest(int endKindOfTest, bool starting)
{
  value = (position - endPosition).LengthSquared();
  if (endKindOfTest == 0) {
    if (IsOutside(face)) {
      MarkActiveFinished();
      // Returning here keeps the distance of a crossing at the mesh border away from the rising
      // test in Hook1.
      return 0;
    }
    if (const int r = PushEndIfIn(face))
      return r;
  } else if (IsOutside(face)) {
    MarkActiveFinished();
  } else if (endFaces.count(face)) {
    PushEnd();
    return 1;
  }
  if (starting) {
    // The starting call only lowers best; the hooks judge progress from the next crossing on.
    best = std::min(best, value);
    return 0;
  }
  return endKindOfTest == 0 ? Hook1() : endKindOfTest == 1 ? Hook2() : endKindOfTest == 2 ? Hook3() : Hook4();
}

int StartEndSwitch2::Hook1() { return ValueRising(); }

int StartEndSwitch2::Hook2() { return 0; }

int StartEndSwitch2::Hook3() { return 0; }

int StartEndSwitch2::Hook4()
{
  best = std::min(best, value);
  return 0;
}
