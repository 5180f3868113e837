/*
 * Reads one layer of the base mesh at each vertex's surface point and notes the coordinates per
 * vertex in the layer array. Begin sets ready_ only when the base mesh, the layer and set B are
 * all there, and ProcessAll skips the walk otherwise. Apply depends on that, as it uses the
 * database and set B without testing them.
 */
#include "theCreateConstrainedUVFunc.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twUVAssemblyIds.h"
#include "twUVLayerArray.h"

void theCreateConstrainedUVFunc::Begin()
{
  using namespace twUVAssembly;
  array_->Reset(vertexSet ? vertexSet->GetNumElements() : 0);
  ready_ = false;
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database_ ? database_->GetSurfaceMgr() : nullptr;
  setB_ = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!meshes || !setB_ || !vertexSet || !vertexSet->HasAttribute(kConstrainedPoints) || layer_ < 0 ||
      layer_ >= kLayerCount)
    return;
  const int constraining = mesh->GetConstraintMeshId(kConstrainedPoints);
  twTriMesh* base = constraining >= 0 ? meshes->GetMesh(constraining) : nullptr;
  twPointSet* baseVertices = base ? base->GetPointSetSlot(0) : nullptr;
  if (!baseVertices || baseVertices == vertexSet || !baseVertices->HasAttribute(kFirstLayer + layer_))
    return;
  array_->ReadParameters(baseVertices, kFirstLayer + layer_);
  ready_ = true;
}

bool theCreateConstrainedUVFunc::ProcessAll(int /*value*/) { return !ready_; }

bool theCreateConstrainedUVFunc::Apply(int vertex)
{
  const ConstrainedPoint* point = vertexSet->GetAttr32Value(vertex);
  float uv[2] = {0.0f, 0.0f};
  // Placing points asks the face to be in the layer; the repair takes
  // whatever coordinates the surface has there.
  if (!database_->GetSurfacePointUV(point, uv, false, addPoints_, layer_) ||
      !twUVLayerArray::InUnitSquare(uv[0], uv[1]))
    return true;
  // An entry noted without a point keeps kNoPoint in its third component; otherwise that holds the
  // set B index as a float. Both kinds count as found.
  float w = twUVLayerArray::kNoPoint;
  if (addPoints_)
    w = static_cast<float>(array_->AddPoint(setB_, uv[0], uv[1]));
  array_->entries[static_cast<size_t>(vertex)] = twVec3f(uv[0], uv[1], w);
  ++array_->found;
  return true;
}
