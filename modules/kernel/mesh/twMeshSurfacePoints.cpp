// A surface point names a place by mesh elements: a vertex (kind 1), the
// point t·P(a) + (1 − t)·P(b) on an edge (kind 2), the point
// u·P(c0) + v·P(c1) + (1 − u − v)·P(c2) in a face (kind 3), or an explicit
// position (kind 0, x y z in the three element words).  Evaluation trusts
// no index: every element is checked to be a used one before its arrays
// are read, because points outlive the elements they name (constrained
// meshes keep them across edits of the mesh they stand on).
//
// The searches look around the vertex closest to a target: the first face
// of its fan that the target projects into wins; a target outside every
// face moves on to the plane-mesh walk (task 0x2007), which steps over the
// surface toward it.
//
// Each call takes a walk record of its own from the application's task
// manager and releases it when it returns: records are cheap next to a
// walk, and a record shared by the calls of the module would be shared by
// threads (a tool's call on the event thread, a task's on a worker) and by
// applications, and would outlive the task manager that made it.

#include "twMeshSurfacePoints.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twPointSet.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"
#include "twTriangle3d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kExplicit = 0;
constexpr uint8_t kVertex = 1;
constexpr uint8_t kEdge = 2;
constexpr uint8_t kFace = 3;
constexpr uint8_t kNone = 255;
constexpr int kPlaneWalkTask = 0x2007;
constexpr int kSecondPositions = 28;
// The weight of each corner of a face point placed at the face's centroid.
constexpr float kThird = 0.33333334f;

ConstrainedPoint NoSurfacePoint()
{
  ConstrainedPoint none{};
  none.kind = kNone;
  return none;
}

ConstrainedPoint FacePoint(int mesh, int face, float u, float v)
{
  ConstrainedPoint p{};
  p.kind = kFace;
  p.meshId = mesh;
  p.element = face;
  p.face = {u, v};
  return p;
}

// The vertex triple of a used face whose corners are vertices of the set,
// null otherwise.
const int* LiveTriple(twTriSetImpl* faces, int face, int vertexCount)
{
  if (!faces || !faces->IsElementUsed(face) || !faces->HasAttribute(twTriSetImpl::kVertices))
    return nullptr;
  const int* t = faces->GetFaceVertices(face);
  const auto n = static_cast<uint32_t>(vertexCount);
  return static_cast<uint32_t>(t[0]) < n && static_cast<uint32_t>(t[1]) < n && static_cast<uint32_t>(t[2]) < n
             ? t
             : nullptr;
}

twVec3d ToDouble(const twVec3f& v) { return twVec3d(v); }

twTaskMgr* TasksOf(twTriMeshImpl& mesh)
{
  twApp* app = mesh.GetApp();
  return app ? app->GetTaskMgr() : nullptr;
}

}  // namespace

bool twMeshSurfacePoints::IsSurfacePointValid(const ConstrainedPoint& p)
{
  twPointSet* vertices = mesh_.VertexSet();
  switch (p.kind) {
  case kExplicit: return true;
  case kVertex: return vertices && vertices->IsElementUsed(p.element);
  case kEdge: return vertices && vertices->IsElementUsed(p.element) && vertices->IsElementUsed(p.edge.vertex);
  case kFace: return vertices && LiveTriple(mesh_.FaceSet(), p.element, vertices->GetNumElements()) != nullptr;
  default: return false;
  }
}

bool twMeshSurfacePoints::GetSurfacePointPosition(const ConstrainedPoint& p, twVec3f& out, int which)
{
  out = twVec3f(0.0f, 0.0f, 0.0f);
  if (p.kind == kExplicit) {
    out = p.ExplicitPosition();
    return true;
  }
  if (!IsSurfacePointValid(p))
    return false;
  twPointSet* vertices = mesh_.VertexSet();
  const twVec3f* positions =
      vertices->GetAttributeArrayVec3f(which == 1 ? kSecondPositions : twTriMeshImpl::kPositions);
  if (!positions)
    return false;
  switch (p.kind) {
  case kVertex: out = positions[p.element]; break;
  case kEdge: {
    const twVec3f& a = positions[p.element];
    const twVec3f& b = positions[p.edge.vertex];
    out = b + p.edge.t * (a - b);
    break;
  }
  default: {
    const int* t = mesh_.FaceSet()->GetFaceVertices(p.element);
    const float w = 1.0f - p.face.u - p.face.v;
    out = p.face.u * positions[t[0]] + p.face.v * positions[t[1]] + w * positions[t[2]];
    break;
  }
  }
  return true;
}

