/*
 * Deletes the tentacle attribute from point set slot 0 of the bound mesh, or else of the mesh
 * looked up by index.
 */
#include "theClearTentaclCPEXFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theClearTentaclCPEXFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (vertices)
    vertices->DeleteAttribute(theRelaxhMeshOnTargetBaseFunc::kTentacles);
}
