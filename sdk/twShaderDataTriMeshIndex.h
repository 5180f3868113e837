#pragma once
// Pick numbers of mesh elements drawn as colours.  `pickMode` 0 the
// visible meshes, 1 through the selection layer, 2 to 4 angle-based with
// `angle` in degrees.

#include "twShaderData.h"

class twShaderDataTriMeshIndex : public twShaderData {
public:
  twShaderDataTriMeshIndex() : twShaderData(0x30003) {}

  int32_t targetKind = 0;
  int32_t pickMode = 0;
  bool pickFlag = false;
  float angle = 45.0f;
  int32_t param = 0;
};
