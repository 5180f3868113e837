/*
 * Gathers faces during the walk and selects them in one call afterwards. Apply appends the faces
 * around each vertex outside the band, so a face reached from several vertices is listed
 * repeatedly; Begin and End both empty the list, keeping meshes apart.
 */
#include "theSelectOutsidePointFromControlSurfaceFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theSelectOutsidePointFromControlSurfaceFunc::Begin()
{
  theControlSurfaceFuncBase::Begin();
  faces_.clear();
  skip_ = skip_ || !faceSet;
}

void theSelectOutsidePointFromControlSurfaceFunc::AddFacesOf(int vertex)
{
  for (const int face : mesh->GetVertexFaces(vertex))
    if (face >= 0)
      faces_.push_back(face);
}

bool theSelectOutsidePointFromControlSurfaceFunc::Apply(int vertex)
{
  twVec3f c;
  float d = 0.0f;
  if (!Closest(positions_[vertex], c, d) || InBand(d))
    return true;
  if (rings_ <= 0) {
    AddFacesOf(vertex);
    return true;
  }
  // The set is reused between vertices, so the last vertex's neighbourhood must go first.
  grown_.clear();
  grown_.insert(vertex);
  mesh->GrowVertexSet(grown_, rings_);
  for (const int v : grown_)
    AddFacesOf(v);
  return true;
}

void theSelectOutsidePointFromControlSurfaceFunc::End()
{
  if (!faces_.empty() && faceSet)
    faceSet->SelectElementList(faces_, true);
  faces_.clear();
}
