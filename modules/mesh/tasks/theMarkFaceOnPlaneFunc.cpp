/*
 * Counts the corners strictly above a plane and collects the faces that have some but not all of
 * them there.
 */
#include "theMarkFaceOnPlaneFunc.h"

#include "twPlane3f.h"
#include "twPointSet.h"
#include "twTriSet.h"

void theMarkFaceOnPlaneFunc::Apply(int face)
{
  if (!marked || !plane || !faceSet || !vertexSet)
    return;
  const int* corners = faceSet->GetFaceVertices(face);
  int above = 0;
  for (int k = 0; k < 3; ++k) {
    const twVec3f& p = *vertexSet->GetPoint(corners[k]);
    if (limitToRectangle && !plane->InsideRect(p))
      return;
    above += plane->SignedDistance(p) > 0.0f ? 1 : 0;
  }
  // A corner on the plane counts as not above, so a face touching it from above is collected and
  // one touching from below is not.
  if (above == 1 || above == 2)
    marked->insert(face);
}
