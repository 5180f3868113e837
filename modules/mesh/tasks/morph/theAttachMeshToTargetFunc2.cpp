#include "theAttachMeshToTargetFunc2.h"

#include "twMovedVertexNormals.h"
#include "twTriMesh.h"

theAttachMeshToTargetFunc2::theAttachMeshToTargetFunc2(int target, int /*unused*/)
    : theRelaxhMeshOnTargetBaseFunc(target)
{
}

void theAttachMeshToTargetFunc2::Begin()
{
  theRelaxhMeshOnTargetBaseFunc::Begin();
  // Only a mesh that carries tentacles gets an anchor array.
  if (tentacles_)
    FetchAnchors();
  tolerance_ = WalkedMeshDiagonal();
  moved_.clear();
}

bool theAttachMeshToTargetFunc2::ProcessAll(int value)
{
  return theRelaxhMeshOnTargetBaseFunc::ProcessAll(value) || !anchors_;
}

bool theAttachMeshToTargetFunc2::Apply(int i)
{
  if (Anchored(i) || Attached(i))
    return true;
  const twVec3f p = Position(i);
  const ConstrainedPoint s = targetMesh_->GetClosestSurfacePoint(&p, tolerance_, false);
  twVec3f at;
  if (!Evaluate(s, at))
    return true;
  Store(i, s, at);
  MoveVertex(i, at);
  moved_.push_back(i);
  return true;
}

void theAttachMeshToTargetFunc2::End()
{
  // Normals that still face the old places would mislead the next search
  // along them.
  if (mesh && !moved_.empty())
    twMovedVertexNormals::Refresh(*mesh, moved_);
  moved_.clear();
}
