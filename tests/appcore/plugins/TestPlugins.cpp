// Modules built only for the loader and discovery tests.  One source, several
// modules: TW_TEST_VERSION selects the version a module answers (none when
// unset), TW_TEST_TASK_BASE the ids of the two tasks it offers.  Every call
// makes fresh tasks, as a real module does; LastTaskMap shows a test what the
// latest call handed out.

#include "TestFakes.h"
#include "twPluginMaps.h"

#define TW_TEST_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef TW_TEST_VERSION
TW_TEST_EXPORT float GetTWVersion(int) { return TW_TEST_VERSION; }
#endif

static twTaskMap& Last()
{
  static twTaskMap map;
  return map;
}

TW_TEST_EXPORT twTaskMap* GetTaskMap()
{
  Last() = {{TW_TEST_TASK_BASE, new twTestTask}, {TW_TEST_TASK_BASE + 1, new twTestTask}};
  return &Last();
}

TW_TEST_EXPORT twTaskMap* LastTaskMap() { return &Last(); }
