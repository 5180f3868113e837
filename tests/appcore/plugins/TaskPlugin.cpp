// A test module for the task manager: scripted tasks (one periodic) and a
// periodic task under id 6, the id the kernel keeps for its own tree-update
// task.  Fresh tasks on every call, as a real module builds them; LastTaskMap
// shows a test the ones the latest call handed out.

#include "TestTasks.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

twTaskMap& Last()
{
  static twTaskMap map;
  return map;
}

}  // namespace

TW_EXPORT twTaskMap* GetTaskMap()
{
  Last() = {{6, new twTestScriptedTask(true)},
            {0x700, new twTestScriptedTask},
            {0x701, new twTestScriptedTask},
            {0x702, new twTestScriptedTask(true)}};
  return &Last();
}

TW_EXPORT twTaskMap* LastTaskMap() { return &Last(); }
