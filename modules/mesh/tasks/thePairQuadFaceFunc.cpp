#include "thePairQuadFaceFunc.h"

#include "twAttributeIds.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace {

using twFaceAttr::kQuadLinks;

}  // namespace

void thePairQuadFaceFunc::Begin()
{
  if (faceSet && !faceSet->HasAttribute(kQuadLinks)) {
    faceSet->CreateAttribute(kQuadLinks);
    faceSet->FillAttribute(kQuadLinks, 0xFF);  // every link -1
  }
}

void thePairQuadFaceFunc::Apply(int face)
{
  if (!faceSet || !mesh || !faceSet->HasAttribute(kQuadLinks))
    return;
  const int count = faceSet->GetNumElements();
  if (face < 0 || face >= count || !faceSet->IsElementUsed(face) || faceSet->GetQuadLink(face) != -1)
    return;
  // Copied: pairing turns the face's triples so that the shared edge comes
  // last.
  const int* entries = faceSet->GetFaceNeighbours(face);
  const int neighbours[3] = {entries[0], entries[1], entries[2]};
  for (const int other : neighbours) {
    // Negative entries are holes; a stale entry must not reach the link array.
    if (other < 0 || other >= count || other == face || !faceSet->IsElementUsed(other))
      continue;
    if (faceSet->GetQuadLink(other) != -1)
      continue;
    if (selectedOnly_ && !faceSet->IsElementSelected(other))
      continue;
    mesh->MakeQuad(face, other);
    return;
  }
}
