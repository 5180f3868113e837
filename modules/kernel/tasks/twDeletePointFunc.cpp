#include "twDeletePointFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>

void twDeletePointFunc::Apply(int)
{
  if (!mesh || !vertexSet || !faceSet)
    return;
  std::set<int> faces;
  for (const int v : *vertexSet->GetSelectedElements()) {
    if (!vertexSet->IsElementUsed(v))
      continue;
    // A boundary vertex's fan lists its hole too: hole ids are not faces.
    for (const int element : mesh->GetVertexFaces(v))
      if (element >= 0)
        faces.insert(element);
  }
  if (!faces.empty())
    mesh->DeleteFaces(faces, nullptr, nullptr, false);
  vertexSet->ClearElementSelection();
  mesh->Compact(false);
}
