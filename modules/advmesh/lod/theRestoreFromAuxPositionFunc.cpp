/*
 * Puts saved positions, and normals where they were saved, back into the vertices. A mesh without
 * the auxiliary attribute stays untouched. The saved copy is not removed here, so it can be
 * restored again.
 */
#include "theRestoreFromAuxPositionFunc.h"

#include "theCreateAuxPositionFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace theRestoreFromAuxPositionFuncDetail {
constexpr int kPositions = 27;
}  // namespace theRestoreFromAuxPositionFuncDetail

void theRestoreFromAuxPositionFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices || !vertices->HasAttribute(aux_))
    return;
  vertices->CopyAttribute(aux_, theRestoreFromAuxPositionFuncDetail::kPositions);
  // Written past the position setters: the closest-point tree would still
  // answer for the smoothed surface.
  vertices->ReleaseKdTree();
  // The same pairing as in saving, so both sides agree on the attribute; -1 means positions only.
  const int normals = theCreateAuxPositionFunc::NormalAttribute(aux_);
  if (normals != -1 && vertices->HasNormals(0) && vertices->HasAttribute(normals))
    for (int i = 0; i < vertices->GetNumElements(); ++i)
      if (vertices->IsElementUsed(i))
        vertices->SetNormal(i, static_cast<const twVec3f*>(vertices->GetAttributeElement(normals, i)));
  // Comes last, after both positions and normals are written.
  vertices->MarkChanged();
}
