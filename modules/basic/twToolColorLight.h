#pragma once
// The coloured light tool (tool 0x1022): the light tool with the meshes
// shown in their vertex colours, so that the operator aims the light at a
// coloured scan.  The colour mode stays after the tool is left.

#include "twToolLight.h"

class twToolColorLight : public twToolLight {
public:
  twToolColorLight();

  bool Enter(bool sameGroup) override;
};
