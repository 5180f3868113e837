// A test module for the task manager: scripted tasks (one periodic) and a
// periodic task under id 6, the id the kernel keeps for its own tree-update
// task.  The tasks are built once per loaded module, so a test sees in the
// manager's registry the very objects the module offers.

#include "TestTasks.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTestScriptedTask under_tree_update_id{true}, worker, helper, periodic{true};
  static twTaskMap map{{6, &under_tree_update_id}, {0x700, &worker}, {0x701, &helper}, {0x702, &periodic}};
  return &map;
}
