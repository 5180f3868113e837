#pragma once
// The patch manager: the patches of the composite surfaces, an object
// manager under type code 0x15000000.  No module of this system registers
// one, so twDataBaseMgr::GetPatchMgr answers null and the steps that read
// patches do nothing; an implementation in its place keeps the calls
// declared here.  A patch is addressed by its object index in the manager.

#include "twObjectMgr.h"

class twNURBSSurface;

class twPatchMgr : public virtual twObjectMgr {
public:
  // The patch's NURBS representation; null for a patch without one (or an
  // index without a patch).
  virtual twNURBSSurface* GetNURBSSurface(int patch) = 0;
};
