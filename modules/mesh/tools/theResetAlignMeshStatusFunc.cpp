/*
 * Sets the tag to -1 on meshes that are alignment fields.
 */
#include "theResetAlignMeshStatusFunc.h"

#include "twAlignmentField.h"
#include "twTriMesh.h"

void theResetAlignMeshStatusFunc::Apply(int /*objectIndex*/)
{
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh))
    field->SetTag(-1);
}
