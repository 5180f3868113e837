#include "CrossSectionSwitch2.h"

void CrossSectionSwitch2::ChooseFront()
{
  // One front walks until it ends, so that a closed section stays in one
  // list.
  if (finishedA)
    LoadFront(1);
  if (finishedB)
    LoadFront(0);
}

int CrossSectionSwitch2::Hook1() { return StartAtFace(); }

int CrossSectionSwitch2::Hook2() { return StartAtEdge(); }

int CrossSectionSwitch2::Hook3() { return StartAtVertex(); }

int CrossSectionSwitch2::Hook4(bool starting)
{
  if (!starting && startKind == 3 && face == startFace)
    return 1;
  if (IsOutside(face))
    MarkActiveFinished();
  return 0;
}
