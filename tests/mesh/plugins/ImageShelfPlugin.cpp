// The module of the tests' image manager with images (ImageShelfMgr.h).

#include "ImageShelfMgr.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace image_shelf_plugin {

ImageShelfMgr* g_shelf = nullptr;

// The kernel deletes its managers when it stops: the export must not hand
// out a manager that is gone.
class ModuleShelf : public ImageShelfMgr {
public:
  ~ModuleShelf() override
  {
    if (g_shelf == this)
      g_shelf = nullptr;
  }
};

}  // namespace image_shelf_plugin

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers.clear();
  managers[ImageShelfMgr::kTypeCode] = image_shelf_plugin::g_shelf = new image_shelf_plugin::ModuleShelf;
  return &managers;
}

// The manager of the running kernel, null before it starts.
TW_EXPORT ImageShelfMgr* ImageShelf() { return image_shelf_plugin::g_shelf; }
