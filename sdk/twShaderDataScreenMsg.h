#pragma once
// The status-bar pass (shader 3): progress and status lines, drawn into the
// front buffer while a task runs.  It reads nothing of its record.

#include "twShaderData.h"

class twShaderDataScreenMsg : public twShaderData {
public:
  twShaderDataScreenMsg() : twShaderData(3) {}
};
