// The edge tools' test module, kept out of the program's plug-in folder: a
// stand-in for the subdivision task (0x2013), which no module of the
// program registers yet.  The quad line editor's insert hands it the
// selected edges tagged with their split weights; the stand-in splits
// nothing and writes down, for every run, the operation, the object kind
// and the tags and selected edges of every mesh of that kind as it finds
// them on the worker thread.  The tests place this module so that it loads
// before the mesh tools' module, whose spy would otherwise own the id.

#include "EdgeToolSubdivideRun.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twEdgeKey.h"
#include "twPluginMaps.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTriMesh.h"
#include "twVersion.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace edge_tool_test {

std::mutex g_lock;
std::vector<EdgeToolSubdivideRun> g_runs;

class SubdivideStandIn : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new twTaskDataSubdivideMesh(defaults_); }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    const auto* from = dynamic_cast<const twTaskDataSubdivideMesh*>(source);
    auto* to = dynamic_cast<twTaskDataSubdivideMesh*>(destination);
    if (!from || !to)
      return;
    *to = *from;
    to->opCode = from->opCode;
  }
  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<twTaskDataSubdivideMesh*>(data);
    twDataBaseMgr* database = GetApp() ? GetApp()->GetDataBaseMgr() : nullptr;
    twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
    if (!record || !meshes)
      return false;
    EdgeToolSubdivideRun run;
    run.opCode = record->opCode;
    run.targetKind = record->targetKind;
    int index = -1;
    for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
      twTriMesh* mesh = meshes->GetMesh(index);
      if (!mesh)
        continue;
      mesh->GetEdgeTags(run.tags[index]);
      mesh->GetSelectedEdges(run.selected[index]);
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_runs.push_back(std::move(run));
    return true;
  }

private:
  twTaskDataSubdivideMesh defaults_;
};

}  // namespace edge_tool_test

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks.clear();
  tasks[twTaskDataSubdivideMesh::kTaskId] = new edge_tool_test::SubdivideStandIn;
  return &tasks;
}

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

// The runs so far, copied under the lock the worker takes.
TW_EXPORT void EdgeToolTestSubdivideRuns(std::vector<EdgeToolSubdivideRun>* out)
{
  std::lock_guard<std::mutex> hold(edge_tool_test::g_lock);
  *out = edge_tool_test::g_runs;
}
