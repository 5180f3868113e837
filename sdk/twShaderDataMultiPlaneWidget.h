#pragma once
// The render record of the multi-plane widget's shader: one member record
// per member widget, each naming the shader that draws it and carrying the
// member to hand to that shader.

#include "twShaderData.h"

#include <vector>

class twWidget;

class twShaderDataMultiPlaneWidget : public twShaderData {
public:
  struct Member {
    twShaderData* record = nullptr;  // not owned
    twWidget* widget = nullptr;
  };

  twShaderDataMultiPlaneWidget() : twShaderData(0xa000c) {}

  int32_t count = 0;
  std::vector<Member> members;
};
