/*
 * Smooths positions while keeping them on the mesh's surface. Begin sets up a working copy and a
 * surface point per vertex, Apply averages the ring in that copy and projects the result by a
 * search seeded from the vertex's own faces, and End hands a copy made here to WriteBack. The real
 * positions stay untouched until then, so search and resampling refer to the old surface. Within
 * the working copy, vertices visited later do see neighbours that have already moved.
 */
#include "theConstrainedLaplacianSmoothPositionFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

constexpr float kSeedCoordinate = 0.3f;

}  // namespace

theConstrainedLaplacianSmoothPositionFunc::theConstrainedLaplacianSmoothPositionFunc(float step) : step_(step)
{
  reConstrain = false;
}

void theConstrainedLaplacianSmoothPositionFunc::Begin()
{
  positions_ = nullptr;
  working_ = nullptr;
  surfacePoints_ = nullptr;
  createdHere_ = false;
  if (!vertexSet || !vertexSet->HasAttribute(kPositions))
    return;
  if (!vertexSet->HasAttribute(kWorking) || !vertexSet->HasAttribute(kSurfacePoints)) {
    const bool hadWorking = vertexSet->HasAttribute(kWorking);
    const bool hadPoints = vertexSet->HasAttribute(kSurfacePoints);
    if (!vertexSet->CreateAttribute(kWorking) || !vertexSet->CreateAttribute(kSurfacePoints)) {
      // Nothing of a pass that cannot run is left behind.
      if (!hadWorking)
        vertexSet->DeleteAttribute(kWorking);
      if (!hadPoints)
        vertexSet->DeleteAttribute(kSurfacePoints);
      return;
    }
    createdHere_ = true;
    // Starting out equal to the positions is what lets WriteBack recognise an unmoved vertex by
    // comparing the two.
    vertexSet->CopyAttribute(kPositions, kWorking);
  }
  positions_ = static_cast<const twVec3f*>(vertexSet->GetAttributeData(kPositions));
  working_ = static_cast<twVec3f*>(vertexSet->GetAttributeData(kWorking));
  surfacePoints_ = static_cast<ConstrainedPoint*>(vertexSet->GetAttributeData(kSurfacePoints));
  // ProcessAll tests only the positions and the working copy, so a missing surface point array is
  // reported through this pointer.
  if (!surfacePoints_)
    working_ = nullptr;
  rings_.Bind(mesh, faceSet, vertexSet->GetNumElements());
}

bool theConstrainedLaplacianSmoothPositionFunc::Apply(int v)
{
  if (!working_ || !surfacePoints_ || !mesh)
    return false;
  const std::span<const int> ring = rings_.List(v);
  twVec3f sum(0.0f, 0.0f, 0.0f);
  int count = 0;
  for (const int q : ring)
    if (q != v) {
      sum += working_[q];
      ++count;
    }
  // Also a vertex without a whole fan: it stays, the others go on, and End
  // still hands the pass's work back.
  if (count == 0)
    return true;
  // With step 0.25, a ring mean of 8 and an own coordinate of 4, this gives 2 + 3 = 5.
  const twVec3f target = sum * (step_ / static_cast<float>(count)) + working_[v] * (1.0f - step_);

  seeds_.clear();
  const int self = mesh->GetIndex();
  // Each real face of the fan offers one starting point for the search. Negative entries, and
  // faces whose point has no position, offer none.
  for (const int f : rings_.Fan(v)) {
    if (f < 0)
      continue;
    ConstrainedPointEx seed;
    seed.point.kind = 3;
    seed.point.meshId = self;
    seed.point.element = f;
    seed.point.face = {kSeedCoordinate, kSeedCoordinate};
    twVec3f at;
    if (!mesh->GetSurfacePointPosition(seed.point, at, 0))
      continue;
    seed.position[0] = at.x;
    seed.position[1] = at.y;
    seed.position[2] = at.z;
    seeds_.push_back(seed);
  }
  ConstrainedPoint found;
  found.kind = 255;
  twVec3f on;
  // Both the search and the position lookup must succeed before anything is written, so a working
  // position and its surface point always change together. On failure the vertex keeps both.
  if (mesh->FindSurfacePoint(seeds_, &found, &target, true, true) && mesh->GetSurfacePointPosition(found, on, 0)) {
    working_[v] = on;
    surfacePoints_[v] = found;
  }
  return true;
}

void theConstrainedLaplacianSmoothPositionFunc::End()
{
  if (!createdHere_ || !working_ || !positions_ || !vertexSet)
    return;
  WriteBack(app, vertexSet);
  // WriteBack deletes the attributes that two of these pointers refer to, so none is kept past the
  // pass.
  positions_ = nullptr;
  working_ = nullptr;
  surfacePoints_ = nullptr;
}

bool theConstrainedLaplacianSmoothPositionFunc::WriteBack(twApp* app, twPointSet* vertices)
{
  if (!vertices)
    return false;
  // The arrays are fetched anew instead of taken from a functor, since a caller may have set up
  // the attributes without one.
  const auto* positions = static_cast<const twVec3f*>(vertices->GetAttributeData(kPositions));
  const auto* working = static_cast<const twVec3f*>(vertices->GetAttributeData(kWorking));
  const auto* surfacePoints = static_cast<const ConstrainedPoint*>(vertices->GetAttributeData(kSurfacePoints));
  if (!positions || !working || !surfacePoints)
    return false;
  // Without a database manager, texture coordinates and colours keep their old values, but the
  // positions are still written back.
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  const bool texCoords = vertices->HasAttribute(kTexCoords);
  const bool colours = vertices->HasAttribute(kColours);
  if (database && (texCoords || colours)) {
    // Every value is read at the surface as it was, before any is written:
    // a vertex resampled earlier must not lend its new value to the
    // corners its neighbours are sampled from.
    struct Sample {
      int vertex;
      bool hasUV, hasColour;
      twVec2f uv;
      TData32 colour;
    };
    std::vector<Sample> samples;
    const int n = vertices->GetNumElements();
    for (int i = 0; i < n; ++i) {
      // An unmoved vertex keeps its values, and its surface point may never have been filled in.
      if (!vertices->IsElementUsed(i) || working[i] == positions[i])
        continue;
      const ConstrainedPoint at = surfacePoints[i];
      Sample s{i, false, false, twVec2f(0.0f, 0.0f), TData32{}};
      float uv[2];
      if (texCoords && database->GetSurfacePointUV(&at, uv, true, true, 0)) {
        s.hasUV = true;
        s.uv = twVec2f(uv[0], uv[1]);
      }
      unsigned char rgba[4];
      if (colours && database->GetSurfacePointColor(&at, rgba, 6, 0)) {
        s.hasColour = true;
        s.colour.rgba = {rgba[0], rgba[1], rgba[2], rgba[3]};
      }
      // The two lookups succeed or fail separately, and a value that could not be sampled stays as
      // it was.
      if (s.hasUV || s.hasColour)
        samples.push_back(s);
    }
    for (const Sample& s : samples) {
      if (s.hasUV)
        vertices->SetAttributeElement(kTexCoords, s.vertex, &s.uv);
      if (s.hasColour)
        vertices->SetColour(s.vertex, &s.colour);
    }
  }
  // Sampling has to be finished here: the copy replaces the old surface, and the deletions end the
  // life of the arrays read above.
  vertices->CopyAttribute(kWorking, kPositions);
  vertices->DeleteAttribute(kWorking);
  vertices->DeleteAttribute(kSurfacePoints);
  return true;
}
