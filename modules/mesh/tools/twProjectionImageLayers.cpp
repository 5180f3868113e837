/*
 * Finds the image that covers a mesh face and drives the image selection. Each method fetches the
 * image manager anew through Images(), and a missing link in that chain turns the call into -1,
 * false or no action. LayerImage works from the vertex attributes of the mesh, while the remaining
 * queries and the selection calls go to the manager. Announce sends a notice without selecting
 * anything itself.
 */
#include "twProjectionImageLayers.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <list>

namespace projection_image_layers {

constexpr int kFirstUVLayer = 352;
constexpr int kFirstLayerMembers = 413;
constexpr int kLayers = 60;
constexpr int kObjectSelected = 12;
constexpr int kAnyKind = static_cast<int>(0xFF000000u);

}  // namespace projection_image_layers

tw2DImageMgr* twProjectionImageLayers::Images()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->Get2DImageMgr() : nullptr;
}

int twProjectionImageLayers::LayerImage(twTriMesh* mesh, int face)
{
  using namespace projection_image_layers;
  tw2DImageMgr* images = Images();
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  // The order matters: IsElementUsed is reached only with a face number in range. A number can be
  // in range and still belong to an unused face.
  if (!images || !faces || !vertices || face < 0 || face >= faces->GetNumElements() || !faces->IsElementUsed(face))
    return -1;
  const int* corners = faces->GetFaceVertices(face);
  if (!corners)
    return -1;
  const int vertexCount = vertices->GetNumElements();
  // The corners index vertex attributes below, so they are checked first. With 100 vertices, a
  // corner of 100 or -1 ends the search with -1.
  for (int k = 0; k < 3; ++k)
    if (corners[k] < 0 || corners[k] >= vertexCount)
      return -1;
  // Layer 1 reads attributes 353 and 414, layer 60 reads 412 and 473, so the two ranges do not
  // overlap.
  for (int k = 1; k <= kLayers; ++k) {
    const int uv = kFirstUVLayer + k;
    const int members = kFirstLayerMembers + k;
    if (!vertices->HasAttribute(uv) || !vertices->HasAttribute(members))
      continue;
    bool whole = true;
    for (int c = 0; c < 3 && whole; ++c)
      whole = vertices->GetValueUChar(members, corners[c]) != 0;
    if (!whole)
      continue;
    const int image = vertices->GetLayerTextureId(uv);
    // A layer that holds the whole face but has no existing image does not end the search; a later
    // layer may still answer.
    if (image >= 0 && images->GetImage(image))
      return image;
  }
  return -1;
}

bool twProjectionImageLayers::AnySelected()
{
  tw2DImageMgr* images = Images();
  return images && !images->GetSelectionList()->empty();
}

int twProjectionImageLayers::SelectedImage()
{
  tw2DImageMgr* images = Images();
  if (!images)
    return -1;
  const int active = images->GetActiveObjectIndex();
  return active >= 0 && images->GetImage(active) ? active : -1;
}

void twProjectionImageLayers::Announce(int imageId)
{
  tw2DImageMgr* images = Images();
  twBasicObject* object = images ? images->GetObject(imageId) : nullptr;
  if (!object)
    return;
  twMsg msg(twMsg::kNotice, projection_image_layers::kObjectSelected);
  // app_ needs no test here: a non-null object came through Images(), which already required app_.
  msg.SetPointer(0, app_->PoolString(object->GetName()));
  msg.SetPointer(1, app_->PoolString(object->GetDescription()));
  app_->SendMsg(&msg);
}

void twProjectionImageLayers::Select(int imageId)
{
  if (tw2DImageMgr* images = Images())
    images->SelectObject(imageId, true);
}

void twProjectionImageLayers::SelectAll()
{
  if (tw2DImageMgr* images = Images())
    images->SelectAllObjects(projection_image_layers::kAnyKind, true);
}

void twProjectionImageLayers::ClearSelection()
{
  if (tw2DImageMgr* images = Images())
    images->ClearSelection();
}
