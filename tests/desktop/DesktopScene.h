#pragma once
// The scene of the desktop program under test, read from the test's side:
// the mesh manager of its kernel and a walk over its meshes under the
// application lock, which the kernel's worker and the scanner plug-in hold
// while they change a mesh.

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <functional>

namespace desktop_scene {

// The application type the desktop program starts its kernel with.
inline constexpr int kDesktopApp = 999;

inline twSurfaceMgr* Surfaces() { return twApi_GetApp(kDesktopApp)->GetDataBaseMgr()->GetSurfaceMgr(); }

// Calls `look` on every mesh of the scene under the application lock.
inline void EachMesh(const std::function<void(int index, twTriMesh& mesh)>& look)
{
  twApp* app = twApi_GetApp(kDesktopApp);
  app->LockBlock();
  twSurfaceMgr* surfaces = Surfaces();
  int index = 0;
  for (bool more = surfaces->GetFirstObjectIndex(&index); more; more = surfaces->GetNextObjectIndex(&index))
    if (twTriMesh* mesh = surfaces->GetMesh(index))
      look(index, *mesh);
  app->Unlock();
}

// The long flag that holds the id of the plane the plane display shows.
inline constexpr int kPlaneIdFlag = 0x27000;

// The plane the plane display shows and the cut takes (a twPlane3d, or a
// twPlane3f with its rectangle), read under the application lock; false
// when there is none.
template <typename Plane>
bool ReadPlane(Plane& plane)
{
  twApp* app = twApi_GetApp(kDesktopApp);
  app->LockBlock();
  twAnalyticSurfaceMgr* analytics = app->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
  const int id = app->GetLongFlag(kPlaneIdFlag);
  const bool there = analytics && analytics->IsPlane(id);
  if (there)
    analytics->GetPlane(id)->GetPlane(plane);
  app->Unlock();
  return there;
}

}  // namespace desktop_scene
