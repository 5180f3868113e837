// Point info.  The rings are squares around the truncated position, each
// scanned column by column and, within a column, row by row; a ring that
// reaches past the picture's edge is cut to it.  The view's size bounds the
// position, the picture's own size bounds every read.

#include "twTaskPointInfo.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPickReader.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskDataPointInfo.h"

#include <algorithm>

namespace {

constexpr int kRings = 5;

// Built when the module is loaded; commands edit it in place.
twTaskDataPointInfo g_pointInfoDefaults;

// The first pixel of ring `ring` around (column, row) that names a live
// point, in scan order.
bool FindInRing(const twPickReader& reader, twPointMgr& points, int column, int row, int ring, int width,
                int height, twPickReader::Pick& pick)
{
  const int x0 = std::max(0, column - ring), x1 = std::min(column + ring, width - 1);
  const int y0 = std::max(0, row - ring), y1 = std::min(row + ring, height - 1);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      twPickReader::Pick found;
      if (!reader.Read(x, y, found))
        continue;
      twPointSet* set = points.GetPointSet(found.objectIndex);
      if (set && set->IsElementUsed(found.element)) {
        pick = found;
        return true;
      }
    }
  return false;
}

bool FindPoint(twApp& app, twTaskDataPointInfo& record)
{
  twDataBaseMgr* database = app.GetDataBaseMgr();
  twDisplayMgr* display = app.GetDisplayMgr();
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  if (!points || !display)
    return false;
  const twPickReader reader = twPickReader::ForPoints(database, twPickReader::kPointLayer);
  if (!reader.HasImage())
    return false;
  const int width = display->GetActiveViewWidth(), height = display->GetActiveViewHeight();
  // Written so that NaN falls outside as well.
  if (!(record.x >= 0.0 && record.x < width && record.y >= 0.0 && record.y < height))
    return false;
  const int column = static_cast<int>(record.x), row = static_cast<int>(record.y);

  twPickReader::Pick pick;
  bool found = false;
  for (int ring = 0; ring < kRings && !found; ++ring)
    found = FindInRing(reader, *points, column, row, ring, width, height, pick);
  if (!found)
    return false;
  record.pointSet = pick.objectIndex;
  record.point = pick.element;
  const twVec3f* p = points->GetPointSet(pick.objectIndex)->GetPoint(pick.element);
  record.position[0] = p->x;
  record.position[1] = p->y;
  record.position[2] = p->z;
  return true;
}

}  // namespace

twTaskData* twTaskPointInfo::CreateTaskData() { return new twTaskDataPointInfo; }

twTaskData* twTaskPointInfo::GetDefaultTaskData() { return &g_pointInfoDefaults; }

void twTaskPointInfo::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPointInfo*>(source);
  auto* to = dynamic_cast<twTaskDataPointInfo*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->x = from->x;
  to->y = from->y;
  to->pointSet = from->pointSet;
  to->point = from->point;
  std::copy_n(from->position, 3, to->position);
}

bool twTaskPointInfo::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPointInfo*>(data);
  if (!record || !GetApp())
    return false;
  try {
    return FindPoint(*GetApp(), *record);
  } catch (...) {
    return false;
  }
}
