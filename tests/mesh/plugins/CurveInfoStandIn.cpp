/*
 * Answers a curve query by scanning the placed hits in insertion order, under the mutex that
 * guards them.
 */
#include "CurveInfoStandIn.h"

#include <cmath>

void CurveInfoStandIn::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataCurveInfo*>(source);
  auto* to = dynamic_cast<twTaskDataCurveInfo*>(destination);
  if (from && to) {
    *to = *from;
    to->opCode = from->opCode;
  }
}

bool CurveInfoStandIn::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCurveInfo*>(data);
  // A record of another type fails before the run is counted.
  if (!record)
    return false;
  std::lock_guard lock(mutex_);
  ++runs_;
  for (const Hit& hit : hits_) {
    if (std::fabs(hit.x - record->x) > record->tolerance || std::fabs(hit.y - record->y) > record->tolerance)
      continue;
    record->curveId = hit.curveId;
    record->parameter = hit.parameter;
    record->objectKind = hit.objectKind;
    record->objectIndex = hit.objectIndex;
    record->point = hit.point;
    return true;
  }
  // A miss still succeeds and leaves the record's result fields as they came in.
  return true;
}
