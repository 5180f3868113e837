// A test module with one tool and one task that throw when the kernel sets
// them up, each beside a well-behaved one.

#include "TestFakes.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

template <class Object>
Object* Refusing()
{
  auto* object = new Object;
  object->refuse = true;
  return object;
}

twToolMap& LastTools()
{
  static twToolMap map;
  return map;
}

twTaskMap& LastTasks()
{
  static twTaskMap map;
  return map;
}

}  // namespace

TW_EXPORT twToolMap* GetToolMap()
{
  LastTools() = {{0x1001, Refusing<twTestTool>()}, {0x1003, new twTestTool}};
  return &LastTools();
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  LastTasks() = {{0x500, Refusing<twTestTask>()}, {0x502, new twTestTask}};
  return &LastTasks();
}

// What the latest calls handed out.
TW_EXPORT twToolMap* LastToolMap() { return &LastTools(); }
TW_EXPORT twTaskMap* LastTaskMap() { return &LastTasks(); }
