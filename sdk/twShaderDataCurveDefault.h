#pragma once
// The curves as they are shown (no module of this system draws them).

#include "twShaderData.h"

#include <optional>
#include <set>

class twShaderDataCurveDefault : public twShaderData {
public:
  twShaderDataCurveDefault() : twShaderData(0x40001) {}

  int32_t curveStyle = 0;
  bool flagA = false;
  bool flagB = true;
  int32_t param = 0;
  // The curves a tool asks the record to draw; absent until a tool makes
  // the set.  A tool that traces its own curve keeps exactly that curve's
  // index here.
  std::optional<std::set<int>> curveIndices;
};
