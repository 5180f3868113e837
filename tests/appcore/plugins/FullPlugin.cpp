// A test module that offers every registry: object managers, file-format
// handlers (one of them under two ids) and extensions, shaders, cameras,
// tasks (one periodic), scanner tasks (one under an id its own task map
// already holds), tools and widgets.
//
// Its containers and objects are built once per loaded module, so a test
// that asks the module again gets the very objects a manager registered.

#include "TestFakes.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

struct Offers {
  twTestObjectMgr points, meshes;
  twTestFileIO two_id_handler, one_id_handler;
  twTestShader flat, smooth;
  twTestCamera front, side;
  twTestTask task, periodic_task{true}, scanner_under_task_id, scanner;
  twTestTool select, brush;
  twTestWidget axes;
};

Offers& Objects()
{
  static Offers offers;
  return offers;
}

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map{{0x11000000, &Objects().points}, {0x12000000, &Objects().meshes}};
  return &map;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  static twFileIOMap map{
      {3, &Objects().two_id_handler}, {5, &Objects().one_id_handler}, {7, &Objects().two_id_handler}};
  return &map;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap map{{"STL", 3}, {"PLY", 7}, {nullptr, 9}};
  return &map;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap map{{0x30001, &Objects().flat}, {0x30002, &Objects().smooth}};
  return &map;
}

TW_EXPORT twCameraList* GetCamera()
{
  static twCameraList list{&Objects().front, &Objects().side};
  return &list;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map{{0x500, &Objects().task}, {0x501, &Objects().periodic_task}};
  return &map;
}

TW_EXPORT twTaskMap* GetScannerMap()
{
  static twTaskMap map{{0x500, &Objects().scanner_under_task_id}, {0x600, &Objects().scanner}};
  return &map;
}

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap map{{0x1001, &Objects().select}, {0x1002, &Objects().brush}};
  return &map;
}

TW_EXPORT twWidgetMap* GetWidgetMap()
{
  static twWidgetMap map{{0x2001, &Objects().axes}};
  return &map;
}
