#include "theCreateMapFunc.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twMeshMapMaker.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace theCreateMapFuncDetail {
constexpr int kTextureDisplayFlag = 0x10149;
}  // namespace theCreateMapFuncDetail

void theCreateMapFunc::Apply(int objectIndex)
{
  using namespace theCreateMapFuncDetail;
  if (!app)
    return;
  tw2DImageMgr* images = app->GetDataBaseMgr()->Get2DImageMgr();
  if (!images)
    return;
  twMeshMapMaker maker(app);
  // Every map but the colour map is written and deleted at once: binding it
  // to the mesh would leave the mesh naming a deleted image.
  maker.SetBindMaps(mode == twMeshMapMaker::kColourMap);
  const int id = maker.CreateMeshMap(objectIndex, mode, width, height, folder, prefix, save, wrap, maxUVLength);
  if (maker.SaveFailed())
    failed = true;
  if (id == -1)
    return;
  if (mode != twMeshMapMaker::kColourMap) {
    images->DeleteObject(id, false);
    return;
  }
  twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
  twTriMesh* target = meshes ? meshes->GetMesh(objectIndex) : nullptr;
  if (!target)
    return;
  twAppearance* appearance = target->GetAppearance();
  if (!appearance)
    return;
  const int former = appearance->GetTextureId(0);
  appearance->SetTextureId(0, id);
  // The colour map of an earlier bake goes with it, unless it is what this
  // map was drawn from or something else still shows it.  A texture the map
  // did not replace (an image the user put on the mesh) stays.
  if (former != -1 && former != id && maker.Replaced(former))
    maker.ReleaseImageIfUnused(former);
  app->SetBooleanFlag(kTextureDisplayFlag, false, true);
}
