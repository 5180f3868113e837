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

std::vector<int> StartEndSwitchFlexAbleEnd::EndEntries()
{
  switch (endKind) {
  case 1:
    return mesh->GetVertexFaces(endVertex);
  case 2: {
    int sides[2] = {-1, -1};
    if (!mesh->FindEdgeFaces(endEdge[0], endEdge[1], sides))
      return {};
    return {sides[0], sides[1]};
  }
  case 3:
    return {endFace};
  default:
    return {};
  }
}

void StartEndSwitchFlexAbleEnd::PushEnd()
{
  if (end)
    current->push_back(*end);
}

int StartEndSwitchFlexAbleEnd::CheckStartEnd(int startKindOfCell, int endKindOfCell)
{
  std::vector<int> around;
  if (startKindOfCell == 1) {
    around = mesh->GetVertexFaces(startVertex);
  } else if (startKindOfCell == 2) {
    int sides[2] = {-1, -1};
    if (mesh->FindEdgeFaces(startEdge[0], startEdge[1], sides))
      around = {sides[0], sides[1]};
  } else {
    around = {startFace};
  }
  if (endKindOfCell == 0) {
    for (const int f : around) {
      if (f < 0)
        continue;
      ConstrainedPointEx p;
      bool readable = false;
      if (ProjectEndInto(f, p, &readable)) {
        current->push_back(p);
        return 1;
      }
      if (!readable)
        return 2;
    }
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
  switch (startKindOfCell) {
  case 1:
    return StartAtVertex();
  case 2:
    return StartAtEdge();
  case 3:
    return StartAtFace();
  default:
    return 2;
  }
}

int StartEndSwitchFlexAbleEnd::StopTest(int endKindOfTest, bool starting)
{
  value = (position - endPosition).LengthSquared();
  if (endKindOfTest == 0) {
    if (face < 0 || face >= faces->GetNumElements() || !faces->IsElementUsed(face)) {
      MarkActiveFinished();
      return 0;
    }
    ConstrainedPointEx p;
    bool readable = false;
    if (ProjectEndInto(face, p, &readable)) {
      current->push_back(p);
      return 1;
    }
    if (!readable)
      return 2;
    if (!starting)
      return Hook1();
    best = std::min(best, value);
    return 0;
  }
  if (Contains(EndEntries(), face)) {
    PushEnd();
    return 1;
  }
  if (face < 0)
    MarkActiveFinished();
  if (starting) {
    best = std::min(best, value);
    return 0;
  }
  return endKindOfTest == 1 ? Hook2() : endKindOfTest == 2 ? Hook3() : Hook4();
}

int StartEndSwitchFlexAbleEnd::Hook1()
{
  if (value > best)
    return 2;
  best = value;
  return 0;
}

int StartEndSwitchFlexAbleEnd::Hook2() { return 0; }

int StartEndSwitchFlexAbleEnd::Hook3() { return 0; }

int StartEndSwitchFlexAbleEnd::Hook4()
{
  if (value > best)
    MarkActiveFinished();
  else
    best = value;
  return 0;
}
