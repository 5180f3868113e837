/*
 * Saves a mesh's positions and vertex normals into auxiliary attributes for a later restore. A
 * mesh without vertices or a position attribute is passed over. An existing position copy is never
 * overwritten.
 */
#include "theCreateAuxPositionFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace theCreateAuxPositionFuncDetail {
constexpr int kPositions = 27;
}  // namespace theCreateAuxPositionFuncDetail

int theCreateAuxPositionFunc::NormalAttribute(int auxAttribute)
{
  return auxAttribute == 28 ? 36 : auxAttribute == 29 ? 37 : -1;
}

void theCreateAuxPositionFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices || !vertices->HasAttribute(theCreateAuxPositionFuncDetail::kPositions))
    return;
  // True only when this call created the attribute, so neither an existing copy nor a failed
  // creation counts as fresh.
  const bool fresh = !vertices->HasAttribute(aux_) && vertices->CreateAttribute(aux_);
  if (fresh)
    vertices->CopyAttribute(theCreateAuxPositionFuncDetail::kPositions, aux_);
  // The normals go with the positions: a pair left by an earlier run would
  // otherwise bring back that run's normals.
  const int normals = NormalAttribute(aux_);
  // Existing saved normals are kept with an old position copy but rewritten with a fresh one, so
  // both come from the same state.
  if (normals == -1 || !vertices->HasNormals(0) || (vertices->HasAttribute(normals) && !fresh))
    return;
  if (!vertices->HasAttribute(normals) && !vertices->CreateAttribute(normals))
    return;
  for (int i = 0; i < vertices->GetNumElements(); ++i)
    if (vertices->IsElementUsed(i)) {
      const twVec3f n = vertices->GetNormal(i, 0);
      vertices->SetAttributeElement(normals, i, &n);
    }
  vertices->MarkChanged();
}
