/*
 * Creates and fills an attribute only where it is absent, so a second walk with the same id leaves
 * the values of the first alone.
 */
#include "theCreateMissingPointAttributeFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theCreateMissingPointAttributeFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices || vertices->HasAttribute(id_))
    return;
  if (vertices->CreateAttribute(id_))
    vertices->FillAttribute(id_, fillByte_);
}
