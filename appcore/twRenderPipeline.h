#pragma once
// The standard render passes: which records each pass holds, in drawing
// order.  The display manager builds them once at start-up; modules may
// empty, replace or extend a pass later, but the records made here are
// never deleted.

#include "twDisplayMgr.h"

#include <map>

class twRenderPipeline {
public:
  // Fills the passes when there are none yet; a second call leaves every
  // pass and record as it is.
  static void Build(std::map<int, twPassList>& passes);
};
