// A test module with one tool and one task that throw when the kernel sets
// them up, each beside a well-behaved one.

#include "TestFakes.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

struct Offers {
  Offers()
  {
    refusing_tool.refuse = true;
    refusing_task.refuse = true;
  }
  twTestTool refusing_tool, willing_tool;
  twTestTask refusing_task, willing_task;
};

Offers& Objects()
{
  static Offers offers;
  return offers;
}

}  // namespace

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap map{{0x1001, &Objects().refusing_tool}, {0x1003, &Objects().willing_tool}};
  return &map;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map{{0x500, &Objects().refusing_task}, {0x502, &Objects().willing_task}};
  return &map;
}
