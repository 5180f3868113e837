// The test module of the patch tools and the NURBS surface editor, kept out
// of the program's plug-in folder: the composite-surface manager
// (PatchSurfaceMgr, 0x14000000), the patch manager (PatchMgrDouble,
// 0x15000000) and stand-ins for the patch and grid tasks 0x6000-0x6009,
// all of which no module of the program offers, writing into one journal.
// The tests load it beside the real modules in place of twMeshToolTest,
// which registers a composite-surface manager of its own.

#include "PatchJournal.h"
#include "PatchMgrDouble.h"
#include "PatchSurfaceMgr.h"
#include "PatchTaskStandIn.h"
#include "twPluginMaps.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataGridMerger.h"
#include "twTaskDataPatchDelete.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskDataPatchMapCreator.h"
#include "twTaskDataPatchStitcher.h"
#include "twTaskDataPatchSubdivide.h"
#include "twVersion.h"

#include <thread>

namespace patch_tool_plugin {

PatchJournal& Journal()
{
  static PatchJournal journal;
  return journal;
}

PatchSurfaceMgr* g_surfaces = nullptr;
PatchMgrDouble* g_patches = nullptr;

// The kernel deletes its managers when it stops: the exports must not hand
// out a manager that is gone.
class ModuleSurfaces : public PatchSurfaceMgr {
public:
  ModuleSurfaces() : PatchSurfaceMgr(&Journal()) {}
  ~ModuleSurfaces() override
  {
    if (g_surfaces == this)
      g_surfaces = nullptr;
  }
};

class ModulePatches : public PatchMgrDouble {
public:
  ~ModulePatches() override
  {
    if (g_patches == this)
      g_patches = nullptr;
  }
};

template <class Record>
twTask* StandIn(int taskId, std::thread::id kernel)
{
  return new PatchTaskStandIn<Record>(&Journal(), taskId, kernel);
}

}  // namespace patch_tool_plugin

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers.clear();
  managers[0x14000000] = patch_tool_plugin::g_surfaces = new patch_tool_plugin::ModuleSurfaces;
  managers[0x15000000] = patch_tool_plugin::g_patches = new patch_tool_plugin::ModulePatches;
  return &managers;
}

// The kernel builds its task registry on the thread that runs it.
TW_EXPORT twTaskMap* GetTaskMap()
{
  using patch_tool_plugin::StandIn;
  static twTaskMap tasks;
  tasks.clear();
  const std::thread::id kernel = std::this_thread::get_id();
  tasks[0x6000] = StandIn<twTaskData>(0x6000, kernel);
  tasks[0x6001] = StandIn<twTaskDataPatchDelete>(0x6001, kernel);
  tasks[0x6002] = StandIn<twTaskDataPatchSubdivide>(0x6002, kernel);
  tasks[0x6003] = StandIn<twTaskDataPatchEditor>(0x6003, kernel);
  tasks[0x6004] = StandIn<twTaskDataPatchMapCreator>(0x6004, kernel);
  tasks[0x6005] = StandIn<twTaskDataPatchStitcher>(0x6005, kernel);
  tasks[0x6006] = StandIn<twTaskData>(0x6006, kernel);
  tasks[0x6007] = StandIn<twTaskData>(0x6007, kernel);
  tasks[0x6008] = StandIn<twTaskDataGridEditor>(0x6008, kernel);
  tasks[0x6009] = StandIn<twTaskDataGridMerger>(0x6009, kernel);
  return &tasks;
}

TW_EXPORT PatchJournal* PatchToolTestJournal() { return &patch_tool_plugin::Journal(); }
// The managers of the running kernel, null before it starts.
TW_EXPORT PatchSurfaceMgr* PatchToolTestSurfaces() { return patch_tool_plugin::g_surfaces; }
TW_EXPORT PatchMgrDouble* PatchToolTestPatches() { return patch_tool_plugin::g_patches; }
