// A test module that has little to give: extensions without any file-format
// handler (one text also used by the full module), an empty object-manager
// map, an empty tool map and an empty shader map, and null from its camera
// export.

#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap map{{"STL", 21}, {"XYZ", 22}};
  return &map;
}

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map;
  return &map;
}

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap map;
  return &map;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap map;
  return &map;
}

TW_EXPORT twCameraList* GetCamera() { return nullptr; }
