/*
 * Routes the walker's start and stop decisions through overridable hooks, ignoring the end kinds.
 */
#include "twSimpleSwitch.h"

int twSimpleSwitch::CheckStartEnd(int startKindOfCell, int)
{
  // Hook numbers run opposite to kinds: 1 reaches Hook3, 3 reaches Hook1.
  switch (startKindOfCell) {
  case 1:
    return Hook3();
  case 2:
    return Hook2();
  case 3:
    return Hook1();
  default:
    // Other kinds call no hook.
    return 2;
  }
}

int twSimpleSwitch::StopTest(int, bool starting) { return Hook4(starting); }

int twSimpleSwitch::Hook1() { return StartAtFace(); }

int twSimpleSwitch::Hook2() { return StartAtEdge(); }

int twSimpleSwitch::Hook3() { return StartAtVertex(); }

int twSimpleSwitch::Hook4(bool) { return 2; }
