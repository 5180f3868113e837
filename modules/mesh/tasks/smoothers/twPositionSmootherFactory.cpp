/*
 * Turns a smoothing record into one newly allocated smoother. Create switches on the record's
 * position method, and for several methods the weighted switch then picks a variant that also
 * reads the weight attribute. Backup and OneSided build the smoothers that more than one method
 * can end in. The record is only read and nothing is kept between calls.
 */
#include "twPositionSmootherFactory.h"

#include "theBackupWeightLaplacianSmoothFunc.h"
#include "theCoonsSmoothFunc.h"
#include "theConstrainedLaplacianSmoothPositionFunc.h"
#include "theLaplacianDirectionalSmoothVec3fFunc.h"
#include "theLaplacianSmoothOnNormalDirectionFunc.h"
#include "theLaplacianSmoothOnNormalDotFunc.h"
#include "theLaplacianSmoothSliverFunc.h"
#include "theLaplacianSmoothVec3fFunc.h"
#include "theLaplacianSmoothVec3fMinDistFunc.h"
#include "theLaplacianSmoothVec3fOnFloatFunc.h"
#include "theSuperLaplacianSmoothVec3fFunc.h"
#include "theSuperWeightLaplacianSmoothVec3fFunc.h"
#include "theUseBuildinSmootherFunc.h"
#include "theWeightCoonsSmoothFunc.h"
#include "theWeightLaplacianDirectionalSmoothVec3fFunc.h"
#include "theWeightLaplacianSmoothOnNormalDotFunc.h"
#include "theWeightLaplacianSmoothVec3fFunc.h"
#include "theWeightUseBuildinSmootherFunc.h"
#include "twAttributeIds.h"
#include "twTaskDataSmoothMesh.h"
#include "twVec3.h"

namespace {

using twVertexAttr::kPositions;
using twVertexAttr::kWeights;
constexpr int kFloatField = 75;
constexpr unsigned kBuiltInAverage = 1;
constexpr unsigned kBuiltInPointAverage = 2;
constexpr unsigned kBuiltInAreaAverage = 8;
constexpr float kSliverStep = 1.0f;
constexpr float kSliverAngleDegrees = 10.0f;
constexpr float kNormalFactor = 0.9f;
// Moved vertices of a constrained mesh go back onto their surface; on any
// other mesh the smoothers find no constraints and skip the step.
constexpr bool kReConstrain = true;

// Reached only for weighted records, since both callers test that first. Unlike the other weighted
// Laplacian smoothers made here, this one takes no re-constrain switch.
theSmoother* Backup(float step)
{
  return new theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f>(kPositions, kWeights, step);
}

// The use-backup switch counts only for a weighted record. There it wins over the one-sided
// smoother and outer is dropped, so methods 9 and 10 then give the same backup smoother.
theSmoother* OneSided(const twTaskDataSmoothMesh& record, float step, bool outer)
{
  if (!record.weighted)
    return new theLaplacianSmoothOnNormalDotFunc(kPositions, step, outer, kReConstrain);
  if (record.useBackup)
    return Backup(step);
  return new theWeightLaplacianSmoothOnNormalDotFunc(kPositions, kWeights, step, outer, kReConstrain);
}

}  // namespace

theSmoother* twPositionSmootherFactory::Create(const twTaskDataSmoothMesh& record, float step, long superRings)
{
  const bool weighted = record.weighted;
  const bool super = superRings != 0;
  const int rings = super ? static_cast<int>(superRings) : 0;
  switch (record.positionMethod) {
    case 0:
      if (weighted) {
        // Tested before the rings, so use-backup overrides superRings: a weighted record with
        // superRings 3 gets the backup smoother when the switch is set, and the weighted smoother
        // over 3 rings when it is not.
        if (record.useBackup)
          return Backup(step);
        if (super)
          return new theSuperWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, step, rings, kReConstrain);
        return new theWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, step, kReConstrain);
      }
      if (super)
        return new theSuperLaplacianSmoothVec3fFunc(kPositions, step, rings, kReConstrain);
      return new theLaplacianSmoothVec3fFunc(kPositions, step, kReConstrain);
    // Methods 1, 2, 4, 19, 20, 21 and 22 have no weighted variant, so the record's weighted switch
    // changes nothing for them.
    case 1:
      return new theLaplacianSmoothVec3fMinDistFunc(kPositions, step, kReConstrain);
    case 2:
      return new theUseBuildinSmootherFunc(kPositions, step, kBuiltInAverage);
    case 3:
      if (weighted)
        return new theWeightCoonsSmoothFunc(kPositions, kWeights, step);
      return new theCoonsSmoothFunc(kPositions, step);
    case 4:
    case 20:
      return new theLaplacianSmoothOnNormalDirectionFunc(step, kNormalFactor, kReConstrain);
    case 5:
    case 6: {
      // Method 5 passes mode 2 and method 6 mode 8, with or without weights.
      const unsigned mode = record.positionMethod == 5 ? kBuiltInPointAverage : kBuiltInAreaAverage;
      if (weighted)
        return new theWeightUseBuildinSmootherFunc(kPositions, kWeights, step, mode);
      return new theUseBuildinSmootherFunc(kPositions, step, mode);
    }
    case 9:
    case 14:
    case 15:
    case 16:
      // Only method 10 passes false for outer; 9, 14, 15 and 16 are the same smoother.
      return OneSided(record, step, true);
    case 10:
      return OneSided(record, step, false);
    case 11:
    case 12:
    case 13: {
      // Methods 11, 12 and 13 become axis 0, 1 and 2, so the three case numbers must stay
      // consecutive.
      const int axis = record.positionMethod - 11;
      if (weighted)
        return new theWeightLaplacianDirectionalSmoothVec3fFunc(kPositions, kWeights, axis, step, kReConstrain);
      return new theLaplacianDirectionalSmoothVec3fFunc(kPositions, axis, step, kReConstrain);
    }
    case 19:
      return new theLaplacianSmoothVec3fOnFloatFunc(kPositions, step, kFloatField, record.floatThreshold,
                                                    kReConstrain);
    case 21:
      // The caller's step is not used here: the sliver smoother runs with its own fixed step and
      // angle.
      return new theLaplacianSmoothSliverFunc(kSliverStep, kSliverAngleDegrees, kReConstrain);
    case 22:
      return new theConstrainedLaplacianSmoothPositionFunc(step);
    // Differs from method 0 in that the weighted, use-backup and superRings choices are all
    // ignored.
    default:
      return new theLaplacianSmoothVec3fFunc(kPositions, step, kReConstrain);
  }
}
