/*
 * Passes the mesh index to the database manager, if the app has one.
 */
#include "theSetPreMeshTopoChangeFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"

void theSetPreMeshTopoChangeFunc::Apply(int objectIndex)
{
  if (twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr)
    database->PrepareTopologyChange(objectIndex);
}
