/*
 * Deletes the distance attribute from point set slot 0 of the bound mesh, or else of the mesh the
 * manager finds by index.
 */
#include "theClearConstrainedDistFunc.h"

#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace {
using twMeshTask::kDistances;
}

void theClearConstrainedDistFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (vertices)
    vertices->DeleteAttribute(kDistances);
}
