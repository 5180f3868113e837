// Modules built only for the loader and discovery tests.  One source, several
// modules: TW_TEST_VERSION selects the version a module answers (none when
// unset), TW_TEST_TASK_BASE the ids of the two tasks it offers.  The map is
// built once per loaded module, so a test that asks the module again gets
// the very tasks a manager registered.

#include "TestFakes.h"
#include "twPluginMaps.h"

#define TW_TEST_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef TW_TEST_VERSION
TW_TEST_EXPORT float GetTWVersion(int) { return TW_TEST_VERSION; }
#endif

TW_TEST_EXPORT twTaskMap* GetTaskMap()
{
  static twTestTask first, second;
  static twTaskMap map{{TW_TEST_TASK_BASE, &first}, {TW_TEST_TASK_BASE + 1, &second}};
  return &map;
}
