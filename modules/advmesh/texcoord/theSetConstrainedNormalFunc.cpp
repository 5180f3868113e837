/*
 * Copies surface normals onto constrained vertices. Begin settles whether the walk can run and
 * makes sure a normal attribute exists, Apply evaluates one surface point per vertex, and End
 * reports the change once.
 */
#include "theSetConstrainedNormalFunc.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twUVAssemblyIds.h"

void theSetConstrainedNormalFunc::Begin()
{
  using namespace twUVAssembly;
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  ready_ = database_ && vertexSet && vertexSet->HasAttribute(kConstrainedPoints);
  // Existing normals must not be zeroed, since they are the fallback for points that fail to
  // evaluate. ready_ stays true in that case and the walk goes on.
  if (!ready_ || vertexSet->HasAttribute(kNormals))
    return;
  vertexSet->CreateAttribute(kNormals);
  vertexSet->FillAttribute(kNormals, 0);
}

bool theSetConstrainedNormalFunc::ProcessAll(int /*value*/) { return !ready_; }

bool theSetConstrainedNormalFunc::Apply(int vertex)
{
  float normal[3] = {0.0f, 0.0f, 0.0f};
  if (database_->GetSurfacePointNormal(vertexSet->GetAttr32Value(vertex), normal, false)) {
    const twVec3f n(normal[0], normal[1], normal[2]);
    vertexSet->SetNormal(vertex, &n);
  }
  return true;
}

void theSetConstrainedNormalFunc::End()
{
  if (ready_)
    vertexSet->MarkChanged();
}
