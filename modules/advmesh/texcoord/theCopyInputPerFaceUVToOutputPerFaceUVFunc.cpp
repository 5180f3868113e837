// The mode-21 copy of the texture-coordinate task: corner set A into
// corner set B.
#include "twTaskCreateMeshTextureCoordinate.h"

#include "theInitPerFaceOutputTextureFunc.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstring>

void twTaskCreateMeshTextureCoordinate::theCopyInputPerFaceUVToOutputPerFaceUVFunc::Apply(int /*objectIndex*/)
{
  twPointSet* setA = mesh ? mesh->GetExtraPointSetA() : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!setA || !faces || !setA->HasAttribute(352) || !faces->HasAttribute(40))
    return;
  const int n = setA->GetNumElements();
  twPointSet* setB = theInitPerFaceOutputTextureFunc::EnsureSetB(app, mesh, 0x12000000, float(n));
  if (!setB)
    return;
  // Set A's points were projected from nothing set B may remember.
  setB->RemoveAllClipPlanes();
  setB->CreateAttribute(474);
  setB->SetNumElements(static_cast<uint32_t>(n));
  const void* from = setA->GetAttributeData(352);
  void* to = setB->GetAttributeData(474);
  if (from && to && n > 0)
    std::memcpy(to, from, sizeof(twVec2f) * static_cast<size_t>(n));
  setB->MarkChanged();
  faces->CreateAttribute(41);
  faces->CopyAttribute(40, 41);
  faces->MarkChanged();
}
