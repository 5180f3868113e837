/*
 * Looks up the managers through the app and sets the constrained flag; a missing link leaves null
 * or false.
 */
#include "theSmoother.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"

namespace {

using twVertexAttr::kConstrainedPoints;

}  // namespace

void theSmoother::Begin()
{
  database = app ? app->GetDataBaseMgr() : nullptr;
  surfaceMgr = database ? database->GetSurfaceMgr() : nullptr;
  verticesConstrained = vertexSet && vertexSet->HasAttribute(kConstrainedPoints);
}