bool twMeshSurfacePoints::BlendNormals(const ConstrainedPoint& p, twVec3f& out, bool weighted)
{
  // An explicit position has no normal of its own.
  if (p.kind == kExplicit || !IsSurfacePointValid(p))
    return false;
  twPointSet* vertices = mesh_.VertexSet();
  switch (p.kind) {
  case kVertex: out = vertices->GetNormal(p.element, 0); break;
  case kEdge: {
    const twVec3f a = vertices->GetNormal(p.element, 0);
    const twVec3f b = vertices->GetNormal(p.edge.vertex, 0);
    out = b + p.edge.t * (a - b);
    break;
  }
  default: {
    const int* t = mesh_.FaceSet()->GetFaceVertices(p.element);
    const twVec3f n0 = vertices->GetNormal(t[0], 0);
    const twVec3f n1 = vertices->GetNormal(t[1], 0);
    const twVec3f n2 = vertices->GetNormal(t[2], 0);
    out = weighted ? p.face.u * n0 + p.face.v * n1 + (1.0f - p.face.u - p.face.v) * n2 : n0 + n1 + n2;
    break;
  }
  }
  return true;
}

bool twMeshSurfacePoints::GetSurfacePointNormal(const ConstrainedPoint& p, twVec3f& out)
{
  if (!BlendNormals(p, out, true)) {
    out = twVec3f(1.0f, 0.0f, 0.0f);
    return false;
  }
  out.Normalize();
  return true;
}

bool twMeshSurfacePoints::GetSurfacePointRawNormal(const ConstrainedPoint& p, twVec3f& out)
{
  if (!BlendNormals(p, out, false)) {
    out = twVec3f(1.0f, 0.0f, 0.0f);
    return false;
  }
  return true;
}

bool twMeshSurfacePoints::UpdateConstrainedNormals()
{
  twPointSet* vertices = mesh_.VertexSet();
  twApp* app = mesh_.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  // Only a constrained mesh keeps the points its vertices stand on.
  if (!vertices || !database || !vertices->HasAttribute(twVertexAttr::kConstrainedPoints))
    return false;
  if (!vertices->HasAttribute(twTriMeshImpl::kNormals))
    vertices->CreateAttribute(twTriMeshImpl::kNormals);
  const int count = vertices->GetNumElements();
  for (int i = 0; i < count; ++i) {
    if (!vertices->IsElementUsed(i))
      continue;
    twVec3f normal(1.0f, 0.0f, 0.0f);
    database->GetSurfacePointNormal(vertices->GetAttr32Value(i), &normal.x, true);
    vertices->SetNormal(i, &normal);
  }
  return true;
}

bool twMeshSurfacePoints::RunPlaneWalk(twTaskDataPlaneMeshIntersection& record, int operation, bool skipHidden,
                                       const ConstrainedPointEx& start, const twVec3f& target,
                                       const twLine3d* line, ConstrainedPoint& reached)
{
  twTaskMgr* tasks = TasksOf(mesh_);
  if (!tasks)
    return false;
  record.opCode = operation;
  record.skipHiddenFaces = skipHidden;
  record.start = start;
  // The target as a free point of the start's mesh, its position beside.
  ConstrainedPointEx goal;
  goal.point = ConstrainedPoint::Explicit(target);
  goal.point.meshId = start.point.meshId;
  goal.position[0] = target.x;
  goal.position[1] = target.y;
  goal.position[2] = target.z;
  record.end = goal;
  if (line)
    record.ray = *line;
  if (!tasks->RunTaskDirect(kPlaneWalkTask, &record))
    return false;
  reached = record.end.point;
  return true;
}

bool twMeshSurfacePoints::MoveSurfacePoint(ConstrainedPoint* p, const twVec3f* target, bool skipHidden)
{
  if (!p || !target)
    return false;
  if (p->kind == kFace) {
    twTriangle3f triangle;
    if (!mesh_.GetFaceTriangle(p->element, triangle, twTriMeshImpl::kPositions))
      return false;
    twTriangle3d face;
    face = triangle;
    twVec3d projection;
    twVec3d weights;
    if (face.ProjectPoint(ToDouble(*target), projection, weights)) {
      p->face = {static_cast<float>(weights.x), static_cast<float>(weights.y)};
      return true;
    }
  }
  // Most moves end a face or two away: the faces around the point's
  // corners are tried before the walk is started.
  if (ProjectIntoNeighbourhood(p, *target, skipHidden))
    return true;
  // Farther off, the plane-mesh walk steps over the surface toward the
  // target, starting from where the point is now.
  const twHeldTaskData held(TasksOf(mesh_), kPlaneWalkTask);
  auto* record = held.As<twTaskDataPlaneMeshIntersection>();
  if (!record)
    return false;
  twApp* app = mesh_.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  ConstrainedPointEx start;
  start.point = *p;
  // The target and the walk are in the mesh's own coordinates: a moved
  // mesh would otherwise start the walk where its point is shown.
  if (!database || !database->GetPickPosition(p, start.position, 0, false))
    return false;
  ConstrainedPoint reached{};
  if (!RunPlaneWalk(*record, 8, skipHidden, start, *target, nullptr, reached))
    return false;
  *p = reached;
  return true;
}

