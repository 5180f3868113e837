/*
 * Prepares the copying of texture coordinates from the constraining mesh, while the face rules
 * stay in the base class. Begin clears the bindings, checks its inputs and fills points_ last, so
 * a failed check makes ProcessAll skip the walk. End marks the UV set and the faces as changed
 * when an output was bound.
 */
#include "theCopyPerFaceTextureFunc2.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUVAssemblyIds.h"

void theCopyPerFaceTextureFunc2::Begin()
{
  using namespace twUVAssembly;
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* pointSets = database_ ? database_->GetPointMgr() : nullptr;
  uvSet_ = nullptr;
  points_ = nullptr;
  if (!mesh || !vertexSet || !faceSet || !pointSets || !vertexSet->HasAttribute(kConstrainedPoints))
    return;
  if (cornerAttribute_ != kCornersA && cornerAttribute_ != kCornersB)
    return;
  // Without the mesh it lies on every corner would come out (0, 0, 0): the
  // coordinates the mesh has are worth more than that.
  twSurfaceMgr* meshes = database_->GetSurfaceMgr();
  const int constraining = mesh->GetConstraintMeshId(kConstrainedPoints);
  twTriMesh* base = (meshes && constraining >= 0) ? meshes->GetMesh(constraining) : nullptr;
  // A mesh that names itself as its base is refused, since its coordinates would be read while
  // they are being rewritten.
  if (!base || base == mesh)
    return;
  if (!BindOutput(pointSets, cornerAttribute_ == kCornersA, base))
    return;
  points_ = static_cast<const ConstrainedPoint*>(vertexSet->GetAttributeData(kConstrainedPoints));
}

bool theCopyPerFaceTextureFunc2::ProcessAll(int /*value*/) { return !uvSet_ || !points_ || !database_; }

void theCopyPerFaceTextureFunc2::End()
{
  if (uvSet_) {
    uvSet_->MarkChanged();
    faceSet->MarkChanged();
  }
}

const ConstrainedPoint* theCopyPerFaceTextureFunc2::SurfacePoint(int vertex) const { return &points_[vertex]; }
