/*
 * Cuts one mesh loose at both ends: its own error history and partner ids go, and each partner
 * that still resolves loses its history and its link back.
 */
#include "theUnregisterMeshFunc.h"

#include "twAlignmentField.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theUnregisterMeshFunc::Apply(int objectIndex)
{
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  if (!field)
    return;
  // Copied by value, since the loop removes ids from the set it came from.
  const std::set<int> partners = *field->GetIds();
  field->ClearIndices();
  for (const int p : partners) {
    field->RemoveId(p);
    auto* other = dynamic_cast<twAlignmentField*>(manager ? manager->GetMesh(p) : nullptr);
    if (!other)
      continue;
    other->ClearIndices();
    other->RemoveId(objectIndex);
  }
  field->ClearIds();
}
