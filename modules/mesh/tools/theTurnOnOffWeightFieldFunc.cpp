/*
 * Creates, removes or zeroes one vertex attribute on point set slot 0 of the walked mesh, which is
 * the mesh member when set and otherwise the manager's mesh under the given index.
 */
#include "theTurnOnOffWeightFieldFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theTurnOnOffWeightFieldFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return;
  const bool present = vertices->HasAttribute(kWeightAttribute);
  switch (action) {
    case kCreate:
      if (!present && vertices->CreateAttribute(kWeightAttribute))
        vertices->FillAttribute(kWeightAttribute, 0);
      break;
    case kRemove:
      if (present)
        vertices->DeleteAttribute(kWeightAttribute);
      break;
    case kReset:
      // Creation is tried only when the field is missing; if it fails, nothing is filled.
      if (present || vertices->CreateAttribute(kWeightAttribute))
        vertices->FillAttribute(kWeightAttribute, 0);
      break;
    default: break;
  }
}
