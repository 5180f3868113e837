#pragma once
// twToolMeshUVDomainScale: the scale tool in a texture-coordinate layout.
// While it is current the views show the layout of its UV set (5 the
// first, 6 the second) flat in z = 0, with the ground grid in its second
// style, and the widget's z handle is off: the edit moves coordinates in
// the layout's plane, never positions.  The three display flags the layout
// changes (long flag 0x20081, bool flags 0x10100 and 0x10123) are kept at
// entry and given back at exit.

#include "twToolMeshScale.h"

class twToolMeshUVDomainScale : public twToolMeshScale {
public:
  twToolMeshUVDomainScale(int objectKind, int uvLayer);

  bool Enter(bool sameGroup) override;
  // The edit is finished in the layout, before the layout goes.
  void Exit(bool sameGroup) override;
  void AfterEnter() override;
};
