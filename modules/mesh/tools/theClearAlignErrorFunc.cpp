/*
 * Clears the indices of meshes that are also alignment fields, skipping others.
 */
#include "theClearAlignErrorFunc.h"

#include "twAlignmentField.h"
#include "twTriMesh.h"

void theClearAlignErrorFunc::Apply(int /*objectIndex*/)
{
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh))
    field->ClearIndices();
}
