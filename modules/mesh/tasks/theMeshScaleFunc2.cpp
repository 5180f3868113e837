#include "theMeshScaleFunc2.h"

#include "twAlignmentField.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

// The alignment tolerance is measured again when next asked for.
constexpr float kUnsetTolerance = -1.0f;

}  // namespace

void theMeshScaleFunc2::Begin()
{
  moved_ = false;
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(attribute_) : nullptr;
}

bool theMeshScaleFunc2::Apply(int vertex)
{
  if (!positions_)
    return false;
  positions_[vertex] = TransformPointGuarded(matrix_, positions_[vertex]);
  moved_ = true;
  return true;
}

void theMeshScaleFunc2::End()
{
  if (moved_ && vertexSet) {
    // Written through the raw array.
    vertexSet->ReleaseKdTree();
    vertexSet->MarkChanged();
  }
  if (!mesh)
    return;
  mesh->ResetBoundingBox();
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh))
    field->SetTolerance(kUnsetTolerance);
}
