/*
 * Builds a small in-memory kernel for tests and makes surface points on its meshes. The host wires
 * its own managers together, Add fills a mesh from a shape, and the point makers then read
 * positions back from that mesh, so a mesh has to be added before points are made on it. The mesh
 * overrides answer from fault settings held in the mesh and otherwise defer to the base class.
 */
#include "WalkerFixtures.h"

#include "twPointSet.h"
#include "twTriSet.h"
#include "twTriangle3f.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using twTypeCode::kPointSets;
using twTypeCode::kMeshes;

}  // namespace

const std::vector<int>& StaleFanMesh::GetVertexFaces(int vertex)
{
  // Looked up with find so that asking never inserts an empty fan; the returned reference points
  // into staleFans and lasts only as long as that entry.
  const auto stale = staleFans.find(vertex);
  if (stale != staleFans.end())
    return stale->second;
  return twTriMeshImpl::GetVertexFaces(vertex);
}

bool StaleFanMesh::GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute)
{
  if (unreadableFaces.count(face))
    return false;
  return twTriMeshImpl::GetFaceTriangle(face, out, positionAttribute);
}

twTriSet* StaleFanMesh::GetTriSet()
{
  // FacePoint gets its corners through this call too, so it also throws once the flag is set.
  if (faceSetLost)
    throw std::runtime_error("face set lost");
  return twTriMeshImpl::GetTriSet();
}

std::unique_ptr<twTriMeshImpl> WalkerMeshes::NewMesh(twApp* app, int index, int kind)
{
  // The dynamic_casts in Add and Mesh give null for any other mesh type.
  return std::make_unique<StaleFanMesh>(app, index, kind);
}

WalkerHost::WalkerHost()
{
  app.dataBaseMgr = &database;
  database.surfaces = &meshes;
  database.UseObjectMgr(kMeshes, &meshes);
  database.UseObjectMgr(kPointSets, &points);
  points.SetApp(&app);
  points.SetTypeCode(kPointSets);
  meshes.SetApp(&app);
  meshes.SetTypeCode(kMeshes);
}

StaleFanMesh* WalkerHost::Add(int index, const MeshShape& shape)
{
  meshes.DeleteObject(index, false);
  auto* mesh = dynamic_cast<StaleFanMesh*>(meshes.CreateMesh(index, kMeshes, nullptr, nullptr));
  if (mesh) {
    shape.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
    // Topology comes from the faces, so the shape has to be written first.
    mesh->BuildTopology(1, 0, 100);
  }
  return mesh;
}

StaleFanMesh* WalkerHost::Mesh(int index) { return dynamic_cast<StaleFanMesh*>(meshes.GetMesh(index)); }

namespace {

void SetPosition(ConstrainedPointEx& p, const twVec3f& at)
{
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
}

const twVec3f* Positions(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->GetAttributeArrayVec3f(27); }

}  // namespace

ConstrainedPointEx WalkerHost::VertexPoint(int mesh, int vertex)
{
  ConstrainedPointEx p;
  p.point.kind = 1;
  p.point.meshId = mesh;
  p.point.element = vertex;
  SetPosition(p, Positions(Mesh(mesh))[vertex]);
  return p;
}

ConstrainedPointEx WalkerHost::EdgePoint(int mesh, int a, int b, float w)
{
  ConstrainedPointEx p;
  p.point.kind = 2;
  p.point.meshId = mesh;
  p.point.element = std::min(a, b);
  p.point.edge.vertex = std::max(a, b);
  // t is the weight of the lower vertex: a = 7, b = 2, w = 0.25 stores element 2, vertex 7, t =
  // 0.75.
  p.point.edge.t = a < b ? w : 1 - w;
  const twVec3f* at = Positions(Mesh(mesh));
  SetPosition(p, at[a] * w + at[b] * (1 - w));
  return p;
}

ConstrainedPointEx WalkerHost::FacePoint(int mesh, int face, float u, float v)
{
  ConstrainedPointEx p;
  p.point.kind = 3;
  p.point.meshId = mesh;
  p.point.element = face;
  p.point.face = {u, v};
  const int* corners = Mesh(mesh)->GetTriSet()->GetFaceVertices(face);
  const twVec3f* at = Positions(Mesh(mesh));
  // The third corner takes the remaining weight: u = 0.5, v = 0.25 leaves 0.25.
  SetPosition(p, at[corners[0]] * u + at[corners[1]] * v + at[corners[2]] * (1 - u - v));
  return p;
}

ConstrainedPointEx WalkerHost::FreePoint(const twVec3f& at)
{
  ConstrainedPointEx p;
  p.point.kind = 0;
  p.point.meshId = -1;
  SetPosition(p, at);
  return p;
}

twVec3f PositionOf(const ConstrainedPointEx& p) { return {p.position[0], p.position[1], p.position[2]}; }

twPlane3d PlaneAt(const twVec3d& p, const twVec3d& n) { return twPlane3d(p, n); }
