/*
 * Tests the faces touching the start element against the ray's line and walks on only when none of
 * them is hit. Each seeding hook passes a hit (1) or a failure (2) straight back, otherwise it
 * sets up the fronts. During the walk each newly entered face gets the same test, then the plane
 * is aimed again through the last crossing.
 */
#include "SeedRayTracer.h"

#include "twTriMesh.h"
#include "twTriangle3d.h"
#include "twTriangle3f.h"

#include <cmath>
#include <limits>
#include <vector>

int SeedRayTracer::HitFace(int f, double& t)
{
  twTriangle3f corners;
  if (!mesh->GetFaceTriangle(f, corners, positionAttribute))
    return 2;
  twTriangle3d triangle;
  triangle = corners;
  if (!triangle.IntersectLine(ray, t))
    return 0;
  ConstrainedPointEx hit;
  if (!MakeFacePoint(f, twVec3f(ray.PointAt(t)), hit))
    return 2;
  current->push_back(hit);
  if (end)
    *end = hit;
  return 1;
}

int SeedRayTracer::SeedFromFaces(const int* candidates, int count)
{
  for (int k = 0; k < count; ++k) {
    if (IsOutside(candidates[k]))
      continue;
    double t = 0;
    if (const int r = HitFace(candidates[k], t))
      return r;
  }
  // Both fronts start with equal values, so neither counts as nearer to the ray yet.
  best = value = valueA = valueB = PointLineDistance3d(ray, twVec3d(startPosition));
  return 0;
}

int SeedRayTracer::Hook1()
{
  if (const int r = SeedFromFaces(&startFace, 1))
    return r;
  return StartAtFace();
}

int SeedRayTracer::Hook2()
{
  int sides[2] = {-1, -1};
  if (!mesh->FindEdgeFaces(startEdge[0], startEdge[1], sides))
    sides[0] = sides[1] = -1;
  if (const int r = SeedFromFaces(sides, 2))
    return r;
  return StartAtEdge();
}

int SeedRayTracer::Hook3()
{
  const std::vector<int> around = mesh->GetVertexFaces(startVertex);
  if (const int r = SeedFromFaces(around.data(), static_cast<int>(around.size())))
    return r;
  return StartAtVertex();
}

int SeedRayTracer::Hook4(bool)
{
  if (IsOutside(face))
    return 2;
  // NaN stands for "no line parameter": HitFace can miss without writing t, and the turn below
  // must then be skipped.
  double t = std::numeric_limits<double>::quiet_NaN();
  if (const int r = HitFace(face, t))
    return r;
  value = PointLineDistance3d(ray, twVec3d(position));
  // Turned about the ray through the last crossing; a face parallel to the
  // ray gives no line parameter and the plane stays.
  if (!std::isnan(t))
    plane = twPlane3d(twVec3d(position), ray.PointAt(t), ray.PointAt(t + 10));
  return 0;
}
