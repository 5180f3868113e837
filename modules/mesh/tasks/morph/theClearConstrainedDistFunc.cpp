#include "theClearConstrainedDistFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace {
constexpr int kDistances = 50;
}

void theClearConstrainedDistFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (vertices)
    vertices->DeleteAttribute(kDistances);
}