bool twMeshSurfacePoints::ProjectIntoNeighbourhood(ConstrainedPoint* p, const twVec3f& target, bool skipHidden)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  if (!faces || !vertices || p->meshId != mesh_.GetIndex())
    return false;
  const int vertexCount = vertices->GetNumElements();
  int corners[3];
  int cornerCount = 0;
  if (p->kind == kFace) {
    const int* t = LiveTriple(faces, p->element, vertexCount);
    if (!t)
      return false;
    corners[0] = t[0];
    corners[1] = t[1];
    corners[2] = t[2];
    cornerCount = 3;
  } else if (p->kind == kVertex || p->kind == kEdge) {
    corners[cornerCount++] = p->element;
    if (p->kind == kEdge)
      corners[cornerCount++] = p->edge.vertex;
  }
  // Fans are copied out one at a time into a fixed buffer: no allocation
  // on this path, and the mesh's shared fan buffer is not held across the
  // triangle reads.
  constexpr int kMaxFaces = 96;
  int candidates[kMaxFaces];
  int count = 0;
  for (int c = 0; c < cornerCount; ++c) {
    if (static_cast<uint32_t>(corners[c]) >= static_cast<uint32_t>(vertexCount) ||
        !vertices->IsElementUsed(corners[c]))
      return false;
    for (int f : mesh_.GetVertexFaces(corners[c]))
      if (f >= 0 && count < kMaxFaces && std::find(candidates, candidates + count, f) == candidates + count)
        candidates[count++] = f;
  }
  const twVec3d at = ToDouble(target);
  double best = HUGE_VAL;
  ConstrainedPoint found{};
  for (int k = 0; k < count; ++k) {
    const int f = candidates[k];
    if (skipHidden && faces->IsElementHidden(f))
      continue;
    twTriangle3f triangle;
    if (!mesh_.GetFaceTriangle(f, triangle, twTriMeshImpl::kPositions))
      continue;
    twTriangle3d face;
    face = triangle;
    twVec3d projection;
    twVec3d weights;
    if (!face.ProjectPoint(at, projection, weights))
      continue;
    const double d = (projection - at).LengthSquared();
    if (d < best) {
      best = d;
      found = FacePoint(mesh_.GetIndex(), f, static_cast<float>(weights.x), static_cast<float>(weights.y));
    }
  }
  if (best == HUGE_VAL)
    return false;
  *p = found;
  return true;
}

std::vector<std::pair<int, twTriangle3f>> twMeshSurfacePoints::SearchFaces(int vertex, bool skipHidden)
{
  std::vector<std::pair<int, twTriangle3f>> faces;
  twTriSetImpl* set = mesh_.FaceSet();
  // A copy: building triangles must not be able to disturb the mesh's
  // face buffer under the loop.
  const std::vector<int> around = mesh_.GetVertexFaces(vertex);
  faces.reserve(around.size());
  for (int f : around) {
    if (f < 0 || (skipHidden && set->IsElementHidden(f)))
      continue;
    twTriangle3f triangle;
    if (mesh_.GetFaceTriangle(f, triangle, twTriMeshImpl::kPositions))
      faces.emplace_back(f, triangle);
  }
  return faces;
}

bool twMeshSurfacePoints::FallBackToClosestVertex(ConstrainedPoint* out, const twVec3f& target, bool skipHidden)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!vertices || !mesh_.FaceSet())
    return false;
  const int v = vertices->FindClosestPoint(&target.x, 1e20f, skipHidden, 255, 0);
  if (v == -1)
    return false;
  const auto faces = SearchFaces(v, skipHidden);
  const twVec3d at = ToDouble(target);
  for (const auto& [f, triangle] : faces) {
    twTriangle3d face;
    face = triangle;
    twVec3d projection;
    twVec3d weights;
    if (face.ProjectPoint(at, projection, weights)) {
      *out = FacePoint(mesh_.GetIndex(), f, static_cast<float>(weights.x), static_cast<float>(weights.y));
      return true;
    }
  }
  // Beside every face: the face whose centroid is nearest, at its centroid,
  // so the caller has a place to start from; still a failure.
  int nearest = -1;
  double bound = 1e20;
  for (const auto& [f, triangle] : faces) {
    twTriangle3d face;
    face = triangle;
    const double d = (face.GetCentroid() - at).LengthSquared();
    if (d < bound) {
      bound = d;
      nearest = f;
    }
  }
  *out = FacePoint(mesh_.GetIndex(), nearest, kThird, kThird);
  return false;
}

