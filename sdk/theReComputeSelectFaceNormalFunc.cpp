#include "theReComputeSelectFaceNormalFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <vector>

void theReComputeSelectFaceNormalFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twTriSet* faces = walked ? walked->GetTriSet() : nullptr;
  const twElementSet* selected = faces ? faces->GetSelectedElements() : nullptr;
  if (!selected || selected->empty())
    return;
  // A copy: the normal update may touch the face set's selection buffers.
  walked->UpdateNormalsAt(selected->ToVector());
}
