#pragma once
// The standard render passes: which records each pass holds, in drawing
// order.  The display manager builds them once at start-up; modules may
// empty, replace or extend a pass later.  The records made here belong to
// the pipeline and live as long as it does (the display manager's life):
// a module may keep pointing at a record after it emptied the pass.

#include "twDisplayMgr.h"
#include "twShaderData.h"

#include <map>
#include <memory>
#include <vector>

class twRenderPipeline {
public:
  // Fills the passes when there are none yet; a second call leaves every
  // pass and record as it is.
  void Build(std::map<int, twPassList>& passes);

private:
  std::vector<std::unique_ptr<twShaderData>> records_;
};
