/*
 * Runs a start-end walk in which hole ids count as valid meeting places, so an end on the mesh
 * boundary can be reached from outside the surface. CheckStartEnd compares the entries around the
 * start with those around the end before any walk, and StopTest repeats the comparison for the
 * active front's entry. A free end is instead met by projecting it into the faces passed.
 */
#include "StartEndSwitchFlexAbleEnd.h"

#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<int>& list, int element)
{
  // -1 is no entry at all, never a face or a hole.
  return element != -1 && std::find(list.begin(), list.end(), element) != list.end();
}

}  // namespace

std::vector<int> StartEndSwitchFlexAbleEnd::EndEntries() { return FacesAround(endKind, endVertex, endEdge, endFace); }

int StartEndSwitchFlexAbleEnd::CheckStartEnd(int startKindOfCell, int endKindOfCell)
{
  const std::vector<int> around = FacesAround(startKindOfCell, startVertex, startEdge, startFace);
  if (endKindOfCell == 0) {
    // Every face entry is tried, hidden faces too; one that cannot be read
    // fails the check.
    for (const int f : around)
      if (f >= 0)
        if (const int r = PushEndIfIn(f))
          return r;
  } else {
    if (startKindOfCell == 1 && endKindOfCell == 1 && startVertex == endVertex)
      return 1;
    bool met = false;
    if (endKindOfCell == 1) {
      for (const int f : around)
        if (f != -1 && faces->IsVertexOnHole(endVertex, f))
          met = true;
    } else {
      const std::vector<int> entries = EndEntries();
      for (const int f : around)
        if (Contains(entries, f))
          met = true;
    }
    if (met) {
      PushEnd();
      return 1;
    }
  }
  return StartWalk(startKindOfCell);
}

int StartEndSwitchFlexAbleEnd::StopTest(int endKindOfTest, bool starting)
{
  value = (position - endPosition).LengthSquared();
  if (endKindOfTest == 0) {
    // A free end needs a real face to project into, so holes, ids out of range and unused faces
    // all finish the front.
    if (face < 0 || face >= faces->GetNumElements() || !faces->IsElementUsed(face)) {
      MarkActiveFinished();
      return 0;
    }
    if (const int r = PushEndIfIn(face))
      return r;
  } else if (Contains(EndEntries(), face)) {
    // This test precedes the one for negative entries, because a hole id beside the end element is
    // a meeting and not a front that got lost.
    PushEnd();
    return 1;
  } else if (face < 0) {
    MarkActiveFinished();
  }
  if (starting) {
    best = std::min(best, value);
    return 0;
  }
  return endKindOfTest == 0 ? Hook1() : endKindOfTest == 1 ? Hook2() : endKindOfTest == 2 ? Hook3() : Hook4();
}

int StartEndSwitchFlexAbleEnd::Hook1() { return ValueRising(); }

int StartEndSwitchFlexAbleEnd::Hook2() { return 0; }

int StartEndSwitchFlexAbleEnd::Hook3() { return 0; }

int StartEndSwitchFlexAbleEnd::Hook4()
{
  // An equal distance still counts as progress: with best at 4, a value of 4 walks on and 5
  // finishes the front.
  if (value > best)
    MarkActiveFinished();
  else
    best = value;
  return 0;
}
