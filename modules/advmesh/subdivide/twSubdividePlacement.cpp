/*
 * Searches the base mesh for a surface point near a vertex's present position, evaluates it and
 * stores both results in the vertex. The constructor settles once whether the vertex set takes
 * part. Place writes only after search and evaluation have given a usable result, so a false
 * return leaves the vertex untouched.
 */
#include "twSubdividePlacement.h"

#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <vector>

twSubdividePlacement::twSubdividePlacement(twDataBaseMgr* database, twSurfaceMgr* meshes, twPointSet* vertices)
    : database_(database), meshes_(meshes), vertices_(vertices),
      constrained_(database && meshes && vertices && vertices->HasAttribute(twVertexAttr::kConstrainedPoints))
{
}

bool twSubdividePlacement::Place(int vertex, const int* seeds, int count, int owner) const
{
  if (!constrained_)
    return false;
  const ConstrainedPoint* named = vertices_->GetAttr32Value(owner);
  twTriMesh* base = named ? meshes_->GetMesh(named->meshId) : nullptr;
  if (!base)
    return false;
  std::vector<ConstrainedPointEx> hints;
  for (int k = 0; k < count; ++k) {
    ConstrainedPointEx hint;
    // A seed without a surface point still takes part: its hint keeps the default point and adds
    // the seed's position.
    if (const ConstrainedPoint* point = vertices_->GetAttr32Value(seeds[k]))
      hint.point = *point;
    const twVec3f at = *vertices_->GetPoint(seeds[k]);
    hint.position[0] = at.x;
    hint.position[1] = at.y;
    hint.position[2] = at.z;
    hints.push_back(hint);
  }
  const twVec3f target = *vertices_->GetPoint(vertex);
  ConstrainedPoint found;
  // A miss still answers the best face point near the target, which is
  // where the vertex goes.
  base->FindSurfacePoint(hints, &found, &target, true, false);
  // The search's own return value is not looked at, so the kind decides whether there is a result
  // to evaluate.
  if (found.kind < ConstrainedPoint::kVertex || found.kind > ConstrainedPoint::kFace)
    return false;
  float position[3];
  if (!database_->GetPickPosition(&found, position, 0, true))
    return false;
  const twVec3f placed(position[0], position[1], position[2]);
  vertices_->SetAttr32Value(vertex, &found);
  vertices_->SetPointV(vertex, &placed);
  return true;
}
