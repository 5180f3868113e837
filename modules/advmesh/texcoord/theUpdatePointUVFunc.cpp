// Mode 22 of the texture-coordinate task: per-face coordinates projected
// from a cylinder follow the vertices that moved since.
#include "twTaskCreateMeshTextureCoordinate.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void twTaskCreateMeshTextureCoordinate::theUpdatePointUVFunc::Begin()
{
  primitiveId = -1;
  setA = mesh ? mesh->GetExtraPointSetA() : nullptr;
  setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!setB || setB->GetNumClipPlanes() == 0)
    return;
  // The cylinder is built from clip plane 0 whatever its id, but Apply uses it only for id 1.
  primitiveId = setB->GetClipPlaneId(0);
  plane = setB->GetClipPlane(0);
  cylinder = twCylinder3d(plane);
}

bool twTaskCreateMeshTextureCoordinate::theUpdatePointUVFunc::ProcessAll(int /*value*/)
{
  // The -1 test must come first: Begin leaves that value when set B is null, and setB is
  // dereferenced at the end.
  return primitiveId == -1 || !faceSet || !faceSet->HasAttribute(41) || !setB->HasAttribute(474);
}

void twTaskCreateMeshTextureCoordinate::theUpdatePointUVFunc::Apply(int face)
{
  if (primitiveId != 1)
    return;
  const int* v = faceSet->GetFaceVertices(face);
  const twLong3* corners = faceSet->GetValueLong3(41, face);
  const int points = setB->GetNumElements();
  for (int k = 0; k < 3; ++k) {
    const int i = (*corners)[k];
    if (i < 0 || i >= points)
      continue;
    // The old coordinates are the reference that keeps a point on its own side of the seam: near
    // an old 0.98, a vertex now at 0.01 belongs at 1.01. Corners without a valid point were
    // skipped above.
    const twVec2d old(*setB->GetValueVec2f(474, i));
    const twVec2d st = cylinder.GetCylindricalTexCoordsNear(twVec3d(*vertexSet->GetPoint(v[k])), old);
    setB->SetValueVec2f(474, i, {float(st.x), float(st.y)});
  }
}
