#include "theClonePerFaceOutputTextureIdxFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void theClonePerFaceOutputTextureIdxFunc::Apply(int /*objectIndex*/)
{
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  // Without a point per vertex the indices would name nothing.
  if (!faces || !setB || !vertexSet || setB->GetNumElements() < vertexSet->GetNumElements())
    return;
  faces->CreateAttribute(41);
  faces->CopyAttribute(27, 41);
  faces->MarkChanged();
}
