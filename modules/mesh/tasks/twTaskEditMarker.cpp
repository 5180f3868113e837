#include "twTaskEditMarker.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMarkerMgr.h"
#include "twMeshTaskCodes.h"
#include "twTaskDataCopy.h"
#include "twTaskDataEditMarker.h"

#include <cmath>
#include <list>
#include <vector>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataEditMarker g_editMarkerDefaults;

enum EditMarkerOperation { kNoMarkerOperation = 0, kMoveMarkers = 1, kMarkerCommand = 2 };
enum Scope { kSelectedMarkers = 0, kOneMarker = 1 };

constexpr int kCurrentPosition = 1;

using twMeshTask::Finite;

// Every marker and its new position are settled before the first one is
// written: a request that fails anywhere moves none.
bool MoveMarkers(twMarkerMgr& markers, const twTaskDataEditMarker& record)
{
  const twVec3f given{record.x, record.y, record.z};
  if (!Finite(given))
    return false;

  std::vector<int> chosen;
  if (record.target == kSelectedMarkers) {
    if (const std::list<int>* selection = markers.GetSelectionList())
      chosen.assign(selection->begin(), selection->end());
    // A position names one place: it cannot be shared by several markers.
    if (record.absolute && chosen.size() != 1)
      return false;
  } else if (record.target == kOneMarker) {
    chosen.push_back(record.markerIndex);
  } else {
    return false;
  }

  std::vector<twVec3f> positions;
  positions.reserve(chosen.size());
  for (const int marker : chosen) {
    float now[3];
    if (!markers.GetMarkerPosition(now, marker, kCurrentPosition))
      return false;
    const twVec3f to = record.absolute ? given : twVec3f{now[0] + given.x, now[1] + given.y, now[2] + given.z};
    if (!Finite(to))
      return false;
    positions.push_back(to);
  }
  for (size_t i = 0; i < chosen.size(); ++i)
    markers.SetMarkerPoint(chosen[i], ConstrainedPoint::Explicit(positions[i]));
  return true;
}

}  // namespace

twTaskData* twTaskEditMarker::CreateTaskData()
{
  auto* record = new twTaskDataEditMarker;
  CopyTaskData(&g_editMarkerDefaults, record);
  return record;
}

twTaskData* twTaskEditMarker::GetDefaultTaskData() { return &g_editMarkerDefaults; }

void twTaskEditMarker::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataEditMarker>(source, destination);
}

bool twTaskEditMarker::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataEditMarker*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  if (record->opCode == kNoMarkerOperation)
    return true;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  twMarkerMgr* markers = database ? database->GetMarkerMgr() : nullptr;
  if (!markers)
    return false;
  switch (record->opCode) {
    case kMoveMarkers:
      return MoveMarkers(*markers, *record);
    case kMarkerCommand:
      markers->Command(record->value);
      return true;
    default:
      return false;
  }
}
