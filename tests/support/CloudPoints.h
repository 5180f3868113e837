#pragma once
// The points of every point cloud a point manager holds, clouds in
// ascending index, points in ascending element index; other point sets
// (mesh vertices, slices) are passed over.

#include "twPointMgr.h"
#include "twPointSet.h"
#include "twVec3.h"

#include <vector>

inline std::vector<twVec3f> CloudPoints(twPointMgr& manager)
{
  std::vector<twVec3f> points;
  int index = -1;
  for (bool more = manager.GetFirstObjectIndex(&index); more; more = manager.GetNextObjectIndex(&index)) {
    twPointSet* set = manager.GetPointSet(index);
    if (!set || (set->GetKind() & 0xFF000000u) != 0x11000000u)
      continue;
    for (int i = 0; i < set->GetNumElements(); ++i)
      if (set->IsElementUsed(i))
        points.push_back(*set->GetPoint(i));
  }
  return points;
}
