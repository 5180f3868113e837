#pragma once
// Gives every walked vertex of the morphing source the colour of the target
// where its tentacle ends.  A vertex whose tentacle finds no colour there
// (unattached, or a target without colours or texture) keeps its own; a
// mesh without tentacles is left alone.

#include "twPointFunc.h"

struct ConstrainedPointEx;
class twDataBaseMgr;

class theXferMeshColorFunc : public twPointFunc {
public:
  theXferMeshColorFunc() = default;

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  twDataBaseMgr* database_ = nullptr;
  ConstrainedPointEx* tentacles_ = nullptr;
};
