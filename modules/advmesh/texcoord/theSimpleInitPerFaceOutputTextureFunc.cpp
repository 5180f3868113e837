/*
 * Makes the face corners, the vertex scratch and set B ready in one call per mesh, keeping corner
 * indices that already exist.
 */
#include "theSimpleInitPerFaceOutputTextureFunc.h"

#include "theInitPerFaceOutputTextureFunc.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void theSimpleInitPerFaceOutputTextureFunc::Apply(int /*objectIndex*/)
{
  if (!mesh)
    return;
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!faces || !vertices)
    return;
  if (!faces->HasAttribute(41)) {
    faces->CreateAttribute(41);
    // The corners are written straight into the array, so MarkChanged has to follow; a null array
    // skips the fill.
    auto* corners = static_cast<twLong3*>(faces->GetAttributeData(41));
    const int n = faces->GetNumElements();
    for (int f = 0; corners && f < n; ++f)
      corners[f] = twLong3{{-1, -1, -1}};
    faces->MarkChanged();
  }
  vertices->CreateAttribute(12);
  vertices->CreateAttribute(13);
  vertices->FillAttribute(13, 0xFF);
  theInitPerFaceOutputTextureFunc::EnsureSetB(app, mesh, kind_, float(vertices->GetNumLiveElements()));
}
