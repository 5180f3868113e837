#include "theSectionMeshAxisRotateFunc.h"

#include "theMarkFaceOnAxisPlaneFunc.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPlane3f.h"
#include "twSectionCurveTracer.h"
#include "twSectionProgress.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

using twElementWalk::kShownFacesOfSelectedMeshes;
using twMeshTask::kRadiansPerDegree;
using twTypeCode::kMeshes;

}  // namespace

void theSectionMeshAxisRotateFunc::Apply(int objectIndex)
{
  twSectionProgress progress(app);
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twCurveMgr* curveMgr = database ? database->GetCurveMgr() : nullptr;
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (!curveMgr || !walked || !record || record->step <= 0.0)
    return;
  const double step = record->step;
  const int count = static_cast<int>((double(record->end) - double(record->start)) / step + 1.0);
  if (count < 1 || record->axis < 0 || record->axis > 2)
    return;

  // Start and end only set the count: the first plane is the base plane,
  // and every one of the count + 1 planes is cut.
  const twVec3f o(0.0f, 0.0f, 0.0f);
  std::vector<twPlane3f> planes;
  for (int i = 0; i <= count; ++i) {
    const float theta = static_cast<float>(i * step * kRadiansPerDegree);
    const float c = i == 0 ? 1.0f : std::cos(theta);
    const float s = i == 0 ? 0.0f : std::sin(theta);
    switch (record->axis) {
      case 0: planes.emplace_back(o, twVec3f(1, 0, 0), i == 0 ? twVec3f(0, 1, 0) : twVec3f(0, c, s)); break;
      case 1: planes.emplace_back(o, twVec3f(0, 1, 0), i == 0 ? twVec3f(0, 0, 1) : twVec3f(s, 0, c)); break;
      default: planes.emplace_back(o, twVec3f(0, 0, 1), i == 0 ? twVec3f(1, 0, 0) : twVec3f(c, s, 0)); break;
    }
  }

  std::vector<std::set<int>> sliceFaces(size_t(count) + 1);
  theMarkFaceOnAxisPlaneFunc mark;
  mark.planes = &planes;
  mark.sliceFaces = &sliceFaces;
  mark.Prepare();
  walked->ForEachFace(&mark, kShownFacesOfSelectedMeshes, 0, kMeshes, nullptr, 1);

  progress.Set(10);
  double done = 10.0;
  const double perSlice = 90.0 / count;
  twSectionCurveTracer tracer(app, curveMgr, walked, objectIndex);
  for (int i = 0; i <= count; ++i) {
    const twPlane3f& plane = planes[size_t(i)];
    std::set<int>& pending = sliceFaces[size_t(i)];
    while (!pending.empty()) {
      // Faces that do not cross this plane were registered by their angle
      // alone: drop them on the way to the first that does.
      int seed = -1;
      for (auto it = pending.begin(); it != pending.end();) {
        if (tracer.Crosses(*it, plane)) {
          seed = *it;
          break;
        }
        it = pending.erase(it);
      }
      if (seed < 0)
        break;
      // An unbuilt seed triangle makes no curve; it is dropped all the same.
      tracer.Trace(seed, plane, false, pending, nullptr);
      pending.erase(seed);
    }
    done += perSlice;
    progress.Set(static_cast<int>(done));
  }
  progress.Set(100);
}
