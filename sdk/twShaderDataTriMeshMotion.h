#pragma once
// The meshes while the view moves.

#include "twShaderData.h"

class twShaderDataTriMeshMotion : public twShaderData {
public:
  twShaderDataTriMeshMotion() : twShaderData(0x30005) {}
};
