#include "ComputePrincipalDirectionFunc.h"

#include "ComputeCurvatureFunc.h"
#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kK1 = 52;  // ku while the tensor is summed
constexpr int kK2 = 53;  // kv
constexpr int kGaussian = 54;  // kuv
constexpr int kMeanCurvature = 55;
using twMeshTask::kFirstAxes;
using twMeshTask::kSecondAxes;
using twVertexAttr::kNormals;

}  // namespace

twVec3d ComputePrincipalDirectionFunc::NormalOf(int vertex) const
{
  if (normals_)
    return twVec3d(normals_[vertex]);
  // The packed normals are read through the set; without either form
  // there is nothing to read (the getter would touch a missing array).
  return packedNormals_ ? twVec3d(vertexSet->GetNormal(vertex, 0)) : twVec3d();
}

void ComputePrincipalDirectionFunc::Begin()
{
  normals_ = nullptr;
  packedNormals_ = false;
  firstAxes_ = secondAxes_ = nullptr;
  k1_ = k2_ = gaussian_ = mean_ = nullptr;
  if (!vertexSet)
    return;
  vertexSet->CreateAttribute(kMeanCurvature);
  // Without a live face the face walks never began, so 52-54 still hold the
  // curvatures of an earlier run; taken for tensor sums they would be
  // turned into new, wrong values at every run.
  if (!faceSet || faceSet->GetNumLiveElements() == 0)
    for (int id : {kK1, kK2, kGaussian})
      if (vertexSet->HasAttribute(id))
        vertexSet->FillAttribute(id, 0);
  normals_ = vertexSet->HasAttribute(kNormals) ? vertexSet->GetAttributeArrayVec3f(kNormals) : nullptr;
  packedNormals_ = !normals_ && vertexSet->HasNormals(0);
  firstAxes_ = vertexSet->GetAttributeArrayVec3f(kFirstAxes);
  secondAxes_ = vertexSet->GetAttributeArrayVec3f(kSecondAxes);
  k1_ = vertexSet->GetAttributeArrayFloat(kK1);
  k2_ = vertexSet->GetAttributeArrayFloat(kK2);
  gaussian_ = vertexSet->GetAttributeArrayFloat(kGaussian);
  mean_ = vertexSet->GetAttributeArrayFloat(kMeanCurvature);
}

bool ComputePrincipalDirectionFunc::Apply(int vertex)
{
  if (!firstAxes_ || !secondAxes_ || !k1_ || !k2_ || !gaussian_ || !mean_)
    return true;
  const twVec3d n = NormalOf(vertex);
  twVec3d u(firstAxes_[vertex]);
  twVec3d v(secondAxes_[vertex]);
  ComputeCurvatureFunc::RotateFrame(u, v, n);
  const double ku = k1_[vertex];
  const double kv = k2_[vertex];
  const double kuv = gaussian_[vertex];

  double c = 1.0, s = 0.0, tau = 0.0;
  if (kuv != 0.0) {
    const double h = 0.5 * (kv - ku) / kuv;
    tau = h < 0.0 ? 1.0 / (h - std::sqrt(1.0 + h * h)) : 1.0 / (h + std::sqrt(1.0 + h * h));
    c = 1.0 / std::sqrt(1.0 + tau * tau);
    s = tau * c;
  }
  double k1 = ku - tau * kuv;
  double k2 = kv + tau * kuv;
  twVec3d first;
  if (std::fabs(k1) >= std::fabs(k2)) {
    first = u * c - v * s;
  } else {
    std::swap(k1, k2);
    first = u * s + v * c;
  }
  firstAxes_[vertex] = twVec3f(first);
  secondAxes_[vertex] = twVec3f(n.Cross(first));
  k1_[vertex] = static_cast<float>(k1);
  k2_[vertex] = static_cast<float>(k2);
  gaussian_[vertex] = static_cast<float>(k1 * k2);
  mean_[vertex] = static_cast<float>(0.5 * (k1 + k2));
  return true;
}
