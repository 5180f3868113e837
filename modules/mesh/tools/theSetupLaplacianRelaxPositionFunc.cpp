#include "theSetupLaplacianRelaxPositionFunc.h"

#include "theConstrainedLaplacianSmoothPositionFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theSetupLaplacianRelaxPositionFunc::Apply(int objectIndex)
{
  using Relax = theConstrainedLaplacianSmoothPositionFunc;
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices || !vertices->HasAttribute(Relax::kPositions))
    return;
  if (on_) {
    if (!vertices->CreateAttribute(Relax::kWorking))
      return;
    vertices->CopyAttribute(Relax::kPositions, Relax::kWorking);
    // Without surface points the smoother would make the copy its own and
    // write it back after every pass: no working copy at all then.
    if (!vertices->CreateAttribute(Relax::kSurfacePoints))
      vertices->DeleteAttribute(Relax::kWorking);
    return;
  }
  Relax::WriteBack(app, vertices);
}
