#include "twMeshFacePick.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPickReader.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace {

constexpr int kFaceNeighbours = 28;
constexpr int kVertexFirstFaces = 97;

}  // namespace

bool twMeshFacePick::Pick(twApp* app, uint32_t targetKind, float x, float y)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  if (!database || !display)
    return false;
  const twPickReader reader = twPickReader::ForMeshes(database, targetKind);
  if (!reader.HasImage())
    return false;
  twCamera* camera = display->GetActiveCamera();
  twSurfaceMgr* meshes = database->GetSurfaceMgr();
  if (!camera || !meshes)
    return false;
  // The view's own size decides, not the picture's: a picture left from a
  // larger view must not answer for a position the view no longer has.
  // Written so that a position that is no number is outside too.
  if (!(x >= 0.0f && y >= 0.0f && x < float(display->GetActiveViewWidth()) &&
        y < float(display->GetActiveViewHeight())))
    return false;
  twPickReader::Pick found;
  if (!reader.ReadAt(x, y, found))
    return false;
  mesh = meshes->GetMesh(found.objectIndex);
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  // A face deleted since the picture was drawn is as gone as its mesh.
  if (!faces || found.element >= faces->GetNumElements() || !faces->IsElementUsed(found.element))
    return false;
  meshIndex = found.objectIndex;
  face = found.element;
  camera_ = camera;
  haveToWindow_ = false;
  placement = twMeshPlacement();
  ray = camera->Unproject(x, y);
  return true;
}

void twMeshFacePick::IntoMeshCoordinates()
{
  placement = twMeshPlacement(mesh);
  if (!placement.IsSet())
    return;
  ray = placement.Stored(ray);
  haveToWindow_ = false;
}

const twMat4d& twMeshFacePick::ToWindow() const
{
  if (!haveToWindow_ && camera_) {
    toWindow_ = camera_->GetWindowTransform();
    if (placement.IsSet())
      toWindow_ = toWindow_ * placement.Matrix();
    haveToWindow_ = true;
  }
  return toWindow_;
}

bool twMeshFacePick::HasAdjacency(twTriMesh& mesh)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  return vertices && faces && vertices->HasAttribute(kVertexFirstFaces) && faces->HasAttribute(kFaceNeighbours);
}
