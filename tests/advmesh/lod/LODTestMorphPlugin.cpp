// A control-mesh morphing task (0x202C) that makes nothing: a quick level
// of detail meeting it fails after it has smoothed its input.  The module's
// name sorts before twMesh's, so the kernel keeps this task under the id.
// Built beside the tests, never into the program's Plugins folder.

#include "twPluginMaps.h"
#include "twTaskAdaptor.h"
#include "twTaskDataCMeshMorph.h"
#include "twVersion.h"

namespace lod_test_morph {

int g_runs = 0;

class MorphMakingNothing : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new twTaskDataCMeshMorph; }
  twTaskData* GetDefaultTaskData() override
  {
    static twTaskDataCMeshMorph defaults;
    return &defaults;
  }
  void CopyTaskData(const twTaskData*, twTaskData*) override {}
  bool Execute(twTaskData*) override
  {
    ++g_runs;
    return true;
  }
};

}  // namespace lod_test_morph

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[0x202C] = new lod_test_morph::MorphMakingNothing;
  return &tasks;
}

// How often the stand-in ran.
TW_EXPORT int LODTestMorphRuns() { return lod_test_morph::g_runs; }
