/*
 * Gives plane walkers guarded access to a mesh: Resolve finds its sets, DecodeElement splits a
 * surface point into face, edge or vertex ids, and FaceCorners vets a face before its corners
 * index the position array. PlaneCutsEdge then tests one edge at a time. No state is kept between
 * calls.
 */
#include "twPlaneWalkMesh.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSegment3.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"

bool twPlaneWalkMesh::Resolve(twApp* app, int meshIndex, twTriMesh*& mesh, twTriSet*& faces, twPointSet*& vertices)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  mesh = meshes ? meshes->GetMesh(meshIndex) : nullptr;
  faces = mesh ? mesh->GetTriSet() : nullptr;
  vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  return mesh && faces && vertices;
}

void twPlaneWalkMesh::DecodeElement(const ConstrainedPointEx* p, int kind, bool freeAsVertex, int32_t& face,
                                    int32_t edge[2], int32_t& vertex)
{
  // Cleared first, so ids that do not belong to the kind read as -1, as they all do for an absent
  // point.
  face = vertex = -1;
  edge[0] = edge[1] = -1;
  if (!p)
    return;
  switch (kind) {
  case 0:
    if (freeAsVertex)
      vertex = p->point.element;
    break;
  case 1:
    vertex = p->point.element;
    break;
  case 2:
    edge[0] = p->point.element;
    edge[1] = p->point.edge.vertex;
    break;
  case 3:
    face = p->point.element;
    break;
  }
}

const twVec3f* twPlaneWalkMesh::Positions(twPointSet* vertices, int attribute)
{
  return vertices ? vertices->GetAttributeArrayVec3f(attribute) : nullptr;
}

const int* twPlaneWalkMesh::FaceCorners(twTriSet* faces, twPointSet* vertices, int f)
{
  if (f < 0 || !faces || !vertices || f >= faces->GetNumElements() || !faces->IsElementUsed(f))
    return nullptr;
  const int* v = faces->GetFaceVertices(f);
  const int count = vertices->GetNumElements();
  if (!v)
    return nullptr;
  // With 10 vertices, the triple (2, 5, 10) is refused, because 10 is one past the last index.
  for (int k = 0; k < 3; ++k)
    if (v[k] < 0 || v[k] >= count)
      return nullptr;
  return v;
}

// Neither index is checked here, so pass corners that FaceCorners returned. Swapping a and b turns
// t into 1 - t; EdgePoint must therefore get them in the same order.
bool twPlaneWalkMesh::PlaneCutsEdge(const twPlane3d& plane, const twVec3f* positions, int a, int b, double& t)
{
  return plane.IntersectSegment(twSegment3d(twVec3d(positions[a]), twVec3d(positions[b])), t);
}

void twPlaneWalkMesh::RequestRepair(twTriMesh* mesh)
{
  // The cast yields null for a null mesh or another implementation, and the request is then
  // dropped.
  if (auto* impl = dynamic_cast<twTriMeshImpl*>(mesh))
    impl->RequestRepair();
}
