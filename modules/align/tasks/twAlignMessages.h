#pragma once
// The status and failure records the alignment tasks post, and the flags
// they share with the alignment tools.

#include "twIcpRun.h"

#include <cstddef>
#include <vector>

class twAlignmentField;
class twApp;

class twAlignMessages {
public:
  static constexpr int kRunningFlag = 0x1100A;      // bool: an alignment is running
  static constexpr int kReleaseTreesFlag = 0x1100B; // bool: clouds keep only the trees a run uses
  static constexpr int kIterationFlag = 0x21008;    // long: the tool's counter, -1 converged
  static constexpr int kSearchFactorFlag = 0x4400F; // float: pairwise search-distance factor
  static constexpr int kConvergedBelowFlag = 0x44010;

  // {0, 78}: the run's statistics and the iteration counter.
  static void PostResult(twApp* app, const twIcpResult& result);
  // {0, 87}: every object converged.
  static void PostConverged(twApp* app, int mode, float largest);
  // {1, 88}: a run found no usable pairs.
  static void PostFailed(twApp* app, float factor, int pairCount);
  // {2, 90}: the pairwise operation was given no mesh.
  static void PostNoTarget(twApp* app);
  // Clears the running flag (with message).
  static void StopRunning(twApp* app);
  // Clears the running flag and marks the counter converged.
  static void MarkConverged(twApp* app);
  // After a pairwise run that was not aborted: a measured error below the
  // convergence flag converges; otherwise a good run tightens the search
  // factor and a run over many pairs samples fewer next time.
  static void SettlePairwiseRun(twApp* app, const twIcpResult& result, float searchFactor, float convergedBelow,
                                float& sampleRate);

  // The error history keeps floats by their bit pattern.
  static void AppendError(twAlignmentField* field, float value);
  static float ErrorAt(const std::vector<int>& history, size_t i);
};
