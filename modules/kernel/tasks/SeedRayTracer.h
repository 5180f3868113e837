#pragma once
// The surface point where a ray's line meets the mesh, found by walking
// from a start point: the fronts follow a plane that contains the ray and
// the front nearer to the ray moves first.  After every miss the plane is
// turned about the ray so that it passes through the last crossing, which
// keeps the walk heading for the ray.  Hits behind the ray origin count.
// The hit is pushed into current and copied into end (when set).
// Leaving the mesh fails the run.

#include "twLine3.h"
#include "twSimpleSwitch.h"

class SeedRayTracer : public twSimpleSwitch {
public:
  // Ray seeds from the start face, edge or vertex.
  int Hook1() override;
  int Hook2() override;
  int Hook3() override;
  // The ray test with the plane turned to follow the walk.
  int Hook4(bool starting) override;

  // Origin and unit direction.
  twLine3d ray;

protected:
  // The ray against the given faces: the first hit is pushed (and copied
  // into end), 1; no hit: the fronts' values start at the start position's
  // distance from the ray, 0.
  int SeedFromFaces(const int* candidates, int count);
  // 1 with the face point pushed when the ray's line meets the face; the
  // line parameter of the face's plane into t (untouched when none).
  int HitFace(int f, double& t);
};
