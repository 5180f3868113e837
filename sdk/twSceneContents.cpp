/*
 * Counts the non-empty objects of a scene by walking the point, surface and analytic-surface
 * managers in turn. Each walk skips objects that are missing, unselected when only the selection
 * counts, or without live elements where that applies, and adds the rest to one record. A manager
 * that is absent leaves its counts at zero.
 */
#include "twSceneContents.h"

#include "twAnalyticSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twToolPrimitives.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <cstdint>

namespace {

// Compares only the top byte of the kind; the lower 24 bits may differ within a type.
bool OfType(twBasicObject& object, int typeCode)
{
  return (object.GetKind() & 0xFF000000u) == static_cast<uint32_t>(typeCode);
}

}  // namespace

twSceneContents twSceneContents::Of(twDataBaseMgr* database, bool selectedOnly)
{
  twSceneContents held;
  if (!database)
    return held;
  int index = -1;
  if (twPointMgr* points = database->GetPointMgr()) {
    // Mesh vertex sets live here too, under their mesh's kind.
    for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
      twPointSet* set = points->GetPointSet(index);
      if (!set || !OfType(*set, twTypeCode::kPointSets) || (selectedOnly && !set->IsSelected()))
        continue;
      if (set->GetNumLiveElements() > 0)
        ++held.pointClouds;
    }
  }
  if (twSurfaceMgr* surfaces = database->GetSurfaceMgr()) {
    for (bool more = surfaces->GetFirstObjectIndex(&index); more; more = surfaces->GetNextObjectIndex(&index)) {
      twTriMesh* mesh = surfaces->GetMesh(index);
      // Selection is asked of the mesh as a whole, not of its faces.
      if (!mesh || (selectedOnly && !mesh->IsSelected()))
        continue;
      twTriSet* faces = mesh->GetTriSet();
      if (!faces || faces->GetNumLiveElements() <= 0)
        continue;
      // One manager holds both kinds of mesh, so the type decides the counter; a mesh of another
      // type is counted in neither.
      if (OfType(*mesh, twTypeCode::kMeshes))
        ++held.meshes;
      else if (OfType(*mesh, twTypeCode::kConstrainedMeshes))
        ++held.constrainedMeshes;
    }
  }
  if (twAnalyticSurfaceMgr* analytic = database->GetAnalyticSurfaceMgr()) {
    for (bool more = analytic->GetFirstObjectIndex(&index); more; more = analytic->GetNextObjectIndex(&index)) {
      // There is no test for content here: an analytic surface counts unless the tools own it.
      twBasicObject* object = analytic->GetObject(index);
      if (!object || (selectedOnly && !object->IsSelected()) || twToolPrimitives::Owns(analytic->GetApp(), index))
        continue;
      ++held.analyticSurfaces;
    }
  }
  return held;
}
