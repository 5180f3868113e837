/*
 * Sets found and never clears it, so one functor gathers the answer over a whole walk.
 */
#include "theCheckFaceAttributeAvailableFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theCheckFaceAttributeAvailableFunc::Apply(int /*objectIndex*/)
{
  twTriSet* faces = faceSet ? faceSet : (mesh ? mesh->GetTriSet() : nullptr);
  if (faces && faces->HasAttribute(attribute))
    found = true;
}
