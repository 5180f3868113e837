/*
 * Supplies the tentacle-specific parts of a shared per-face texture copy. Begin checks the source,
 * the layer and the target, binds the output and only then fetches the tentacles; SurfacePoint
 * hands their points to the base class.
 */
#include "theCopyPerFaceTextureFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

// The base class receives the sum of faceAttribute and zero, while faceAttributeBase_ keeps the
// plain value that Begin uses to choose the layer.
theCopyPerFaceTextureFunc::theCopyPerFaceTextureFunc(float limit, float limitSquared, int faceAttribute, int zero,
                                                     int target)
    : twPerFaceTextureCopy(faceAttribute + zero, limitSquared), limit_(limit), faceAttributeBase_(faceAttribute),
      target_(target)
{
}

void theCopyPerFaceTextureFunc::Begin()
{
  using twFaceAttr::kCornerUVs;
  using twMeshTask::kSecondCornerUVs;
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* pointSets = database_ ? database_->GetPointMgr() : nullptr;
  // Both pointers are cleared before the first check, so each early return leaves ProcessAll
  // reporting true.
  uvSet_ = nullptr;
  tentacles_ = nullptr;
  constexpr int kTentacles = theRelaxhMeshOnTargetBaseFunc::kTentacles;
  if (!mesh || !vertexSet || !faceSet || !pointSets || !vertexSet->HasAttribute(kTentacles))
    return;
  if (faceAttributeBase_ != kCornerUVs && faceAttributeBase_ != kSecondCornerUVs)
    return;
  // Without a target every corner would come out (0, 0, 0): the source's
  // own texture coordinates are worth more than that.
  twTriMesh* target = (manager && target_ != -1) ? manager->GetMesh(target_) : nullptr;
  if (!target)
    return;
  if (!BindOutput(pointSets, faceAttributeBase_ == kCornerUVs, target))
    return;
  tentacles_ = static_cast<ConstrainedPointEx*>(vertexSet->GetAttributeData(kTentacles));
}

bool theCopyPerFaceTextureFunc::ProcessAll(int /*value*/) { return !uvSet_ || !tentacles_; }

// Needs a non-null tentacles_, which ProcessAll tests.
const ConstrainedPoint* theCopyPerFaceTextureFunc::SurfacePoint(int vertex) const { return &tentacles_[vertex].point; }

// Points (0, 0, 7, 9) collapse to 7.
int theCopyPerFaceTextureFunc::CollapsedIndex(const int (&index)[4]) const
{
  for (const int i : index)
    if (i != 0)
      return i;
  return 0;
}
