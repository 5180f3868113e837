#pragma once
// The record of the point-cloud alignment task (0x1003): iterative closest
// points from one cloud onto the other visible clouds, and the global
// alignment of the selected clouds.
//
// Operation codes in the header: 1 one pairwise run, 2 one global
// iteration, 5 forget the alignment of the selected clouds, 6 forget all
// of it.

#include "twTaskData.h"

namespace twAlignCloudOp {
enum Code : int32_t {
  kPairwise = 1,
  kGlobal = 2,
  kForgetSelected = 5,
  kForgetAll = 6,
};
}  // namespace twAlignCloudOp

class twTaskDataAlignPointCloud : public twTaskData {
public:
  twTaskDataAlignPointCloud()
  {
    targetKind = -1;
    opCode = twAlignCloudOp::kPairwise;
  }

  // 0: the error history keeps the mean distance relative to the tolerance
  // and the global operation converges by its change; other values keep the
  // RMSE and never report convergence.
  int32_t globalConvergenceMode = 0;
  // Order of the global operation: 0 selection order, 5 a growing set, any
  // other value by error; 2 / 3 / 4 also stop a request after 10 / 25 / 50 %
  // of the clouds.
  int32_t globalStrategy = 1;
  // Change of error below which a cloud counts as converged.
  float convergenceRate = 0.0f;
  // The cloud that the pairwise operation moves.
  int32_t alignCloudIndex = 0;
  // Fraction of the moving cloud's points sampled per pass.
  float sampleRate = 0.1f;
  // Percentage of the farthest pairs dropped per pass.
  int32_t trimPercent = 3;
  // Search-distance factor of the global operation.
  float searchFactor = 50.0f;
  // A cloud is aligned only onto partners that are locked.
  bool lockedPartnersOnly = false;
};
