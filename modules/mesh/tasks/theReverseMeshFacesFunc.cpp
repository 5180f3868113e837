/*
 * Runs a face walk over the preset mesh, or else the manager's mesh at the index, with one
 * RevertFaceNormal reused across calls.
 */
#include "theReverseMeshFacesFunc.h"

#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace {

using twElementWalk::kEveryUsedFace;

}  // namespace

void theReverseMeshFacesFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (!walked)
    return;
  revert_.app = app;
  revert_.manager = manager;
  walked->ForEachFace(&revert_, kEveryUsedFace, 0, static_cast<int>(walked->GetKind()), nullptr, 1);
}
