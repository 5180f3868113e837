/*
 * Measures how far each vertex lies from its tentacle end and gathers statistics in one pass.
 * Begin resets the totals and fetches the tentacle and distance arrays, Apply writes one signed
 * distance and adds it to the running sums, and End turns the sums into mean and deviation.
 */
#include "theComputeTentacleDisplacementFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"

#include <algorithm>
#include <cmath>

namespace {
using twMeshTask::kDistances;
constexpr int kPublishedFlag = 0x19009;
constexpr int kMinimumFlag = 0x4B00A;
constexpr int kMaximumFlag = 0x4B00B;
constexpr int kMeanFlag = 0x4B00C;
constexpr int kDeviationFlag = 0x4B00D;
}  // namespace

void theComputeTentacleDisplacementFunc::Begin()
{
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  tentacles_ = nullptr;
  distances_ = nullptr;
  // The extremes start reversed, so the first distance replaces both.
  minimum_ = 1e20;
  maximum_ = -1e20;
  count_ = 0;
  sum_ = 0.0;
  sumOfSquares_ = 0.0;
  constexpr int kTentacles = theRelaxhMeshOnTargetBaseFunc::kTentacles;
  if (!vertexSet || !database_ || !vertexSet->HasAttribute(kTentacles))
    return;
  tentacles_ = static_cast<ConstrainedPointEx*>(vertexSet->GetAttributeData(kTentacles));
  if (!tentacles_)
    return;
  vertexSet->CreateAttribute(kDistances);
  distances_ = vertexSet->GetAttributeArrayFloat(kDistances);
}

// Apply indexes both arrays unchecked, so this reports true when either is missing.
bool theComputeTentacleDisplacementFunc::ProcessAll(int /*value*/) { return !tentacles_ || !distances_; }

bool theComputeTentacleDisplacementFunc::Apply(int vertex)
{
  const ConstrainedPointEx& tentacle = tentacles_[vertex];
  float normal[3];
  // Without a normal there is no sign: the vertex is left out of the statistics and its distance
  // entry is not written.
  if (!database_->GetSurfacePointNormal(&tentacle.point, normal, false))
    return true;
  const twVec3f& position = *vertexSet->GetPoint(vertex);
  const double v[3] = {static_cast<double>(tentacle.position[0]) - position.x,
                       static_cast<double>(tentacle.position[1]) - position.y,
                       static_cast<double>(tentacle.position[2]) - position.z};
  double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // The offset runs from the vertex to the tentacle end: offset (0, 0, -2) with normal (0, 0, 1)
  // gives -2.
  if (v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2] < 0.0)
    d = -d;
  distances_[vertex] = static_cast<float>(d);
  minimum_ = std::min(minimum_, d);
  maximum_ = std::max(maximum_, d);
  ++count_;
  sum_ += d;
  // The squares allow the deviation without a second pass: distances 1 and 3 give sums 4 and 10,
  // mean 2 and deviation sqrt(5 - 4) = 1.
  sumOfSquares_ += d * d;
  return true;
}

void theComputeTentacleDisplacementFunc::End()
{
  if (!distances_)
    return;
  double mean = 0.0;
  double deviation = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  if (count_ > 0) {
    mean = sum_ / count_;
    // Rounding can leave the difference a hair below zero for equal
    // distances; the deviation is 0 then, not NaN.
    deviation = std::sqrt(std::max(0.0, sumOfSquares_ / count_ - mean * mean));
    minimum = minimum_;
    maximum = maximum_;
    // With no measured vertex the flags keep their earlier values, while the attribute parameters
    // below are still set to 0.
    if (publish_ && app) {
      app->SetBooleanFlag(kPublishedFlag, true, true);
      app->SetFloatFlag(kMeanFlag, static_cast<float>(mean), true);
      app->SetFloatFlag(kDeviationFlag, static_cast<float>(deviation), true);
      app->SetFloatFlag(kMinimumFlag, static_cast<float>(minimum), true);
      app->SetFloatFlag(kMaximumFlag, static_cast<float>(maximum), true);
    }
  }
  vertexSet->SetAttributeParamFloat(kDistances, 2, static_cast<float>(minimum));
  vertexSet->SetAttributeParamFloat(kDistances, 3, static_cast<float>(maximum));
  vertexSet->SetAttributeParamFloat(kDistances, 4, static_cast<float>(mean));
  vertexSet->SetAttributeParamFloat(kDistances, 5, static_cast<float>(deviation));
}
