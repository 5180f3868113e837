#include "InitCurvatureCoordFunc.h"

#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <cmath>

namespace {

constexpr int kUserFlags = 1;
using twFaceAttr::kTriples;
using twMeshTask::kFirstAxes;
using twMeshTask::kSecondAxes;
using twVertexAttr::kNormals;
using twVertexAttr::kPositions;
constexpr uint8_t kFrameSet = 0x01;

// An edge along the normal (or of no length, at coincident corners) gives
// no direction; the frame still has to lie across the normal, or every
// tensor later re-expressed in it would come out distorted.
twVec3d AnyTangent(const twVec3d& n)
{
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const twVec3d axis = ax <= ay && ax <= az ? twVec3d(1.0, 0.0, 0.0)
                       : ay <= az           ? twVec3d(0.0, 1.0, 0.0)
                                            : twVec3d(0.0, 0.0, 1.0);
  const twVec3d u = n.Cross(axis);
  const double length = u.Length();
  return length > 1e-16 ? u / length : twVec3d(0.0, 0.0, 1.0);
}

}  // namespace

twVec3d InitCurvatureCoordFunc::NormalOf(int vertex) const
{
  if (normals_)
    return twVec3d(normals_[vertex]);
  // The packed normals are read through the set; without either form
  // there is nothing to read (the getter would touch a missing array).
  return packedNormals_ ? twVec3d(vertexSet->GetNormal(vertex, 0)) : twVec3d();
}

void InitCurvatureCoordFunc::Begin()
{
  positions_ = nullptr;
  normals_ = nullptr;
  packedNormals_ = false;
  triples_ = nullptr;
  userFlags_ = nullptr;
  firstAxes_ = nullptr;
  secondAxes_ = nullptr;
  if (!vertexSet || !faceSet)
    return;
  vertexSet->SetUserFlagBitAll(0, false);
  vertexSet->CreateAttribute(kFirstAxes);
  vertexSet->CreateAttribute(kSecondAxes);
  positions_ = vertexSet->GetAttributeArrayVec3f(kPositions);
  normals_ = vertexSet->HasAttribute(kNormals) ? vertexSet->GetAttributeArrayVec3f(kNormals) : nullptr;
  packedNormals_ = !normals_ && vertexSet->HasNormals(0);
  triples_ = static_cast<const int*>(faceSet->GetAttributeData(kTriples));
  userFlags_ = vertexSet->GetAttributeArrayUChar(kUserFlags);
  firstAxes_ = vertexSet->GetAttributeArrayVec3f(kFirstAxes);
  secondAxes_ = vertexSet->GetAttributeArrayVec3f(kSecondAxes);
}

void InitCurvatureCoordFunc::Apply(int face)
{
  if (!positions_ || !triples_ || !userFlags_ || !firstAxes_ || !secondAxes_)
    return;
  const int* corners = triples_ + 3 * face;
  for (int i = 0; i < 3; ++i) {
    const int v = corners[i];
    if (userFlags_[v] & kFrameSet)
      continue;
    userFlags_[v] |= kFrameSet;
    const twVec3d n = NormalOf(v);
    const twVec3d e = twVec3d(positions_[corners[(i + 1) % 3]]) - twVec3d(positions_[v]);
    twVec3d u = e.Cross(n);
    const double length = u.Length();
    u = length > 1e-16 ? u / length : AnyTangent(n);
    firstAxes_[v] = twVec3f(u);
    secondAxes_[v] = twVec3f(n.Cross(u));
  }
}
