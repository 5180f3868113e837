#include "theCreateTentaclCPEXFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theCreateTentaclCPEXFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return;
  constexpr int kTentacles = theRelaxhMeshOnTargetBaseFunc::kTentacles;
  if (!vertices->HasAttribute(kTentacles) && !vertices->CreateAttribute(kTentacles))
    return;
  auto* tentacles = static_cast<ConstrainedPointEx*>(vertices->GetAttributeData(kTentacles));
  if (!tentacles)
    return;
  const int count = vertices->GetNumElements();
  for (int i = 0; i < count; ++i) {
    if (!vertices->IsElementUsed(i))
      continue;
    // The rest of the record keeps what it held: only the kind, the mesh and
    // the end say whether and where the tentacle is attached.
    ConstrainedPointEx& t = tentacles[i];
    t.point.kind = theRelaxhMeshOnTargetBaseFunc::kUnattached;
    t.point.meshId = -1;
    const twVec3f* p = vertices->GetPoint(i);
    t.position[0] = p->x;
    t.position[1] = p->y;
    t.position[2] = p->z;
    vertices->ClearElementFlagBit(i, theRelaxhMeshOnTargetBaseFunc::kSettledBit);
  }
}
