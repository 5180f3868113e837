/*
 * Places the edge points of a freshly split quad mesh. ProcessAll answers true to end the job when
 * there are no quad links, else Apply handles one vertex at a time. Apply writes only to vertices
 * with bit 4 and reads neighbours with bit 5, so while no vertex has both bits the visiting order
 * does not change the result.
 */
#include "theCatMullClarkSmoothEdgePointFunc.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twSubdividePlacement.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace theCatMullClarkEdgeDetail {

constexpr int kEdgePointBit = 4;
constexpr int kFacePointBit = 5;

}  // namespace theCatMullClarkEdgeDetail

bool theCatMullClarkSmoothEdgePointFunc::ProcessAll(int)
{
  return !faceSet || !faceSet->HasAttribute(twFaceAttr::kQuadLinks);
}

bool theCatMullClarkSmoothEdgePointFunc::Apply(int x)
{
  using namespace theCatMullClarkEdgeDetail;
  // The flags first: most vertices fail them, and they cost no fan walk.
  if (!vertexSet->TestElementFlagBit(x, kEdgePointBit) || vertexSet->IsElementLocked(x) ||
      mesh->GetVertexFanState(x) != 0)
    return true;
  int facePoints[2];
  int found = 0;
  mesh->CollectVertexNeighbours2(x, ring_);
  for (const int n : ring_)
    if (vertexSet->TestElementFlagBit(n, kFacePointBit)) {
      if (found < 2)
        facePoints[found] = n;
      // Counting goes on past two so that a vertex with three or more face points is rejected
      // below, while the array keeps its bounds.
      ++found;
    }
  if (found != 2)
    return true;
  // With the vertex at x = 1 and face points at 0 and 4 the new x is 0.5 + 0 + 1 = 1.5.
  const twVec3f moved = 0.5f * *vertexSet->GetPoint(x) + 0.25f * *vertexSet->GetPoint(facePoints[0]) +
                        0.25f * *vertexSet->GetPoint(facePoints[1]);
  vertexSet->SetPointV(x, &moved);
  const twSubdividePlacement placement(app ? app->GetDataBaseMgr() : nullptr, manager, vertexSet);
  if (placement.IsConstrained())
    placement.Place(x, &x, 1, x);
  return true;
}
