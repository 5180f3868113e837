// A test module that offers every registry: object managers, file-format
// handlers (one of them under two ids) and extensions, shaders, cameras,
// tasks (one periodic), scanner tasks (one under an id its own task map
// already holds), tools and widgets.
//
// Like a real module it builds fresh objects on every call; the Last...
// exports show a test what the latest call handed out, which after a
// manager's discovery are the very objects the manager took.

#include "TestFakes.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

// What the latest call of each export handed out.  The cameras are the
// module's own and made once; every other object is fresh per call and
// belongs to whoever registered it.
struct Offers {
  twObjectMgrMap managers;
  twFileIOMap handlers;
  twShaderMap shaders;
  twTaskMap tasks, scanners;
  twToolMap tools;
  twWidgetMap widgets;
};

Offers& Last()
{
  static Offers offers;
  return offers;
}

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  Last().managers = {{0x11000000, new twTestObjectMgr}, {0x12000000, new twTestObjectMgr}};
  return &Last().managers;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  auto* two_ids = new twTestFileIO;
  Last().handlers = {{3, two_ids}, {5, new twTestFileIO}, {7, two_ids}};
  return &Last().handlers;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap map{{"STL", 3}, {"PLY", 7}, {nullptr, 9}};
  return &map;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  Last().shaders = {{0x30001, new twTestShader}, {0x30002, new twTestShader}};
  return &Last().shaders;
}

TW_EXPORT twCameraList* GetCamera()
{
  static twTestCamera front, side;
  static twCameraList list{&front, &side};
  return &list;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  Last().tasks = {{0x500, new twTestTask}, {0x501, new twTestTask(true)}};
  return &Last().tasks;
}

TW_EXPORT twTaskMap* GetScannerMap()
{
  Last().scanners = {{0x500, new twTestTask}, {0x600, new twTestTask}};
  return &Last().scanners;
}

TW_EXPORT twToolMap* GetToolMap()
{
  Last().tools = {{0x1001, new twTestTool}, {0x1002, new twTestTool}};
  return &Last().tools;
}

TW_EXPORT twWidgetMap* GetWidgetMap()
{
  Last().widgets = {{0x2001, new twTestWidget}};
  return &Last().widgets;
}

TW_EXPORT twObjectMgrMap* LastObjectMgrMap() { return &Last().managers; }
TW_EXPORT twFileIOMap* LastFileIOMap() { return &Last().handlers; }
TW_EXPORT twShaderMap* LastShaderMap() { return &Last().shaders; }
TW_EXPORT twTaskMap* LastTaskMap() { return &Last().tasks; }
TW_EXPORT twTaskMap* LastScannerMap() { return &Last().scanners; }
TW_EXPORT twToolMap* LastToolMap() { return &Last().tools; }
TW_EXPORT twWidgetMap* LastWidgetMap() { return &Last().widgets; }
