/*
 * Sorts faces by how many of their corners carry the positive mark. The marks must be in place
 * before the walk, since this code only reads them. Begin has to run for each mesh before its
 * faces, because Apply uses the index, vertices and plane it prepares, and the three list
 * pointers, without checking them.
 */
#include "theCollectPlaneFacePartition.h"

#include "twMeshPlacement.h"
#include "twMeshTaskCodes.h"
#include "twPolySurface.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace {

using twMeshTask::kPositiveMark;

}  // namespace

theCollectPlaneFacePartition::theCollectPlaneFacePartition(const twPlane3f& cutPlane, FaceListMap* crossing,
                                                           FaceListMap* positive, FaceListMap* negative)
    : plane(cutPlane), crossingLists(crossing), positiveLists(positive), negativeLists(negative)
{
}

void theCollectPlaneFacePartition::Begin()
{
  meshIndex = mesh ? mesh->GetIndex() : -1;
  meshVertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  // The plane is converted once per mesh, so that Apply can test the corner points as they are
  // stored.
  meshPlane = twMeshPlacement(mesh).Stored(plane);
}

void theCollectPlaneFacePartition::Apply(int face)
{
  const int* corners = faceSet->GetFaceVertices(face);
  int positive = 0;
  for (int k = 0; k < 3; ++k)
    if (meshVertices->TestUserFlagBit(corners[k], kPositiveMark))
      ++positive;
  if (positive == 3) {
    (*positiveLists)[meshIndex].push_back(face);
    counter += 1;
    return;
  }
  if (positive == 0) {
    (*negativeLists)[meshIndex].push_back(face);
    return;
  }
  // One or two corners are marked here. The first corner inside the rectangle settles it, and
  // returning at once keeps the face from being listed twice.
  for (int k = 0; k < 3; ++k) {
    if (meshPlane.InsideRect(*meshVertices->GetPoint(corners[k]))) {
      (*crossingLists)[meshIndex].push_back(face);
      counter += 2;
      return;
    }
  }
}
