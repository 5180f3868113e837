/*
 * Turns ids into the pointers the rasterizer reads and keeps the list of starting points for the
 * face being drawn. SetCurrentMesh must come before AddFaceCandidates, which reads that mesh's
 * vertices. For each face SetCurrentFace empties the list, AddFaceCandidates appends the corners,
 * and PushCandidate puts found points ahead of them.
 */
#include "twRasterContext.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

twRasterContext::twRasterContext(twApp* app) : app_(app) {}

void twRasterContext::SetSourceImage(int imageId)
{
  source_ = nullptr;
  if (imageId < 0 || !app_)
    return;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr;
  if (images)
    source_ = images->GetImage(imageId);
}

void twRasterContext::SetCurrentMesh(int meshIndex)
{
  meshIndex_ = meshIndex;
  mesh_ = nullptr;
  // Cleared before the early returns, so a failed lookup cannot leave the former mesh's constraint
  // mesh in place.
  constraintIndex_ = -1;
  constraint_ = nullptr;
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return;
  mesh_ = meshes->GetMesh(meshIndex);
  if (!mesh_)
    return;
  constraintIndex_ = mesh_->GetConstraintMeshId(twVertexAttr::kConstrainedPoints);
  constraint_ = constraintIndex_ >= 0 ? meshes->GetMesh(constraintIndex_) : nullptr;
}

void twRasterContext::SetCurrentFace(int faceIndex)
{
  face_ = faceIndex;
  candidates_.clear();
  // Must be reset with the list: PushCandidate uses it as an index into candidates_.
  found_ = 0;
}

void twRasterContext::AddFaceCandidates(int v0, int v1, int v2)
{
  twPointSet* vertices = mesh_ ? mesh_->GetPointSetSlot(0) : nullptr;
  if (!vertices || !vertices->HasAttribute(twVertexAttr::kConstrainedPoints))
    return;
  const int count = vertices->GetNumElements();
  for (int v : {v0, v1, v2}) {
    if (v < 0 || v >= count || !vertices->IsElementUsed(v))
      continue;
    ConstrainedPointEx corner;
    corner.point = *vertices->GetAttr32Value(v);
    const twVec3f& p = *vertices->GetPoint(v);
    corner.position[0] = p.x;
    corner.position[1] = p.y;
    corner.position[2] = p.z;
    candidates_.push_back(corner);
  }
}

void twRasterContext::PushCandidate(const ConstrainedPointEx& found)
{
  candidates_.insert(candidates_.begin(), found);
  ++found_;
  if (found_ > kLatestCandidates) {
    // At the 17th found point, index 16 is the oldest one; the corners start at 17 and stay.
    candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(kLatestCandidates));
    --found_;
  }
}
