/*
 * Begin reads the placement once, Apply rewrites the positions in place through it, and End
 * refreshes what depends on them.
 */
#include "theSyncMeshFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

using twVertexAttr::kPositions;

}  // namespace

void theSyncMeshFunc::Begin()
{
  moved_ = false;
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
  if (!mesh)
    return;
  mesh->GetVector(centre_, key_);
  twXformf transform;
  mesh->GetTransform(transform.m, key_);
  back_ = ToMat4f(transform).RigidInverse();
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
  // The tree and the change mark depend on moved vertices; the resets below run for any mesh.
  if (moved_ && vertexSet) {
    vertexSet->ReleaseKdTree();
    vertexSet->MarkChanged();
  }
  mesh->UpdateNormals(true, true, true);
  // The placement may go only now: Begin read it and the vertices have already absorbed it.
  mesh->ResetTransforms();
  mesh->ResetBoundingBox();
  mesh->ResetMatrices();
  mesh->ResetVectors();
}
