/*
 * Hands the listed faces to the mesh as a set, so a face listed twice is passed once.
 */
#include "theDeleteFacesAndBuildTopology2.h"

#include "twTriMesh.h"

#include <set>

void theDeleteFacesAndBuildTopology2::Apply(int objectIndex)
{
  if (!mesh)
    return;
  // The lookup adds an empty list for an index that has none, and DeleteFaces is then called with
  // an empty set.
  const std::vector<int>& listed = (*faceLists)[objectIndex];
  const std::set<int> faces(listed.begin(), listed.end());
  mesh->DeleteFaces(faces, nullptr, nullptr, false);
}
