// The edge-pick task.  The edge choice compares the distances of the
// surface point to the closest points of the three edges (c0, c1), (c1, c2)
// and (c2, c0), c0..c2 the face's corners in its own order; ties go to the
// later edge of the order (c2, c0), (c0, c1), (c1, c2).  A quad half is
// ordered by its pairing so that the quad's diagonal is its (c2, c0); that
// edge is left out.

#include "twTaskEdgeInfo.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twEdgeKey.h"
#include "twMeshFacePick.h"
#include "twPointSet.h"
#include "twSegment3.h"
#include "twTaskDataEdgeInfo.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3d.h"

namespace {

// Built when the module is loaded; the set commands edit it in place.
twTaskDataEdgeInfo g_edgeInfoDefaults;

bool IsQuadHalf(twTriMesh& mesh, int face)
{
  twTriSet* faces = mesh.GetTriSet();
  return faces->HasAttribute(twFaceAttr::kQuadLinks) && faces->GetQuadLink(face) != -1;
}

bool FindPickedEdge(twApp* app, twTaskDataEdgeInfo& record)
{
  record.hit = false;
  twMeshFacePick pick;
  if (!pick.Pick(app, static_cast<uint32_t>(record.targetKind), record.x, record.y))
    return false;
  // The edge is chosen on the stored positions; its point is reported
  // where the mesh is seen (the weight t is the same in both).
  pick.IntoMeshCoordinates();
  twTriMesh& mesh = *pick.mesh;
  const int face = pick.face;
  twTriangle3f corners;
  if (!mesh.GetFaceTriangle(face, corners, twVertexAttr::kPositions))
    return false;
  const bool quad = IsQuadHalf(mesh, face);
  twTriangle3d triangle;
  triangle = corners;
  double along = 0.0;
  if (!triangle.IntersectRay(pick.ray, along))
    return true;
  const twVec3d p = pick.ray.PointAt(along);

  const twVec3d c[3] = {triangle.p0, triangle.p1, triangle.p2};
  twVec3d closest[3];  // on the edge from corner k to corner k + 1
  double d[3];
  for (int k = 0; k < 3; ++k)
    d[k] = twSegment3d(c[k], c[(k + 1) % 3]).ClosestPoint(p, closest[k]);
  int edge = 1;
  if (!quad && d[2] < d[0] && d[2] < d[1])
    edge = 2;
  else if (d[0] < d[1] && d[0] < d[2])
    edge = 0;

  const int* v = mesh.GetTriSet()->GetFaceVertices(face);
  const int a = v[edge], b = v[(edge + 1) % 3];
  const twVec3d& pa = c[edge];
  const twVec3d& pb = c[(edge + 1) % 3];
  const double length = (pb - pa).Length();
  record.face = face;
  record.meshIndex = static_cast<uint16_t>(pick.meshIndex);
  record.edgePoint = twVec3f(pick.placement.Placed(closest[edge]));
  record.vertexA = a;
  record.vertexB = b;
  // A collapsed edge has no direction to measure along; its point is b.
  record.t = length > 0.0 ? static_cast<float>((closest[edge] - pb).Length() / length) : 0.0f;
  const twEdgeKey key(a, b);
  int sides[2] = {-1, -1};
  if (twMeshFacePick::HasAdjacency(mesh))
    mesh.FindEdgeFaces(key.lo, key.hi, sides);
  else
    // Only the picked face is known: it runs the edge from a to b.
    sides[a == key.lo ? 0 : 1] = face;
  record.faceA = sides[0];
  record.faceB = sides[1];
  record.hit = true;
  return true;
}

}  // namespace

twTaskData* twTaskEdgeInfo::CreateTaskData()
{
  auto* record = new twTaskDataEdgeInfo;
  CopyTaskData(&g_edgeInfoDefaults, record);
  return record;
}

twTaskData* twTaskEdgeInfo::GetDefaultTaskData() { return &g_edgeInfoDefaults; }

void twTaskEdgeInfo::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataEdgeInfo*>(source);
  auto* to = dynamic_cast<twTaskDataEdgeInfo*>(destination);
  if (!from || !to || from == to)
    return;
  // The record's own assignment copies the header without the reference
  // count and the operation code, then every field.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskEdgeInfo::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataEdgeInfo*>(data);
  if (!record)
    return false;
  try {
    return FindPickedEdge(GetApp(), *record);
  } catch (...) {
    record->hit = false;
    return false;
  }
}
