#include "theMeshTranslateFunc.h"

#include "twAttributeIds.h"
#include "twMovedVertexNormals.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

using twVertexAttr::kPositions;

}  // namespace

void theMeshTranslateFunc::Begin()
{
  moved_.clear();
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(attribute_) : nullptr;
}

bool theMeshTranslateFunc::Apply(int vertex)
{
  if (!positions_)
    return false;
  positions_[vertex] += offset_;
  moved_.push_back(vertex);
  return true;
}

void theMeshTranslateFunc::End()
{
  if (moved_.empty() || !vertexSet)
    return;
  // Written through the raw array: the set's search tree and change serial
  // do not know yet.
  vertexSet->ReleaseKdTree();
  vertexSet->MarkChanged();
  // Another attribute than the positions leaves the shape as it was.
  if (attribute_ == kPositions && mesh)
    twMovedVertexNormals::Refresh(*mesh, moved_);
  moved_.clear();
}
