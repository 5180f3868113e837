// Modules built only for the loader tests.  One source, several modules:
// TW_TEST_VERSION selects the version a module answers (none when unset),
// TW_TEST_TASK_BASE the ids of the tasks it offers.

#include "twPluginMaps.h"
#include "twTaskAdaptor.h"
#include "twTaskData.h"

#define TW_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class TestTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new twTaskData; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override { *destination = *source; }

private:
  twTaskData defaults_;
};

}  // namespace

#ifdef TW_TEST_VERSION
TW_TEST_EXPORT float GetTWVersion(int) { return TW_TEST_VERSION; }
#endif

TW_TEST_EXPORT twTaskMap* GetTaskMap()
{
  auto* map = new twTaskMap;
  (*map)[TW_TEST_TASK_BASE] = new TestTask;
  (*map)[TW_TEST_TASK_BASE + 1] = new TestTask;
  return map;
}
