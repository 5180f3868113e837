#pragma once
// twToolMeshUVDomainPointDragger: the vertex dragger in a texture-coordinate
// layout.  While it is current the views show the layout of its UV set (5
// the first, 6 the second) flat in z = 0, with the ground grid in its
// second style; the drag moves UVs, never positions.  The three display
// flags the layout changes (long flag 0x20081, bool flags 0x10100 and
// 0x10123) are kept at entry and given back at exit.

#include "twToolMeshPointDragger.h"

class twToolMeshUVDomainPointDragger : public twToolMeshPointDragger {
public:
  twToolMeshUVDomainPointDragger(int objectKind, bool stickyPick, int uvLayer);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void AfterEnter() override;
};
