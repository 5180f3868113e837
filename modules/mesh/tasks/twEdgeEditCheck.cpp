/*
 * Finds a mesh through the application's managers and vets an edge by its vertex numbers and
 * parameter; whether a face joins the two vertices is not tested.
 */
#include "twEdgeEditCheck.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <cmath>

twTriMesh* twEdgeEditCheck::FindMesh(twApp* app, int index)
{
  if (!app || index < 0)
    return nullptr;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  return meshes ? meshes->GetMesh(index) : nullptr;
}

bool twEdgeEditCheck::IsValidEdge(twTriMesh& mesh, int first, int second, float t)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  // NaN would slip through both range comparisons, hence the finite test.
  if (!vertices || first == second || !std::isfinite(t) || t < 0.0f || t > 1.0f)
    return false;
  const int count = vertices->GetNumElements();
  // The range is tested first, so the used flag is read only for existing elements.
  for (const int v : {first, second})
    if (v < 0 || v >= count || !vertices->IsElementUsed(v))
      return false;
  return true;
}
