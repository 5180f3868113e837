#pragma once
// The marker manager: points placed on mesh surfaces, an object manager
// under type code 0x16000000.  No module of this system registers one, so
// twDataBaseMgr::GetMarkerMgr answers null and every marker step of the
// tools does nothing; an implementation in its place keeps the calls
// declared here.  Only the operations the tool base and the database
// manager call are declared so far, in the manager's order.

#include "twObjectMgr.h"

class twMarkerMgr : public virtual twObjectMgr {
public:
  // Wheel and arrow-key stepping through the markers, count markers at a
  // time.
  virtual void StepPrevious(int count) = 0;
  virtual void StepNext(int count) = 0;

  // Markers stand on an object's surface: they go before its topology
  // changes.
  virtual void ReleaseObject(int objectIndex) = 0;
  virtual void ReleaseAllObjects() = 0;
};
