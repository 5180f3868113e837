#include "theConvertMeshToSceneUnitFunc.h"

#include "twAlignmentField.h"
#include "twPointSet.h"
#include "twTriMesh.h"

void theConvertMeshToSceneUnitFunc::Apply(int)
{
  if (!mesh || !change_.Changes())
    return;
  if (twPointSet* vertices = vertexSet ? vertexSet : mesh->GetPointSetSlot(0))
    change_.ScalePoints(*vertices);
  change_.ScalePlacement(*mesh);
  mesh->ResetBoundingBox();
  if (mesh->GetUserValue() != 0)
    mesh->SetUserValue(unit_);
  // A tolerance found in the old unit means nothing in the new one.
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh)) {
    change_.ScaleAlignment(*field);
    field->SetTolerance(-1.0f);
  }
}
