#pragma once
// The meshes as they are shown.  `targetKind` 0 draws the meshes of kind
// 0x12000000, 1 the constrained meshes (0x1a000000), 3 kind 0x18000000;
// `renderStyle` picks one of the shader's styles 0 to 8; `flagA` and
// `flagB` together pick the face traversal (A the meshes not selected, B
// the selected ones; both false: nothing is drawn); with `flagC` the drawn
// faces are also marked.  The selection-update styles count `param` down
// once each and, with `flagD`, forget the recent selection changes on the
// pass that finds it at 1.  `factor` goes to the false-colour functors.

#include "twShaderData.h"

class twShaderDataTriMeshVisible : public twShaderData {
public:
  twShaderDataTriMeshVisible() : twShaderData(0x30001) {}

  int32_t renderStyle = 0;
  int32_t targetKind = 0;
  bool flagA = true;
  bool flagB = true;
  bool flagC = false;
  bool flagD = true;
  int32_t param = 0;
  float factor = 0.66f;
};
