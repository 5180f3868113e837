/*
 * Keeps the sphere's shape in the base class frame and remembers the index of the mesh made from
 * it. CreateMesh answers that index for as long as the surface manager still finds the mesh, and
 * tessellates otherwise.
 */
#include "twAnalyticSphereImpl.h"

#include "twAnalyticTessellator.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSphere3d.h"
#include "twSphere3f.h"
#include "twSurfaceMgr.h"

int twAnalyticSphereImpl::CreateMesh()
{
  // Being alive is the only test: the frame is not compared, so a sphere set after tessellation
  // does not by itself cause a new mesh.
  if (mesh_id_ >= 0 && MeshAlive(mesh_id_))
    return mesh_id_;
  const int made = twAnalyticTessellator::CreateMesh(*this);
  // A failed attempt is returned to the caller but not remembered, so the next call tries again.
  if (made >= 0)
    mesh_id_ = made;
  return made;
}

bool twAnalyticSphereImpl::MeshAlive(int index)
{
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  // A missing application, database or surface manager counts as a dead mesh, which sends
  // CreateMesh on to the tessellator.
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  return meshes && meshes->GetMesh(index);
}

twSphere3d& twAnalyticSphereImpl::GetSphere3d(twSphere3d& out)
{
  // Only the plane part is written, as the stored frame has nothing more to give.
  CopyFrameTo(static_cast<twPlane3d&>(out));
  return out;
}

twSphere3f& twAnalyticSphereImpl::GetSphere3f(twSphere3f& out)
{
  CopyFrameTo(static_cast<twPlane3f&>(out));
  return out;
}

void twAnalyticSphereImpl::SetSphere3d(const twSphere3d& sphere) { CopyFrameFrom(static_cast<const twPlane3d&>(sphere)); }

void twAnalyticSphereImpl::SetSphere3f(const twSphere3f& sphere) { CopyFrameFrom(static_cast<const twPlane3f&>(sphere)); }

void twAnalyticSphereImpl::SetLongitudeRange(float start, float end)
{
  longitude_start_ = start;
  longitude_end_ = end;
}

void twAnalyticSphereImpl::GetLongitudeRange(float* start, float* end)
{
  if (start)
    *start = longitude_start_;
  if (end)
    *end = longitude_end_;
}

void twAnalyticSphereImpl::SetLatitudeRange(float start, float end)
{
  latitude_start_ = start;
  latitude_end_ = end;
}

void twAnalyticSphereImpl::GetLatitudeRange(float* start, float* end)
{
  if (start)
    *start = latitude_start_;
  if (end)
    *end = latitude_end_;
}
