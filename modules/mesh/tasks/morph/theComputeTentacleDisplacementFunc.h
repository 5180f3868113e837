#pragma once
// Signed distance from every walked vertex of the morphing source to the
// end of its tentacle, into vertex attribute 50: positive where the end lies
// along the target's normal there, negative where it lies behind.  End puts
// the minimum, maximum, mean and standard deviation into the attribute's
// parameters 2 to 5 (all 0 when no vertex had an answer) and, when
// publishing, into the application's displacement flags as well.

#include "twPointFunc.h"

struct ConstrainedPointEx;
class twDataBaseMgr;

class theComputeTentacleDisplacementFunc : public twPointFunc {
public:
  explicit theComputeTentacleDisplacementFunc(bool publish) : publish_(publish) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  void End() override;

private:
  bool publish_;
  twDataBaseMgr* database_ = nullptr;
  ConstrainedPointEx* tentacles_ = nullptr;
  float* distances_ = nullptr;
  double minimum_ = 1e20;
  double maximum_ = -1e20;
  int count_ = 0;
  double sum_ = 0.0;
  double sumOfSquares_ = 0.0;
};
