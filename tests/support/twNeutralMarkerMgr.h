#pragma once
// The marker operations answered neutrally (no marker, no position, no
// effect), for test doubles to derive from and override only what a test
// looks at; the object-manager part is the double's own.

#include "twMarkerMgr.h"

class twNeutralMarkerMgr : public virtual twMarkerMgr {
public:
  int CreateMarker(const ConstrainedPoint&, int) override { return -1; }
  ConstrainedPoint GetMarkerPoint(int) override
  {
    ConstrainedPoint none;
    none.kind = 0;
    return none;
  }
  void SetMarkerPoint(int, const ConstrainedPoint&) override {}
  void SetMarkerPointEx(int, const ConstrainedPointEx&) override {}
  bool GetMarkerPosition(float*, int, int) override { return false; }
  bool GetMarkerNormal(float*, int, int, int) override { return false; }
  int GetMarkerKind(int) override { return 0; }
  float GetMarkerSize() override { return 0.0f; }
  void SetMarkerTarget(int, const float*) override {}
  void MoveMarkerToTarget(int) override {}
  bool ApplyMarkerFunc(twMarkerFunc*, int, bool) override { return false; }
  void SetMode(int) override {}
  void StepPrevious(int) override {}
  void StepNext(int) override {}
  void MarkerAction(int) override {}
  void Command(int) override {}
  void ReleaseObject(int) override {}
  void ReleaseAllObjects() override {}
  void SetMarkerPosition(int, const twVec3f&) override {}
  std::vector<int> GetProbeList() override { return {}; }
  void AppendProbe(int) override {}
  void RemoveLastProbe() override {}
  void ClearProbeList() override {}
  void EndProbing() override {}
};
