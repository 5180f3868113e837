/*
 * Fills an attribute with a byte value only when this call has just created it, so existing values
 * survive and a failed creation is not filled.
 */
#include "theCreateInitialzedPointAttributeFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theCreateInitialzedPointAttributeFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return;
  if (!vertices->HasAttribute(id_) && vertices->CreateAttribute(id_))
    vertices->FillAttribute(id_, value_);
}