bool twMeshSurfacePoints::FindSurfacePoint(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* target, bool fallback, bool skipHidden)
{
  if (!out || !target)
    return false;
  for (const ConstrainedPointEx& candidate : candidates) {
    if (candidate.point.meshId == -1)
      continue;
    ConstrainedPoint work = candidate.point;
    const bool moved = MoveSurfacePoint(&work, target, skipHidden);
    *out = work;
    if (moved)
      return true;
  }
  return fallback && FallBackToClosestVertex(out, *target, skipHidden);
}

bool twMeshSurfacePoints::FindSurfacePointOnLine(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* point, const twVec3f* direction, bool fallback, bool skipHidden)
{
  if (!out || !point || !direction)
    return false;
  // Without the walk no candidate can be tried, and the search fails
  // whatever the fallback asks.
  const twHeldTaskData held(TasksOf(mesh_), kPlaneWalkTask);
  auto* record = held.As<twTaskDataPlaneMeshIntersection>();
  if (!record)
    return false;
  const twLine3d line = twLine3d::FromPointAndDirection(ToDouble(*point), ToDouble(*direction));
  for (const ConstrainedPointEx& candidate : candidates) {
    ConstrainedPoint reached{};
    if (RunPlaneWalk(*record, 7, skipHidden, candidate, *point, &line, reached)) {
      *out = reached;
      return true;
    }
  }
  return fallback && FallBackToClosestVertex(out, *point, skipHidden);
}

ConstrainedPoint twMeshSurfacePoints::SurfacePointNearVertex(int v, const twVec3f& p, const twVec3f* lineDirection,
                                                             bool skipHidden)
{
  std::vector<ConstrainedPointEx> candidates;
  for (const auto& [f, triangle] : SearchFaces(v, skipHidden)) {
    ConstrainedPointEx candidate;
    candidate.point = FacePoint(mesh_.GetIndex(), f, kThird, kThird);
    const twVec3f centroid = triangle.GetCentroid();
    candidate.position[0] = centroid.x;
    candidate.position[1] = centroid.y;
    candidate.position[2] = centroid.z;
    candidates.push_back(candidate);
  }
  ConstrainedPoint r = NoSurfacePoint();
  const bool found = lineDirection ? FindSurfacePointOnLine(candidates, &r, &p, lineDirection, false, skipHidden)
                                   : FindSurfacePoint(candidates, &r, &p, false, skipHidden);
  if (found)
    return r;
  ConstrainedPoint vertex{};
  vertex.kind = kVertex;
  vertex.meshId = mesh_.GetIndex();
  vertex.element = v;
  return vertex;
}

ConstrainedPoint twMeshSurfacePoints::GetClosestSurfacePoint(const twVec3f* p, float maxDistance, bool skipHidden)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!p || !vertices || !mesh_.FaceSet())
    return NoSurfacePoint();
  const int v = vertices->FindClosestPoint(&p->x, maxDistance, skipHidden, 255, 0);
  if (v == -1)
    return NoSurfacePoint();
  return SurfacePointNearVertex(v, *p, nullptr, skipHidden);
}

ConstrainedPoint twMeshSurfacePoints::GetClosestSurfacePointByNormal(const twVec3f* p, const twVec3f* normal, float maxDistance, bool skipHidden)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!p || !normal || !vertices || !mesh_.FaceSet())
    return NoSurfacePoint();
  // The line along the normal is searched only from a vertex that faces
  // the same way; the plain closest vertex gets the plain search.
  const twVec3f* line = normal;
  int v = vertices->FindClosestPointByNormal(&p->x, &normal->x, maxDistance, skipHidden, 255, 0);
  if (v == -1) {
    line = nullptr;
    v = vertices->FindClosestPoint(&p->x, maxDistance, skipHidden, 255, 0);
  }
  if (v == -1)
    return NoSurfacePoint();
  return SurfacePointNearVertex(v, *p, line, skipHidden);
}
