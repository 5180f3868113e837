/*
 * Begin builds one sphere from the mesh's bounding box, and Apply then projects each vertex it is
 * given from that sphere.
 */
#include "theSphericalMappingWithPositionFunc.h"

#include "twBox.h"
#include "twPointSet.h"
#include "twTriMesh.h"

void theSphericalMappingWithPositionFunc::Begin()
{
  if (!vertexSet || !mesh)
    return;
  vertexSet->CreateAttribute(layer);
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  const twVec3f centre = (box.min + box.max) * 0.5f;
  const float radius = (box.max - box.min).Length();
  // Each pair spans the plane across the pole: in row 0, y cross z gives x. An axis other than 0
  // or 2 uses row 1.
  static const twVec3f kFrames[3][2] = {{{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}};
  const int k = axis == 0 || axis == 2 ? axis : 1;
  sphere = twSphere3f(centre, kFrames[k][0], kFrames[k][1], radius);
}

bool theSphericalMappingWithPositionFunc::Apply(int vertex)
{
  vertexSet->SetValueVec2f(layer, vertex, sphere.GetSphericalTexCoords(*vertexSet->GetPoint(vertex), rotation));
  return true;
}
