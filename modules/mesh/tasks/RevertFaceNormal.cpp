#include "RevertFaceNormal.h"

#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twMeshTaskCodes.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <utility>

namespace {

using twFaceAttr::kTriples;
constexpr int kFaceNeighbours = 28;
// The corner indices of the two texture-coordinate sets, in the order of
// the face's vertices.
using twFaceAttr::kCornerUVs;
using twMeshTask::kSecondCornerUVs;

}  // namespace

void RevertFaceNormal::Begin()
{
  changed_ = false;
  corners_ = faceSet && faceSet->HasAttribute(kTriples);
  // The face set hands out neighbour triples without asking whether it
  // keeps any: a set without topology must not be written through them.
  neighbours_ = corners_ && faceSet->HasAttribute(kFaceNeighbours);
  uvA_ = corners_ && faceSet->HasAttribute(kCornerUVs);
  uvB_ = corners_ && faceSet->HasAttribute(kSecondCornerUVs);
  normals_ = corners_ && faceSet->HasAttribute(twFaceAttr::kNormals);
}

void RevertFaceNormal::Apply(int face)
{
  if (!corners_)
    return;
  const int* corners = faceSet->GetFaceVertices(face);
  const int reversed[3] = {corners[2], corners[1], corners[0]};
  faceSet->SetFaceVertices(face, reversed);
  if (neighbours_) {
    int* neighbours = faceSet->GetFaceNeighbours(face);
    std::swap(neighbours[0], neighbours[1]);
  }
  if (uvA_) {
    twLong3& uv = *faceSet->GetValueLong3(kCornerUVs, face);
    std::swap(uv[0], uv[2]);
  }
  if (uvB_) {
    twLong3& uv = *faceSet->GetValueLong3(kSecondCornerUVs, face);
    std::swap(uv[0], uv[2]);
  }
  if (normals_) {
    twVec3f& normal = *faceSet->GetValueVec3f(twFaceAttr::kNormals, face);
    normal = -normal;
  }
  changed_ = true;
}

void RevertFaceNormal::End()
{
  // The neighbours, corners and normals were partly written in place.
  if (changed_ && faceSet)
    faceSet->MarkChanged();
  changed_ = false;
}
