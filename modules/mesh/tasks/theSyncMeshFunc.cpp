#include "theSyncMeshFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

using twVertexAttr::kPositions;

}  // namespace

twMat4f theSyncMeshFunc::RigidInverse(const twMat4f& m)
{
  twMat4f inverse;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      inverse(r, c) = m(c, r);
  for (int r = 0; r < 3; ++r)
    inverse(r, 3) = -(m(0, r) * m(0, 3) + m(1, r) * m(1, 3) + m(2, r) * m(2, 3));
  return inverse;
}

void theSyncMeshFunc::Begin()
{
  moved_ = false;
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
  if (!mesh)
    return;
  mesh->GetVector(centre_, key_);
  twXformf transform;
  mesh->GetTransform(transform.m, key_);
  back_ = RigidInverse(ToMat4f(transform));
}

bool theSyncMeshFunc::Apply(int vertex)
{
  if (!positions_ || !mesh)
    return false;
  positions_[vertex] = TransformPointGuarded(back_, positions_[vertex] - centre_);
  moved_ = true;
  return true;
}

void theSyncMeshFunc::End()
{
  if (!mesh)
    return;
  if (moved_ && vertexSet) {
    vertexSet->ReleaseKdTree();
    vertexSet->MarkChanged();
  }
  mesh->UpdateNormals(true, true, true);
  mesh->ResetTransforms();
  mesh->ResetBoundingBox();
  mesh->ResetMatrices();
  mesh->ResetVectors();
}
