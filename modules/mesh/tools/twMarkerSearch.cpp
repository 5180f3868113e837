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

int twMarkerSearch::FindNear(twApp* app, float x, float y, float radius, twVec3f* position, Standing standing)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twMarkerMgr* markers = database ? database->GetMarkerMgr() : nullptr;
  twCamera* camera = markers ? app->GetDisplayMgr()->GetActiveCamera() : nullptr;
  if (!camera)
    return -1;
  // One transform for the whole walk: it reads the live GL state.
  const twMat4d window = camera->GetWindowTransform();
  int index = 0;
  for (bool more = markers->GetFirstObjectIndex(&index); more; more = markers->GetNextObjectIndex(&index)) {
    if (markers->GetMarkerKind(index) != twTypeCode::kMarkers)
      continue;
    if (standing == Standing::OnVertex && markers->GetMarkerPoint(index).kind != ConstrainedPoint::kVertex)
      continue;
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (!markers->GetMarkerPosition(p, index, 0))
      continue;
    const twVec2d s = ProjectToScreen(window, twVec3d(p[0], p[1], p[2]));
    if (std::fabs(s.x - x) <= radius && std::fabs(s.y - y) <= radius) {
      if (position)
        *position = twVec3f(p[0], p[1], p[2]);
      return index;
    }
  }
  return -1;
}
