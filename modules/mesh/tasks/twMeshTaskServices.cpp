/*
 * Follows the application to its database and mesh manager, giving null at the first missing link,
 * and treats an absent selection list like an empty one.
 */
#include "twMeshTaskServices.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"

#include <list>

twSurfaceMgr* twMeshTaskServices::Meshes(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetSurfaceMgr() : nullptr;
}

bool twMeshTaskServices::HasSelection(twObjectMgr& manager)
{
  const std::list<int>* selection = manager.GetSelectionList();
  return selection && !selection->empty();
}
