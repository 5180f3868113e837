/*
 * Cleans up faces, vertices and set B independently of each other, so a mesh that lacks one still
 * has the others finished.
 */
#include "theFinishPerFaceOutputTextureFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void theFinishPerFaceOutputTextureFunc::Apply(int /*objectIndex*/)
{
  if (!mesh)
    return;
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (faces) {
    faces->DeleteAttribute(15);
    faces->DeleteAttribute(12);
  }
  if (vertices) {
    vertices->DeleteAttribute(12);
    vertices->DeleteAttribute(13);
  }
  if (twPointSet* setB = mesh->GetExtraPointSetB())
    setB->ShrinkToFit();
}
