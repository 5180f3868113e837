/*
 * Passes each visited mesh's selected vertices to its normal update.
 */
#include "theReComputeSelectPointNormalFunc.h"

#include "twElementSet.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theReComputeSelectPointNormalFunc::Apply(int objectIndex)
{
  // Falls back to looking the mesh up by index when the mesh field is not set but a manager is.
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  const twElementSet* selected = vertices ? vertices->GetSelectedElements() : nullptr;
  if (!selected || selected->empty())
    return;
  // A copy: the normal update may touch the set's selection buffers.
  walked->UpdateNormalsAtVertices(selected->ToVector());
}
