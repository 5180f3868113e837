#pragma once
// The mesh tasks' host with the modules the level-of-detail tasks meet:
// twMesh (smoothing, copy, quads, morphing), twMeshSelection,
// twAnalyticSurfaceMgr and twAdvMesh, and, when a test asks, the test
// composite-surface manager or the morphing stand-in that makes nothing.
// Runs go through the task manager on a record made by it, and the lines
// a run prints are kept.

#include "LatticeSurfaceMgr.h"
#include "MeshTaskHost.h"
#include "twTaskData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class LODHost : public MeshTaskHost {
public:
  struct Peers {
    bool surfaces;
    bool morphMakingNothing;
  };

  LODHost() : LODHost(Peers{false, false}) {}
  explicit LODHost(Peers peers) : MeshTaskHost(Modules(peers)) {}

  static std::vector<std::string> Modules(Peers peers)
  {
    std::vector<std::string> modules = {TW_TWADVMESH_MODULE, TW_TWMESHSELECTION_MODULE,
                                        TW_TWANALYTICSURFACEMGR_MODULE};
    if (peers.surfaces)
      modules.push_back(TW_TWLODTESTSURFACES_MODULE);
    if (peers.morphMakingNothing)
      modules.push_back(TW_TWLODTESTMORPH_MODULE);
    return modules;
  }

  // Runs the task on a fresh record that `fill` edits; what it printed goes
  // to `printed` when asked.
  template <class Record>
  bool RunWith(int taskId, const std::function<void(Record&)>& fill, std::string* printed = nullptr)
  {
    twTaskData* data = NewRecord(taskId);
    auto* record = dynamic_cast<Record*>(data);
    EXPECT_NE(record, nullptr) << "no record of task " << taskId;
    if (!record) {
      if (data)
        data->Release();
      return false;
    }
    fill(*record);
    if (printed)
      ::testing::internal::CaptureStdout();
    const bool result = Run(taskId, record);
    if (printed)
      *printed = ::testing::internal::GetCapturedStdout();
    record->Release();
    return result;
  }

  LatticeSurfaceMgr* Surfaces()
  {
    auto* get = reinterpret_cast<LatticeSurfaceMgr* (*)()>(ModuleExport("twLODTestSurfaces.so", "LODTestSurfaces"));
    return get ? get() : nullptr;
  }
  int MorphStandInRuns()
  {
    auto* get = reinterpret_cast<int (*)()>(ModuleExport("twLODTestMorph.so", "LODTestMorphRuns"));
    return get ? get() : -1;
  }
};
