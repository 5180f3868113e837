/*
 * Moves the vertices that carry neither the edge-point bit nor the face-point bit. Apply sums the
 * flagged neighbours in two groups, blends their means with the vertex's own place and writes the
 * result back at once. It reads edge points where they stand now, so the edge-point pass has to be
 * complete before this one starts.
 */
#include "theCatmullClarkSmoothOrigPointFunc.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twSubdividePlacement.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace theCatmullClarkOrigDetail {

constexpr int kEdgePointBit = 4;
constexpr int kFacePointBit = 5;

}  // namespace theCatmullClarkOrigDetail

bool theCatmullClarkSmoothOrigPointFunc::ProcessAll(int)
{
  return !faceSet || !faceSet->HasAttribute(twFaceAttr::kQuadLinks);
}

bool theCatmullClarkSmoothOrigPointFunc::Apply(int x)
{
  using namespace theCatmullClarkOrigDetail;
  // The flags first: most vertices fail them, and they cost no fan walk.
  if (vertexSet->TestElementFlagBit(x, kEdgePointBit) || vertexSet->TestElementFlagBit(x, kFacePointBit) ||
      vertexSet->IsElementLocked(x) || mesh->GetVertexFanState(x) != 0)
    return true;
  twVec3f faceSum(0.0f, 0.0f, 0.0f), edgeSum(0.0f, 0.0f, 0.0f);
  int faces = 0, edges = 0;
  mesh->CollectVertexNeighbours2(x, ring_);
  for (const int n : ring_) {
    // The face bit is tested first, so a neighbour counts in one group at most; neighbours with
    // neither bit add nothing to k.
    if (vertexSet->TestElementFlagBit(n, kFacePointBit)) {
      faceSum = faceSum + *vertexSet->GetPoint(n);
      ++faces;
    } else if (vertexSet->TestElementFlagBit(n, kEdgePointBit)) {
      edgeSum = edgeSum + *vertexSet->GetPoint(n);
      ++edges;
    }
  }
  const int k = faces + edges;
  if (k <= 3)
    return true;
  // With four face and four edge neighbours k is 8, and the weights after the division are 5/8 for
  // the vertex, 1/8 for the face mean and 2/8 for the edge mean, together 1.
  twVec3f moved = float(k - 3) * *vertexSet->GetPoint(x);
  if (faces > 0)
    moved = moved + faceSum * (1.0f / float(faces));
  if (edges > 0)
    moved = moved + edgeSum * (2.0f / float(edges));
  moved = moved * (1.0f / float(k));
  vertexSet->SetPointV(x, &moved);
  const twSubdividePlacement placement(app ? app->GetDataBaseMgr() : nullptr, manager, vertexSet);
  if (placement.IsConstrained())
    placement.Place(x, &x, 1, x);
  return true;
}
