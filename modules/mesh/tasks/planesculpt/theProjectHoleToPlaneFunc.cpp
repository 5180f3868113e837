/*
 * Drops the rim vertices of a hole onto the plane in double precision and collects those that
 * changed; End refreshes the normals from that list and empties it.
 */
#include "theProjectHoleToPlaneFunc.h"

#include "twHole.h"
#include "twMovedVertexNormals.h"
#include "twPointSet.h"
#include "twTriSet.h"

void theProjectHoleToPlaneFunc::Begin() { moved_.clear(); }

void theProjectHoleToPlaneFunc::Apply(int hole)
{
  if (!faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record || record->vertices.empty())
    return;
  // In doubles, so that a rim far from the origin lands on the plane as
  // closely as a float can hold it.
  const twVec3d origin(plane.origin.x, plane.origin.y, plane.origin.z);
  const twVec3d normal(plane.normal.x, plane.normal.y, plane.normal.z);
  // Dividing by the squared length allows a normal of any nonzero length: with normal (0,0,2),
  // origin 0 and p.z = 3 the dot product is 6, 6 / 4 = 1.5, and 2 * 1.5 takes off the full 3.
  const double length2 = normal.LengthSquared();
  // Negated so that a NaN length is turned away along with zero.
  if (!(length2 > 0.0))
    return;
  for (const int v : record->vertices) {
    if (!vertexSet->IsElementUsed(v))
      continue;
    const twVec3f* at = vertexSet->GetPoint(v);
    const twVec3d p(at->x, at->y, at->z);
    const twVec3d projected = p - normal * ((p - origin).Dot(normal) / length2);
    const twVec3f stored(static_cast<float>(projected.x), static_cast<float>(projected.y),
                         static_cast<float>(projected.z));
    // Compared after rounding to float, so a difference too small for a float does not count as a
    // move.
    if (stored == *at)
      continue;
    vertexSet->SetPointD(v, &projected);
    moved_.push_back(v);
  }
}

void theProjectHoleToPlaneFunc::End()
{
  if (mesh)
    twMovedVertexNormals::Refresh(*mesh, moved_);
  moved_.clear();
}
