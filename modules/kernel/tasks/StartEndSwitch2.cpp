#include "StartEndSwitch2.h"

#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>

std::vector<int> StartEndSwitch2::StartFaces()
{
  switch (startKind == 0 ? 1 : startKind) {
  case 1:
    return mesh->GetVertexFaces(startVertex);
  case 2: {
    int sides[2] = {-1, -1};
    if (!mesh->FindEdgeFaces(startEdge[0], startEdge[1], sides))
      return {};
    return {sides[0], sides[1]};
  }
  case 3:
    return {startFace};
  default:
    return {};
  }
}

void StartEndSwitch2::FillEndFaces()
{
  endFaces.clear();
  std::vector<int> touching;
  switch (endKind) {
  case 1:
    touching = mesh->GetVertexFaces(endVertex);
    break;
  case 2: {
    int sides[2] = {-1, -1};
    if (mesh->FindEdgeFaces(endEdge[0], endEdge[1], sides))
      touching = {sides[0], sides[1]};
    break;
  }
  case 3:
    touching = {endFace};
    break;
  }
  for (const int f : touching)
    if (!IsOutside(f))
      endFaces.insert(f);
}

int StartEndSwitch2::FreeEndIn(const std::vector<int>& candidates)
{
  for (const int f : candidates) {
    if (IsOutside(f))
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
  return 0;
}

void StartEndSwitch2::PushEnd()
{
  if (end)
    current->push_back(*end);
}

int StartEndSwitch2::CheckStartEnd(int startKindOfCell, int endKindOfCell)
{
  FillEndFaces();
  if (startKindOfCell == 3 && IsOutside(startFace))
    return 2;
  if (startKindOfCell == 1 && endKindOfCell == 1 && startVertex == endVertex)
    return 1;
  const std::vector<int> around = StartFaces();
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

int StartEndSwitch2::StopTest(int endKindOfTest, bool starting)
{
  value = (position - endPosition).LengthSquared();
  if (endKindOfTest == 0) {
    if (IsOutside(face)) {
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
  if (IsOutside(face)) {
    MarkActiveFinished();
  } else if (endFaces.count(face)) {
    PushEnd();
    return 1;
  }
  if (starting) {
    best = std::min(best, value);
    return 0;
  }
  return endKindOfTest == 1 ? Hook2() : endKindOfTest == 2 ? Hook3() : Hook4();
}

int StartEndSwitch2::ValueRising()
{
  if (value > best)
    return 2;
  best = value;
  return 0;
}

int StartEndSwitch2::Hook1() { return ValueRising(); }

int StartEndSwitch2::Hook2() { return 0; }

int StartEndSwitch2::Hook3() { return 0; }

int StartEndSwitch2::Hook4()
{
  best = std::min(best, value);
  return 0;
}
