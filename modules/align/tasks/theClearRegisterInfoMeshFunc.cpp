/*
 * Empties the index and id lists of the mesh's alignment field; a null mesh, or one without that
 * field, is passed over.
 */
#include "theClearRegisterInfoMeshFunc.h"

#include "twAlignmentField.h"
#include "twTriMesh.h"

void theClearRegisterInfoMeshFunc::Apply(int /*objectIndex*/)
{
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh)) {
    field->ClearIndices();
    field->ClearIds();
  }
}
