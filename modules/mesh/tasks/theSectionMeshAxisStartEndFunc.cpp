/*
 * Cuts one mesh with evenly spaced planes perpendicular to a coordinate axis and traces the
 * section curves. A single face walk first sorts faces into one set per slice, using a map from
 * plane position to slice index. Each slice then draws seed faces from its set until the set is
 * empty, so the walk has to finish before tracing starts.
 */
#include "theSectionMeshAxisStartEndFunc.h"

#include "theMarkFaceOnXYPlaneFunc.h"
#include "theMarkFaceOnYZPlaneFunc.h"
#include "theMarkFaceOnZXPlaneFunc.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPlane3f.h"
#include "twSectionCurveTracer.h"
#include "twSectionProgress.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using twElementWalk::kShownFacesOfSelectedMeshes;
using twTypeCode::kMeshes;

}  // namespace

void theSectionMeshAxisStartEndFunc::Apply(int objectIndex)
{
  twSectionProgress progress(app);
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twCurveMgr* curveMgr = database ? database->GetCurveMgr() : nullptr;
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (!curveMgr || !walked || !record || !box || record->step <= 0.0)
    return;
  const double start = record->start;
  const double end = record->end;
  const double step = record->step;
  // Start 0, end 10 and step 2.5 give 5, but the loops run through i = 5, so 12.5 also gets a key;
  // the trace loop stops there because it lies past the end.
  const int count = static_cast<int>((end - start) / step + 1.0);
  if (count < 1)
    return;

  std::map<float, int> keys;
  // Positions that round to the same float share a key, and the later index wins.
  for (int i = 0; i <= count; ++i)
    keys[static_cast<float>(start + i * step)] = i;

  std::unique_ptr<theMarkFaceFunc> mark;
  twVec3f normal(0.0f, 0.0f, 0.0f);
  switch (record->axis) {
    case 0: mark = std::make_unique<theMarkFaceOnYZPlaneFunc>(); break;
    case 1: mark = std::make_unique<theMarkFaceOnZXPlaneFunc>(); break;
    case 2: mark = std::make_unique<theMarkFaceOnXYPlaneFunc>(); break;
    default: return;
  }
  const int axis = record->axis;
  normal[axis] = 1.0f;
  // Only the coordinate along the axis places the plane, and it alone changes per slice.
  twVec3f origin = box->GetCenter();
  origin[axis] = static_cast<float>(start);
  const twPlane3f base(origin, normal);

  std::vector<std::set<int>> sliceFaces(size_t(count) + 1);
  mark->keys = &keys;
  mark->sliceFaces = &sliceFaces;
  walked->ForEachFace(mark.get(), kShownFacesOfSelectedMeshes, 0, kMeshes, nullptr, 1);

  progress.Set(10);
  double done = 10.0;
  const double perSlice = 90.0 / count;
  twSectionCurveTracer tracer(app, curveMgr, walked, objectIndex);
  for (int i = 0; i <= count; ++i) {
    const double position = start + i * step;
    if (position > end)
      break;
    twPlane3f plane = base;
    plane.origin[axis] = static_cast<float>(position);
    std::set<int>& pending = sliceFaces[size_t(i)];
    while (!pending.empty()) {
      const int seed = *pending.begin();
      tracer.Trace(seed, plane, true, pending, nullptr);
      // Erasing the seed here guarantees progress even when Trace leaves it in the set; otherwise
      // the loop would pick it again forever.
      pending.erase(seed);
    }
    done += perSlice;
    progress.Set(static_cast<int>(done));
  }
  progress.Set(100);
}
