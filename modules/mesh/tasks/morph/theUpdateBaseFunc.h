#pragma once
// What the vertex functors that move the walked mesh along its tentacles
// share: the database manager and the tentacles of the walked vertex set,
// fetched once per pass in Begin.  A mesh without tentacles is skipped.

#include "twAttributeTypes.h"
#include "twPointFunc.h"

class twDataBaseMgr;

class theUpdateBaseFunc : public twPointFunc {
public:
  void Begin() override;
  bool ProcessAll(int value) override;

protected:
  theUpdateBaseFunc() = default;

  twDataBaseMgr* database_ = nullptr;
  ConstrainedPointEx* tentacles_ = nullptr;
};
