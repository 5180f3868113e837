#pragma once
// The scene of the desktop program under test, read from the test's side:
// the mesh manager of its kernel and a walk over its meshes under the
// application lock, which the kernel's worker and the scanner plug-in hold
// while they change a mesh.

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

}  // namespace desktop_scene
