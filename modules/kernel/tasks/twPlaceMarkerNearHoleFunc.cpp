/*
 * Begin looks up the marker manager and resets the running minimum; Apply then filters one hole by
 * its side count, creates a marker on a boundary face and aims it. Begin must run first, since
 * Apply does nothing while the manager pointer is null. The marker count carries on across walks,
 * while the smallest size starts afresh.
 */
#include "twPlaceMarkerNearHoleFunc.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twHole.h"
#include "twMarkerMgr.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3f.h"

#include <algorithm>
#include <cmath>

using twVertexAttr::kPositions;

namespace {

constexpr uint32_t kMarkerKind = 0x16000000;
constexpr int kSmallestHoleSizeFlag = 0x42000;
constexpr int kHoleMarkersPlacedFlag = 0x10D04;

}  // namespace

void twPlaceMarkerNearHoleFunc::Begin()
{
  smallestSize_ = 1e20f;
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  markerMgr_ = database ? database->GetMarkerMgr() : nullptr;
}

void twPlaceMarkerNearHoleFunc::Apply(int hole)
{
  if (!markerMgr_ || !mesh || !faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record || record->faces.empty())
    return;
  const int n = static_cast<int>(record->vertices.size());
  // Both limits are inclusive: with 4 and 10, a hole of 10 sides passes and one of 11 does not.
  if (n < minSides_ || n > maxSides_)
    return;
  const int face = record->faces.front();
  twTriangle3f triangle;
  if (!mesh->GetFaceTriangle(face, triangle, kPositions))
    return;
  const twVec3f weights = triangle.GetBarycentric(triangle.GetCentroid(), true);
  ConstrainedPoint at;
  at.kind = 3;
  at.meshId = mesh->GetIndex();
  at.element = face;
  at.face = {weights.x, weights.y};
  const int marker = markerMgr_->CreateMarker(at, static_cast<int>(kMarkerKind));
  if (marker < 0)
    return;
  ++markers_;

  const int count = vertexSet->GetNumElements();
  twVec3f low(1e20f, 1e20f, 1e20f), high(-1e20f, -1e20f, -1e20f);
  for (const int v : record->vertices) {
    if (v < 0 || v >= count || !vertexSet->IsElementUsed(v))
      continue;
    const twVec3f& p = *vertexSet->GetPoint(v);
    low = twVec3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = twVec3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  // The box is still inverted (1e20 against -1e20) when no vertex was usable; the marker then
  // stays, counted but without a target.
  if (low.x > high.x)
    return;
  const twVec3f centre = (low + high) * 0.5f;
  const float target[3] = {centre.x, centre.y, centre.z};
  markerMgr_->SetMarkerTarget(marker, target);
  const float size = (high - low).Length() / 3.0f;
  // A box of 3 by 4 by 0 has diagonal 5 and size about 1.67. Only a new minimum writes the flags,
  // so a later, larger hole leaves them alone.
  if (size < smallestSize_) {
    smallestSize_ = size;
    app->SetFloatFlag(kSmallestHoleSizeFlag, size, true);
    app->SetBooleanFlag(kHoleMarkersPlacedFlag, true, true);
  }
}
