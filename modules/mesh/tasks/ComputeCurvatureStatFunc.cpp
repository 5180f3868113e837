#include "ComputeCurvatureStatFunc.h"

#include "twPointSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstQuantity = 52;  // k1, k2, Gaussian, mean
// The attribute parameters the statistics go into.
constexpr int kMinimumParam = 2;
constexpr int kMaximumParam = 3;
constexpr int kMeanParam = 4;
constexpr int kDeviationParam = 5;

}  // namespace

void ComputeCurvatureStatFunc::Begin()
{
  for (int q = 0; q < kQuantities; ++q) {
    minimum_[q] = 1e20;
    maximum_[q] = -1e20;
    sum_[q] = 0.0;
    sumOfSquares_[q] = 0.0;
    values_[q] = vertexSet ? vertexSet->GetAttributeArrayFloat(kFirstQuantity + q) : nullptr;
  }
}

bool ComputeCurvatureStatFunc::Apply(int vertex)
{
  for (int q = 0; q < kQuantities; ++q) {
    if (!values_[q])
      continue;
    const double value = values_[q][vertex];
    minimum_[q] = std::min(minimum_[q], value);
    maximum_[q] = std::max(maximum_[q], value);
    sum_[q] += value;
    sumOfSquares_[q] += value * value;
  }
  return true;
}

void ComputeCurvatureStatFunc::End()
{
  if (!vertexSet)
    return;
  // A mesh without live vertices has no figures: a mean over none would be
  // 0 / 0.
  const int live = vertexSet->GetNumLiveElements();
  if (live <= 0)
    return;
  for (int q = 0; q < kQuantities; ++q) {
    const int id = kFirstQuantity + q;
    if (!values_[q])
      continue;
    const double mean = sum_[q] / live;
    // Rounding can take the difference of two nearly equal sums below zero.
    const double variance = std::max(0.0, sumOfSquares_[q] / live - mean * mean);
    vertexSet->SetAttributeParamFloat(id, kMinimumParam, static_cast<float>(minimum_[q]));
    vertexSet->SetAttributeParamFloat(id, kMaximumParam, static_cast<float>(maximum_[q]));
    vertexSet->SetAttributeParamFloat(id, kMeanParam, static_cast<float>(mean));
    vertexSet->SetAttributeParamFloat(id, kDeviationParam, static_cast<float>(std::sqrt(variance)));
  }
}
