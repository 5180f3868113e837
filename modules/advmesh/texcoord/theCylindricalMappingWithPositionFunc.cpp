/*
 * Fits a cylinder to the mesh's bounding box once in Begin, then gives each vertex walked its
 * coordinates on that cylinder.
 */
#include "theCylindricalMappingWithPositionFunc.h"

#include "twBox.h"
#include "twPointSet.h"
#include "twTriMesh.h"

void theCylindricalMappingWithPositionFunc::Begin()
{
  if (!vertexSet || !mesh)
    return;
  vertexSet->CreateAttribute(layer);
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  const twVec3f centre = (box.min + box.max) * 0.5f;
  // Half of the full extent, enlarged by a tenth: a box 10 units wide gives 5.5.
  const twVec3f e = (box.max - box.min) * (0.5f * 1.1f);
  if (axis == 0)
    cylinder = twCylinder3f(centre, {0, 1, 0}, {0, 0, 1}, e.y, e.z, e.x);
  else if (axis == 2)
    cylinder = twCylinder3f(centre, {1, 0, 0}, {0, 1, 0}, e.x, e.y, e.z);
  else
    cylinder = twCylinder3f(centre, {0, 0, 1}, {1, 0, 0}, e.z, e.x, e.y);
}

bool theCylindricalMappingWithPositionFunc::Apply(int vertex)
{
  vertexSet->SetValueVec2f(layer, vertex, cylinder.GetCylindricalTexCoords(*vertexSet->GetPoint(vertex), rotation));
  return true;
}
