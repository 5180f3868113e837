/*
 * Resets the set B corners of the faces keyed in the list, leaving stillBad alone.
 */
#include "theZapBadFaceUVIndexFunc.h"

#include "twAttributeTypes.h"
#include "twBadFaceList.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUVAssemblyIds.h"

void theZapBadFaceUVIndexFunc::Apply(int meshIndex)
{
  // The mesh already set wins; meshIndex counts only without one.
  twTriMesh* target = mesh ? mesh : (manager ? manager->GetMesh(meshIndex) : nullptr);
  twTriSet* faces = target ? target->GetTriSet() : nullptr;
  if (!faces || !faces->HasAttribute(twUVAssembly::kCornersB))
    return;
  for (const auto& entry : list_->faces)
    faces->SetValueLong3(twUVAssembly::kCornersB, entry.first, twLong3{{0, 0, 0}});
  faces->MarkChanged();
}
