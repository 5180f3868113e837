#include "SeedClosestPointMultiTry.h"

#include "twPlaneWalkMesh.h"
#include "twTriMesh.h"
#include "twTriangle3f.h"

namespace {

// The barycentric weights of a centroid as the seed writes them.
constexpr float kCentroidWeight = 0.33333f;
// Slivers flatter than this do not take the target by projection.
constexpr float kMaxStartAspect = 1e10f;

}  // namespace

bool SeedClosestPointMultiTry::Prepare()
{
  const bool ok = StartEndSwitch2::Prepare();
  bestFace = -1;
  return ok;
}

int SeedClosestPointMultiTry::SearchFaces(const std::set<int>& candidates)
{
  int nearest = -1;
  float nearestDistance = 0;
  twVec3f nearestCentroid;
  auto writeNearest = [&] {
    if (!end || nearest < 0)
      return;
    *end = twPlaneWalkMesh::FacePoint(meshIndex, nearest, kCentroidWeight, kCentroidWeight, nearestCentroid);
  };
  for (const int f : candidates) {
    if (IsOutside(f))
      continue;
    twTriangle3f triangle;
    if (!mesh->GetFaceTriangle(f, triangle, positionAttribute))
      return 2;
    const twVec3f centroid = triangle.GetCentroid();
    const float d = (centroid - endPosition).LengthSquared();
    if (nearest < 0 || d < nearestDistance) {
      nearest = f;
      nearestDistance = d;
      nearestCentroid = centroid;
    }
    ConstrainedPointEx p;
    if (ProjectEndInto(f, p)) {
      writeNearest();
      current->push_back(p);
      return 1;
    }
  }
  writeNearest();
  return 0;
}

int SeedClosestPointMultiTry::CheckStartEnd(int startKindOfCell, int endKindOfCell)
{
  if (endKindOfCell != 0)
    return StartEndSwitch2::CheckStartEnd(startKindOfCell, endKindOfCell);
  // With a free end only a start face is searched; other starts set up no
  // front, and the run then ends with both fronts outside the mesh.
  if (startKindOfCell != 3)
    return 0;
  twTriangle3f triangle;
  if (IsOutside(startFace) || !mesh->GetFaceTriangle(startFace, triangle, positionAttribute))
    return 2;
  ConstrainedPointEx p;
  if (triangle.GetAspectRatio() < kMaxStartAspect && ProjectEndInto(startFace, p)) {
    current->push_back(p);
    return 1;
  }
  return SearchFaces(mesh->CollectFacesWithinRings(startFace, 1));
}

int SeedClosestPointMultiTry::Hook1()
{
  if (value <= best) {
    best = value;
    bestFace = face;
    return 0;
  }
  const std::set<int> nearby = mesh->CollectFacesWithinRings(bestFace >= 0 ? bestFace : face, 2);
  if (const int r = SearchFaces(nearby))
    return r;
  MarkActiveFinished();
  return 0;
}

int SeedClosestPointMultiTry::Hook2() { return 2; }

int SeedClosestPointMultiTry::Hook3() { return 2; }

int SeedClosestPointMultiTry::Hook4() { return ValueRising(); }
