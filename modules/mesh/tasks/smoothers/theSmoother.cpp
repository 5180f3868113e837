#include "theSmoother.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"

namespace {

constexpr int kConstrainedPoints = 32;

}  // namespace

void theSmoother::Begin()
{
  database = app ? app->GetDataBaseMgr() : nullptr;
  surfaceMgr = database ? database->GetSurfaceMgr() : nullptr;
  verticesConstrained = vertexSet && vertexSet->HasAttribute(kConstrainedPoints);
}
