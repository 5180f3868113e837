// Test stand-ins for what the morphing, extrusion, marker and patch tasks
// ask of components that no module of the system offers: the tests' marker
// manager (tests/support/twRecordingMarkerMgr.h), which notes what the
// tasks write, and the tasks 0x2033 (layer attributes), 0x5002 (curve
// on mesh), 0x500C (NURBS fit) and 0x6008 (grid editor), which only log the
// requests they get.  Built beside the tests, never into the program's
// Plugins folder.
//
// Everything a test reads or switches goes through the exports at the end:
//   TestPeerRuns()          the requests and marker writes, in order:
//                           "2033:<value>:<switch> ", "5002:<op>:<node> ",
//                           "500C:<op>:<numCV> ", "6008:<command> ",
//                           "point:<marker>:<kind>:<x>,<y>,<z> ",
//                           "command:<value> "
//   TestOfferPeerTask(id, on)   without it the task makes no record
//   TestAddMarker(...)      a marker at a surface point with its position,
//                           normal and locked state
//   TestMarkerRecord(i, ...) what a marker holds now
//   TestResetPeers()        no marker, every task offered, empty log

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataCurveOnMesh.h"
#include "twTaskDataFitNURBSCurveToPolyLine.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataPVLAttribute.h"
#include "twVersion.h"

#include <map>
#include <set>
#include <string>

namespace {

constexpr int kMarkerTypeCode = 0x16000000;

struct Peers {
  std::string runs;
  std::set<int> withdrawn;
  int nextCurve = 100;
};

Peers& State()
{
  static Peers peers;
  return peers;
}

void Log(const std::string& entry) { State().runs += entry + " "; }

class PeerMarkerMgr;
PeerMarkerMgr* g_markers = nullptr;

// The kernel deletes its managers when it stops: the exports must not reach
// a manager that is gone.
class PeerMarkerMgr : public twRecordingMarkerMgr {
public:
  PeerMarkerMgr() : twRecordingMarkerMgr(&State().runs) {}
  ~PeerMarkerMgr() override
  {
    if (g_markers == this)
      g_markers = nullptr;
  }
};

// A task of a component outside the system: it logs each request and
// makes records only while it is offered.
template <class Record>
class LoggingTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override
  {
    if (State().withdrawn.count(Record::kTaskId))
      return nullptr;
    auto* record = new Record;
    CopyTaskData(&defaults_, record);
    return record;
  }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    const auto* from = dynamic_cast<const Record*>(source);
    auto* to = dynamic_cast<Record*>(destination);
    if (from && to && from != to) {
      *to = *from;
      to->opCode = from->opCode;
    }
  }
  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<Record*>(data);
    if (!record)
      return false;
    Log(Describe(*record));
    return true;
  }

private:
  static std::string Describe(twTaskDataPVLAttribute& r)
  {
    return "2033:" + std::to_string(r.value) + ":" + std::to_string(r.switchWord);
  }
  static std::string Describe(twTaskDataCurveOnMesh& r)
  {
    // Operation 5 starts a curve at the node: a new curve id.
    r.result = r.opCode == 5 ? State().nextCurve++ : r.result;
    return "5002:" + std::to_string(r.opCode) + ":" + std::to_string(r.node);
  }
  static std::string Describe(twTaskDataFitNURBSCurveToPolyLine& r)
  {
    return "500C:" + std::to_string(r.opCode) + ":" + std::to_string(r.numCV);
  }
  static std::string Describe(twTaskDataGridEditor& r) { return "6008:" + std::to_string(r.gridCommand); }

  Record defaults_;
};

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map;
  g_markers = new PeerMarkerMgr;
  map = {{kMarkerTypeCode, g_markers}};
  return &map;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataPVLAttribute::kTaskId, new LoggingTask<twTaskDataPVLAttribute>},
         {twTaskDataCurveOnMesh::kTaskId, new LoggingTask<twTaskDataCurveOnMesh>},
         {twTaskDataFitNURBSCurveToPolyLine::kTaskId, new LoggingTask<twTaskDataFitNURBSCurveToPolyLine>},
         {twTaskDataGridEditor::kTaskId, new LoggingTask<twTaskDataGridEditor>}};
  return &map;
}

TW_EXPORT std::string* TestPeerRuns() { return &State().runs; }

TW_EXPORT void TestOfferPeerTask(int id, bool offered)
{
  if (offered)
    State().withdrawn.erase(id);
  else
    State().withdrawn.insert(id);
}

TW_EXPORT int TestAddMarker(const ConstrainedPoint* point, const float position[3], const float normal[3],
                            bool locked)
{
  if (!g_markers || !point)
    return -1;
  return g_markers->Add(*point, position, normal, locked, twRecordingMarkerMgr::kTypeCode);
}

// False for an index without a marker.
TW_EXPORT bool TestMarkerRecord(int index, ConstrainedPoint* point, float position[3])
{
  return g_markers && g_markers->Record(index, point, position);
}

TW_EXPORT void TestResetPeers()
{
  if (g_markers)
    g_markers->Reset();
  State().runs.clear();
  State().withdrawn.clear();
  State().nextCurve = 100;
}
