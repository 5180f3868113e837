// Test stand-ins for what the morphing, extrusion, marker and patch tasks
// ask of components that no module of the system offers: a marker manager
// under 0x16000000 that keeps its markers as plain records and notes what
// the tasks write, and the tasks 0x2033 (layer attributes), 0x5002 (curve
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
#include "twBasicObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twNeutralMarkerMgr.h"
#include "twObjectMgrAdaptor.h"
#include "twPluginMaps.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataCurveOnMesh.h"
#include "twTaskDataFitNURBSCurveToPolyLine.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataPVLAttribute.h"
#include "twVersion.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int kMarkerTypeCode = 0x16000000;

struct Marker {
  ConstrainedPoint point;
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
};

struct Peers {
  std::string runs;
  std::set<int> withdrawn;
  std::map<int, Marker> markers;
  int nextCurve = 100;
};

Peers& State()
{
  static Peers peers;
  return peers;
}

void Log(const std::string& entry) { State().runs += entry + " "; }

std::string Number(float v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

class RecordingMarkerMgr;
RecordingMarkerMgr* g_markers = nullptr;

class RecordingMarkerMgr : public twObjectMgrAdaptor, public twNeutralMarkerMgr {
public:
  // The manager owns its markers' objects; the adaptor only forgets them.
  ~RecordingMarkerMgr() override
  {
    Reset();
    if (g_markers == this)
      g_markers = nullptr;
  }
  const wchar_t* GetTypeName() override { return L"Marker"; }
  void Clear() override {}
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool DeleteObject(int, bool) override { return false; }

  // The marker's object answers for its selection and locked state; the
  // test's record for everything else.
  int Add(const Marker& marker, bool locked)
  {
    const int index = GetNewObjectIndex();
    auto* object = new twBasicObjectAdaptor(app_, kMarkerTypeCode, kMarkerTypeCode);
    object->SetLocked(locked, false);
    objects_[index] = object;
    State().markers[index] = marker;
    return index;
  }
  void Reset()
  {
    for (auto& [index, object] : objects_)
      delete object;
    ResetContainers();
    objects_.clear();
    selection_.clear();
    State().markers.clear();
  }

  int CreateMarker(const ConstrainedPoint& point, int) override
  {
    Marker marker;
    marker.point = point;
    twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
    if (!database || !database->GetPickPosition(&point, marker.position, 0, true))
      return -1;
    database->GetSurfacePointNormal(&point, marker.normal, true);
    return Add(marker, false);
  }
  ConstrainedPoint GetMarkerPoint(int index) override
  {
    const auto found = State().markers.find(index);
    return found == State().markers.end() ? twNeutralMarkerMgr::GetMarkerPoint(index) : found->second.point;
  }
  void SetMarkerPoint(int index, const ConstrainedPoint& point) override
  {
    const auto found = State().markers.find(index);
    if (found == State().markers.end())
      return;
    found->second.point = point;
    std::string entry = "point:" + std::to_string(index) + ":" + std::to_string(point.kind);
    if (point.kind == 0) {
      const twVec3f at = point.ExplicitPosition();
      found->second.position[0] = at.x;
      found->second.position[1] = at.y;
      found->second.position[2] = at.z;
      entry += ":" + Number(at.x) + "," + Number(at.y) + "," + Number(at.z);
    }
    Log(entry);
  }
  bool GetMarkerPosition(float out[3], int index, int) override
  {
    const auto found = State().markers.find(index);
    if (found == State().markers.end())
      return false;
    for (int k = 0; k < 3; ++k)
      out[k] = found->second.position[k];
    return true;
  }
  bool GetMarkerNormal(float out[3], int index, int, int) override
  {
    const auto found = State().markers.find(index);
    if (found == State().markers.end())
      return false;
    for (int k = 0; k < 3; ++k)
      out[k] = found->second.normal[k];
    return true;
  }
  int GetMarkerKind(int index) override { return State().markers.count(index) ? kMarkerTypeCode : 0; }
  float GetMarkerSize() override { return 1.0f; }
  void Command(int value) override { Log("command:" + std::to_string(value)); }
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
  g_markers = new RecordingMarkerMgr;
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
  Marker marker;
  marker.point = *point;
  for (int k = 0; k < 3; ++k) {
    marker.position[k] = position[k];
    marker.normal[k] = normal[k];
  }
  return g_markers->Add(marker, locked);
}

// False for an index without a marker.
TW_EXPORT bool TestMarkerRecord(int index, ConstrainedPoint* point, float position[3])
{
  const auto found = State().markers.find(index);
  if (found == State().markers.end())
    return false;
  *point = found->second.point;
  for (int k = 0; k < 3; ++k)
    position[k] = found->second.position[k];
  return true;
}

TW_EXPORT void TestResetPeers()
{
  if (g_markers)
    g_markers->Reset();
  State().runs.clear();
  State().withdrawn.clear();
  State().nextCurve = 100;
}
