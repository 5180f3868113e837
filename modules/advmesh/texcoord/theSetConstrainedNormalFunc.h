#pragma once
// The normal of every vertex of a constrained mesh becomes the normal of
// the constraining surface at the vertex's surface point (vertex attribute
// 32), stored in vertex attribute 58.  A vertex whose point cannot be
// evaluated keeps the normal it had (zero in a new attribute).

#include "twPointFunc.h"

class twDataBaseMgr;

class theSetConstrainedNormalFunc : public twPointFunc {
public:
  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  void End() override;

private:
  twDataBaseMgr* database_ = nullptr;
  bool ready_ = false;
};
