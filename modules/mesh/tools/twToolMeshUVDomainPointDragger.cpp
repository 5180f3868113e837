#include "twToolMeshUVDomainPointDragger.h"

// The layout shown is the value the flat view gives long flag 0x20081.
twToolMeshUVDomainPointDragger::twToolMeshUVDomainPointDragger(int objectKind, bool stickyPick, int uvLayer)
    : twToolMeshPointDragger(objectKind, stickyPick)
{
  viewModeStyle = uvLayer;
}

bool twToolMeshUVDomainPointDragger::Enter(bool sameGroup)
{
  EnterFlatView();
  return twToolMeshPointDragger::Enter(sameGroup);
}

void twToolMeshUVDomainPointDragger::Exit(bool sameGroup)
{
  LeaveFlatView();
  twToolMeshPointDragger::Exit(sameGroup);
}

void twToolMeshUVDomainPointDragger::AfterEnter() { ShowGridMode1(); }
