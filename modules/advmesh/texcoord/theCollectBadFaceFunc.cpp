/*
 * Records in one walk the faces whose perimeter value is not above zero, and skips the walk when
 * there is no such attribute to read.
 */
#include "theCollectBadFaceFunc.h"

#include "twBadFaceList.h"
#include "twTriSet.h"
#include "twUVAssemblyIds.h"

bool theCollectBadFaceFunc::ProcessAll(int /*value*/)
{
  return !faceSet || !faceSet->HasAttribute(twUVAssembly::kPerimeter);
}

void theCollectBadFaceFunc::Apply(int face)
{
  if (faceSet->GetValueFloat(twUVAssembly::kPerimeter, face) > 0.0f)
    return;
  list_->faces[face] = twBadFaceList::Placeholder();
  faceSet->SetUserFlagBit(face, twUVAssembly::kShiftedBit);
}
