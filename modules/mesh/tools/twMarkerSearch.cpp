/*
 * Finds a marker by its window position. Both public searches share one walk and differ only in
 * the function that supplies the next index: one asks the marker manager, the other reads the
 * caller's list. The walk filters by kind, projects each marker and stops at the first hit.
 */
#include "twMarkerSearch.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMat4.h"
#include "twTypeCodes.h"

#include <cmath>

// The first hit wins, not the nearest: a marker 4 units off beats a later one right under the
// cursor. On a miss `position` is left untouched.
template <typename Next>
int twMarkerSearch::Search(twApp* app, float x, float y, float radius, twVec3f* position, Standing standing,
                           Next next)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twMarkerMgr* markers = database ? database->GetMarkerMgr() : nullptr;
  twCamera* camera = markers ? app->GetDisplayMgr()->GetActiveCamera() : nullptr;
  if (!camera)
    return -1;
  // One transform for the whole walk: it reads the live GL state.
  const twMat4d window = camera->GetWindowTransform();
  int index = 0;
  for (bool more = next(*markers, index); more; more = next(*markers, index)) {
    if (markers->GetMarkerKind(index) != twTypeCode::kMarkers)
      continue;
    if (standing == Standing::OnVertex && markers->GetMarkerPoint(index).kind != ConstrainedPoint::kVertex)
      continue;
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (!markers->GetMarkerPosition(p, index, 0))
      continue;
    const twVec2d s = ProjectToScreen(window, twVec3d(p[0], p[1], p[2]));
    // With radius 5 and the cursor at (100, 100), a marker at (105, 95) passes and one at (106,
    // 100) does not.
    if (std::fabs(s.x - x) <= radius && std::fabs(s.y - y) <= radius) {
      if (position)
        *position = twVec3f(p[0], p[1], p[2]);
      return index;
    }
  }
  return -1;
}

int twMarkerSearch::FindNear(twApp* app, float x, float y, float radius, twVec3f* position, Standing standing)
{
  // Captured by reference, so the flag outlives each call; the walk must leave `index` unchanged
  // because the next step continues from it.
  bool first = true;
  return Search(app, x, y, radius, position, standing, [&first](twMarkerMgr& markers, int& index) {
    const bool more = first ? markers.GetFirstObjectIndex(&index) : markers.GetNextObjectIndex(&index);
    first = false;
    return more;
  });
}

int twMarkerSearch::FindNearAmong(twApp* app, const std::vector<int>& candidates, float x, float y, float radius,
                                  twVec3f* position)
{
  size_t k = 0;
  return Search(app, x, y, radius, position, Standing::Anywhere, [&](twMarkerMgr& markers, int& index) {
    while (k < candidates.size()) {
      // The position in the list advances before the test, so the next call resumes behind this
      // candidate.
      index = candidates[k++];
      if (markers.HasObject(index))
        return true;
    }
    return false;
  });
}
