// The level-of-detail tests' composite-surface manager (LatticeSurfaceMgr,
// 0x14000000), which no module of the program offers.  Built beside the
// tests, never into the program's Plugins folder.

#include "LatticeSurfaceMgr.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace lod_test_surfaces {

LatticeSurfaceMgr* g_surfaces = nullptr;

// The kernel deletes its managers when it stops: the export must not hand
// out a manager that is gone.
class ModuleSurfaces : public LatticeSurfaceMgr {
public:
  ~ModuleSurfaces() override
  {
    if (g_surfaces == this)
      g_surfaces = nullptr;
  }
};

}  // namespace lod_test_surfaces

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers.clear();
  managers[0x14000000] = lod_test_surfaces::g_surfaces = new lod_test_surfaces::ModuleSurfaces;
  return &managers;
}

// The manager of the running kernel, null before it starts.
TW_EXPORT LatticeSurfaceMgr* LODTestSurfaces() { return lod_test_surfaces::g_surfaces; }
