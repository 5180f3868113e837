#include "theConvertUnitFunc.h"

#include "twAlignmentField.h"
#include "twAttributeIds.h"
#include "twBox.h"
#include "twFileUtil.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

using twVertexAttr::kPositions;

}  // namespace

void theConvertUnitFunc::Begin()
{
  converting_ = false;
  matrix_.SetIdentity();
  positions_ = nullptr;
  if (!mesh || !vertexSet)
    return;
  const int source = mesh->GetUserValue();
  if (source == 0 || target_ == 0 || source == target_)
    return;
  positions_ = vertexSet->GetAttributeArrayVec3f(kPositions);
  if (!positions_)
    return;
  // The ratio in double precision: nanometres to miles spans twelve
  // orders of magnitude.
  const double factor = twGetUnitScale(static_cast<uint32_t>(source)) / twGetUnitScale(static_cast<uint32_t>(target_));
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  const twVec3f centre = box.IsEmpty() ? twVec3f(0, 0, 0) : box.GetCenter();
  const float f = static_cast<float>(factor);
  matrix_ = TranslationMat4f(centre) * ScalingMat4f(twVec3f(f, f, f)) * TranslationMat4f(-centre);
  converting_ = true;
}

bool theConvertUnitFunc::Apply(int vertex)
{
  if (converting_)
    positions_[vertex] = TransformPointGuarded(matrix_, positions_[vertex]);
  return true;
}

void theConvertUnitFunc::End()
{
  if (!mesh)
    return;
  if (converting_) {
    mesh->SetUserValue(target_);
    // The positions were written in place: the closest-point tree and the
    // drawing cache must not keep the old geometry.
    if (vertexSet) {
      vertexSet->ReleaseKdTree();
      vertexSet->MarkChanged();
    }
    mesh->ResetBoundingBox();
  } else if (mesh->GetUserValue() == 0) {
    mesh->SetUserValue(target_);
  }
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh))
    field->SetTolerance(-1.0f);
  converting_ = false;
  positions_ = nullptr;
}
