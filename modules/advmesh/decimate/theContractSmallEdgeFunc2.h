#pragma once
// theContractSmallEdgeFunc with a length relative to each mesh: the limit
// is the relative tolerance times the mesh's mean edge length, fixed when
// the walk of a mesh begins.  A mesh already below its face target is
// skipped, and a mesh stops being reduced once it falls below it.

#include "theContractSmallEdgeFunc.h"

class twFaceTargets;

class theContractSmallEdgeFunc2 : public theContractSmallEdgeFunc {
public:
  theContractSmallEdgeFunc2(double relativeTolerance, double flatnessLimit, const twFaceTargets* targets)
      : theContractSmallEdgeFunc(0.0, flatnessLimit), relativeTolerance_(relativeTolerance), targets_(targets)
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  bool BelowTarget();

  double relativeTolerance_;
  const twFaceTargets* targets_;
  int target_ = 0;
};
