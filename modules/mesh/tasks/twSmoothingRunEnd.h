#pragma once
// The end of a smoothing run, however it leaves (done, aborted, thrown
// out of): the hole rims get back only the locks this run took, the mesh
// manager stops reporting progress and the application's progress ends.

#include "theLockHoleFunc.h"
#include "twApp.h"
#include "twSurfaceMgr.h"

class twSmoothingRunEnd {
public:
  twSmoothingRunEnd(twApp& app, twSurfaceMgr& meshes, theLockHoleFunc& rims) : app_(app), meshes_(meshes), rims_(rims)
  {
  }
  twSmoothingRunEnd(const twSmoothingRunEnd&) = delete;
  twSmoothingRunEnd& operator=(const twSmoothingRunEnd&) = delete;
  ~twSmoothingRunEnd()
  {
    rims_.UnlockAll();
    meshes_.SetProgressRange(false, 0, 0);
    app_.EndProgress();
  }

private:
  twApp& app_;
  twSurfaceMgr& meshes_;
  theLockHoleFunc& rims_;
};
