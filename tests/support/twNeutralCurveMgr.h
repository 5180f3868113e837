#pragma once
// The curve operations answered neutrally (no curve, no node, no effect),
// for test doubles to derive from and override only what a test looks at;
// the object-manager part is the double's own.

#include "twCurveMgr.h"

class twNeutralCurveMgr : public virtual twCurveMgr {
public:
  int NewCurveIndex() override { return -1; }
  twCurve* CreateCurve(int, int) override { return nullptr; }
  twCurve* GetCurve(int) override { return nullptr; }
  bool DeleteCurve(int) override { return false; }
  twPointSet* GetCurvePointSet() override { return nullptr; }
  twCurveNode* GetNode(int) override { return nullptr; }
  void AddStartCurve(int, int) override {}
  void RemoveStartCurve(int, int) override {}
  void AddEndCurve(int, int) override {}
  void RemoveEndCurve(int, int) override {}
  int CreateNode(const ConstrainedPoint&) override { return -1; }
  void UpdateCurve(int, bool) override {}
  int MapObjectIndex(int index) override { return index; }
  void ReleaseAllObjects() override {}
  void ReleaseObject(int) override {}
  void UpdateCurves() override {}
};
