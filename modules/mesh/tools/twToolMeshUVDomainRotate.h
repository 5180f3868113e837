#pragma once
// twToolMeshUVDomainRotate: the rotate tool in a texture-coordinate
// layout.  While it is current the views show the layout of its UV set (5
// the first, 6 the second) flat in z = 0, with the ground grid in its
// second style, and only the widget's z ring turns: the edit turns
// coordinates in the layout's plane, never positions.  The three display
// flags the layout changes (long flag 0x20081, bool flags 0x10100 and
// 0x10123) are kept at entry and given back at exit.
//
// A layout has no frame matrix to turn, so the rotate task's frame switch
// (`turnFrame`, rotateFrame of its default record) is off while the tool
// is current and back as it was once it is left: the other rotate tools
// share that record.

#include "twToolMeshRotate.h"

#include <cstdint>

class twToolMeshUVDomainRotate : public twToolMeshRotate {
public:
  twToolMeshUVDomainRotate(int objectKind, int uvLayer);

  bool Enter(bool sameGroup) override;
  // The edit is finished in the layout, before the layout goes.
  void Exit(bool sameGroup) override;
  void AfterEnter() override;

private:
  uint8_t keptRotateFrame_ = 1;
};
