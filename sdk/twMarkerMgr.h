#pragma once
// The marker manager: points placed on mesh surfaces, an object manager
// under type code 0x16000000.  No module of this system registers one, so
// twDataBaseMgr::GetMarkerMgr answers null and every marker step of the
// tasks and tools does nothing; an implementation in its place keeps the
// calls declared here (indices from creation, surface points and positions
// as below).  Its objects are reached through the twObjectMgr side: first
// and next index, GetObject, selection, DeleteObject(index, notify).
//
// Other names callers use:
//   GetMarker(index)            -> GetObject(index) (locked state of the marker)
//   GetMarkerNormal(out, index) -> GetMarkerNormal(out, index, 1, 0)

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twObjectMgr.h"
#include "twVec3.h"

#include <vector>

class twMarkerFunc;

class twMarkerMgr : public virtual twObjectMgr {
public:
  // A marker of the given kind (0x16000000 for ordinary markers) at a
  // surface point, usually {3, mesh, face, u, v}; -1 on failure.
  virtual int CreateMarker(const ConstrainedPoint& point, int kind) = 0;
  // Kind 0 when the marker does not stand on a surface.
  virtual ConstrainedPoint GetMarkerPoint(int marker) = 0;
  virtual void SetMarkerPoint(int marker, const ConstrainedPoint& point) = 0;
  // From a curve point: the surface point followed by its position.
  virtual void SetMarkerPointEx(int marker, const ConstrainedPointEx& point) = 0;
  // False, out untouched, for an index without a marker.
  virtual bool GetMarkerPosition(float out[3], int marker, int flag) = 0;
  // rings: the neighbourhood the normal is averaged over (3 for the align
  // tool, 10 for the turntable calibration).
  virtual bool GetMarkerNormal(float out[3], int marker, int rings, int flag) = 0;
  virtual int GetMarkerKind(int marker) = 0;
  // The marker editor's vertex tolerance is half of it.
  virtual float GetMarkerSize() = 0;
  virtual void SetMarkerTarget(int marker, const float position[3]) = 0;
  virtual void MoveMarkerToTarget(int marker) = 0;
  // The hole fill task walks with (functor, 0, true).
  virtual bool ApplyMarkerFunc(twMarkerFunc* func, int mode, bool all) = 0;
  // Every marker tool switches with 1 on entering.
  virtual void SetMode(int mode) = 0;
  // Wheel and arrow-key stepping through the markers, count markers at a
  // time.
  virtual void StepPrevious(int count) = 0;
  virtual void StepNext(int count) = 0;
  // Called without a fixed meaning: the marker editor's Shift+A on each
  // selected marker, and the edit-marker task's operation 2 with its value.
  virtual void MarkerAction(int marker) = 0;
  virtual void Command(int value) = 0;

  // Markers stand on an object's surface: they go before its topology
  // changes.
  virtual void ReleaseObject(int objectIndex) = 0;
  virtual void ReleaseAllObjects() = 0;

  // The marker's position without touching its surface point.
  virtual void SetMarkerPosition(int marker, const twVec3f& position) = 0;
  // The markers a touch prober has placed, oldest first.
  virtual std::vector<int> GetProbeList() = 0;
  virtual void AppendProbe(int marker) = 0;
  virtual void RemoveLastProbe() = 0;
  virtual void ClearProbeList() = 0;
  // A prober is done with its probe list.
  virtual void EndProbing() = 0;
};
