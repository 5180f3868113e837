/*
 * Runs one mesh pass for the plane functors. Begin fetches the arrays named by the needs bits and
 * sets the skip flag, which ProcessAll returns; a derived Apply sends its vertices through
 * MoveTowards, and End updates the normals or the box from the list of moved vertices. Begin must
 * come first, since MoveTowards uses the fetched weights unchecked.
 */
#include "thePlaneFitFuncBase.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMovedVertexNormals.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

using twVertexAttr::kWeights;
// The first texture-coordinate layer holds the plane coordinates.
constexpr int kPlaneCoords = 352;
constexpr int kBasePlane = 0x100000;

}  // namespace

void thePlaneFitFuncBase::Begin()
{
  moved_.clear();
  weights_ = nullptr;
  planeCoords_ = nullptr;
  skip_ = !vertexSet || !vertexSet->GetAttributeArrayVec3f(27);
  if (skip_)
    return;
  // Made before the fetch below, so that a mesh lacking the layer can still take the coordinates.
  if (needs_ & kMakesPlaneCoords)
    vertexSet->CreateAttribute(kPlaneCoords);
  if (needs_ & kNeedsWeights) {
    weights_ = vertexSet->GetAttributeArrayFloat(kWeights);
    skip_ = skip_ || !weights_;
  }
  if (needs_ & (kNeedsPlaneCoords | kMakesPlaneCoords)) {
    planeCoords_ = vertexSet->GetAttributeArrayVec2f(kPlaneCoords);
    skip_ = skip_ || !planeCoords_;
  }
}

bool thePlaneFitFuncBase::ProcessAll(int /*value*/) { return skip_; }

void thePlaneFitFuncBase::End()
{
  if (mesh && !moved_.empty()) {
    if (refreshNormals)
      twMovedVertexNormals::Refresh(*mesh, moved_);
    else
      mesh->ResetBoundingBox();
  }
  moved_.clear();
}

bool thePlaneFitFuncBase::FetchBasePlane()
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twAnalyticSurfaceMgr* analytics = database ? database->GetAnalyticSurfaceMgr() : nullptr;
  twAnalyticPlane* base = analytics ? analytics->GetPlane(kBasePlane) : nullptr;
  if (!base)
    return false;
  base->GetPlane3f(plane);
  return true;
}

void thePlaneFitFuncBase::MoveTowards(int vertex, const twVec3f& target, bool weighted)
{
  const twVec3f p = *vertexSet->GetPoint(vertex);
  twVec3f to = target;
  if (weighted) {
    // Full weight lands exactly on the target, as the plain functors do.
    const float w = weights_[vertex];
    // At weight 1 the sum p + (target - p) could round to a point beside the target, so the target
    // is used as is; weight 0.25 covers a quarter of the way.
    if (w != 1.0f)
      to = p + (target - p) * w;
  }
  // An unmoved vertex stays off the list and causes no normal update.
  if (to == p)
    return;
  vertexSet->SetPointV(vertex, &to);
  moved_.push_back(vertex);
}
