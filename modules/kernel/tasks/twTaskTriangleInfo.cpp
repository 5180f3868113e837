// The triangle-pick task.  The steps after the pick, in order: the surface
// point (3-D or UV layout), the optional outputs at that point (they use the
// face the point lies on), then the nearest vertex, which in a layout may
// move the reported face to the one whose corner is the winning UV point.
//
// Nearest candidates are compared by squared window distance, strictly
// smaller replacing, in increasing vertex order from a best distance of
// 1e20, so ties go to the lowest vertex.

#include "twTaskTriangleInfo.h"

#include "ConstrainedPointEx.h"
#include "FixedPlaneSeedRayTracer.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twKernelTaskCodes.h"
#include "twMat4.h"
#include "twMeshFacePick.h"
#include "twPointSet.h"
#include "twTaskDataTriangleInfo.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3d.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
using twVertexAttr::kColours;

namespace {

constexpr int kUVLayer0 = 352;
constexpr int kNearestRings = 5;

// Built when the module is loaded; the set commands edit it in place.
twTaskDataTriangleInfo g_triangleInfoDefaults;

double ScreenDistanceSq(const twMat4d& toWindow, const twVec3d& p, float x, float y)
{
  const twVec2d s = ProjectToScreen(toWindow, p);
  const double dx = s.x - x, dy = s.y - y;
  return dx * dx + dy * dy;
}

// The face's vertices, read once: the face set hands out a pointer into
// storage that later calls may move.
std::array<int, 3> CornersOf(twTriMesh& mesh, int face)
{
  const int* v = mesh.GetTriSet()->GetFaceVertices(face);
  return {v[0], v[1], v[2]};
}

// The faces around a vertex, without the hole entries, copied out of the
// mesh's shared buffer; none without adjacency (see VerticesAround).
std::vector<int> FacesAround(twTriMesh& mesh, int vertex)
{
  std::vector<int> faces;
  if (!twMeshFacePick::HasAdjacency(mesh))
    return faces;
  for (int f : mesh.GetVertexFaces(vertex))
    if (f >= 0)
      faces.push_back(f);
  return faces;
}

// The face's corners and every vertex within the mesh's ring growth of
// them.  A mesh that cannot grow (a broken fan) still offers the corners.
// Without adjacency the growth is not tried: the mesh would answer it by
// rebuilding its topology, and a pick changes nothing.
std::set<int> VerticesAround(twTriMesh& mesh, const std::array<int, 3>& corners, bool grow)
{
  std::set<int> vertices(corners.begin(), corners.end());
  if (grow && twMeshFacePick::HasAdjacency(mesh)) {
    std::set<int> grown = vertices;
    mesh.GrowVertexSet(grown, kNearestRings);
    vertices.insert(grown.begin(), grown.end());
  }
  return vertices;
}

void NearestVertex(twTriMesh& mesh, const twMeshFacePick& pick, int positionAttribute, twTaskDataTriangleInfo& record)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  const twVec3f* positions = vertices ? vertices->GetAttributeArrayVec3f(positionAttribute) : nullptr;
  if (!positions)
    return;
  const int count = vertices->GetNumElements();
  const bool grow = record.targetKind == kMeshes || record.targetKind == kConstrainedMeshes;
  double best = twKernelTaskCode::kNoDistance;
  int nearest = -1;
  for (int v : VerticesAround(mesh, CornersOf(mesh, record.face), grow)) {
    if (v < 0 || v >= count)
      continue;
    const double d = ScreenDistanceSq(pick.ToWindow(), twVec3d(positions[v]), record.x, record.y);
    if (d < best) {
      best = d;
      nearest = v;
    }
  }
  if (nearest >= 0) {
    record.vertex = nearest;
    record.vertexFound = true;
  }
}

// --- UV layouts -----------------------------------------------------------------------------------

// One corner-UV family of the mesh as the layout views draw it.
struct UVLayout {
  twTriMesh* mesh = nullptr;
  bool second = false;
  const twVec2f* uv = nullptr;
  const int* corners = nullptr;
  int count = 0;

  bool Load(twTriMesh& m, bool secondSet)
  {
    mesh = &m;
    second = secondSet;
    twPointSet* set = nullptr;
    twVec2f* points = nullptr;
    int* table = nullptr;
    if (second)
      m.GetCornerUVSet2(&set, &points, &table);
    else
      m.GetCornerUVSet(&set, &points, &table);
    if (!set || !points || !table)
      return false;
    uv = points;
    corners = table;
    count = set->GetNumElements();
    return true;
  }
  // The UV point index of corner c of face f; -1 when it names none.
  int Corner(int f, int c) const
  {
    const int k = corners[3 * static_cast<size_t>(f) + c];
    return k >= 0 && k < count ? k : -1;
  }
  // The UV point of the face's corner at the vertex, -1 when none.
  int CornerAt(int f, int vertex, twVec2f* out) const
  {
    return second ? mesh->GetCornerUV2(f, vertex, out) : mesh->GetCornerUV(f, vertex, out);
  }
  twVec3d Point(int k) const { return {uv[k].x, uv[k].y, 0.0}; }
};

bool FindLayoutPoint(const UVLayout& layout, const twMeshFacePick& pick, twTaskDataTriangleInfo& record)
{
  int k[3];
  for (int c = 0; c < 3; ++c)
    if ((k[c] = layout.Corner(record.face, c)) < 0)
      return false;
  const twTriangle3d flat(layout.Point(k[0]), layout.Point(k[1]), layout.Point(k[2]));
  double t = 0.0;
  if (!flat.IntersectRay(pick.ray, t))
    return true;
  twVec3d p = pick.ray.PointAt(t);
  p.z = 0.0;
  const twVec3d w = flat.GetBarycentric(p, true);
  record.point = p;
  record.normal = {0.0, 0.0, 1.0};
  record.u = w.x, record.v = w.y, record.w = w.z;
  record.faceHit = record.hit = true;
  return true;
}

void NearestUVPoint(const UVLayout& layout, const twMeshFacePick& pick, twTaskDataTriangleInfo& record)
{
  twTriMesh& mesh = *layout.mesh;
  double best = twKernelTaskCode::kNoDistance;
  int nearest = -1, nearestVertex = -1;
  const auto consider = [&](int k, int vertex) {
    if (k < 0 || k >= layout.count)
      return;
    const double d = ScreenDistanceSq(pick.ToWindow(), layout.Point(k), record.x, record.y);
    if (d < best) {
      best = d;
      nearest = k;
      nearestVertex = vertex;
    }
  };
  const std::array<int, 3> corners = CornersOf(mesh, record.face);
  for (int c = 0; c < 3; ++c)
    consider(layout.Corner(record.face, c), corners[c]);
  for (int v : VerticesAround(mesh, corners, true))
    for (int f : FacesAround(mesh, v))
      consider(layout.CornerAt(f, v, nullptr), v);
  if (nearest < 0)
    return;
  record.vertex = nearest;
  record.vertexFound = true;

  // A vertex on a seam has several UV points; the face reported is one
  // whose corner is the winning point, so that the caller edits that one.
  const twVec2f target = layout.uv[nearest];
  double closest = twKernelTaskCode::kNoDistance;
  for (int f : FacesAround(mesh, nearestVertex)) {
    twVec2f q;
    if (layout.CornerAt(f, nearestVertex, &q) < 0)
      continue;
    const double du = double(q.x) - target.x, dv = double(q.y) - target.y;
    const double d = du * du + dv * dv;
    if (d < closest) {
      closest = d;
      record.face = f;
      if (d == 0.0)
        break;
    }
  }
}

// --- Values at the surface point ------------------------------------------------------------------

uint8_t BlendByte(const uint8_t* c0, const uint8_t* c1, const uint8_t* c2, int byte, const twTaskDataTriangleInfo& r)
{
  const double value = r.u * c0[byte] + r.v * c1[byte] + r.w * c2[byte];
  return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

void BlendColour(const uint8_t* colours, const std::array<int, 3>& v, const twTaskDataTriangleInfo& r, uint8_t out[3])
{
  const uint8_t* c0 = colours + 4 * static_cast<size_t>(v[0]);
  const uint8_t* c1 = colours + 4 * static_cast<size_t>(v[1]);
  const uint8_t* c2 = colours + 4 * static_cast<size_t>(v[2]);
  for (int byte = 0; byte < 3; ++byte)
    out[byte] = BlendByte(c0, c1, c2, byte, r);
}

void AddValuesAtPoint(twTriMesh& mesh, twTaskDataTriangleInfo& record)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!vertices)
    return;
  const std::array<int, 3> v = CornersOf(mesh, record.face);
  const int count = vertices->GetNumElements();
  for (int corner : v)
    if (corner < 0 || corner >= count)
      return;
  if (record.wantUV && vertices->HasAttribute(kUVLayer0)) {
    if (const twVec2f* uv = vertices->GetAttributeArrayVec2f(kUVLayer0)) {
      record.uvU = record.u * uv[v[0]].x + record.v * uv[v[1]].x + record.w * uv[v[2]].x;
      record.uvV = record.u * uv[v[0]].y + record.v * uv[v[1]].y + record.w * uv[v[2]].y;
      record.uvValid = true;
    }
  }
  if (record.wantColor && vertices->HasAttribute(kColours)) {
    if (const auto* colours = static_cast<const uint8_t*>(vertices->GetAttributeData(kColours))) {
      uint8_t c[3];
      BlendColour(colours, v, record, c);
      record.colorRed = c[0], record.colorGreen = c[1], record.colorBlue = c[2];
      record.colorValid = true;
    }
    if (const auto* backup = static_cast<const uint8_t*>(vertices->GetAttributeBackupData(kColours))) {
      uint8_t c[3];
      BlendColour(backup, v, record, c);
      record.backupRed = c[0], record.backupGreen = c[1], record.backupBlue = c[2];
      record.backupColorValid = true;
    }
  }
}

}  // namespace

twTaskData* twTaskTriangleInfo::CreateTaskData()
{
  auto* record = new twTaskDataTriangleInfo;
  CopyTaskData(&g_triangleInfoDefaults, record);
  return record;
}

twTaskData* twTaskTriangleInfo::GetDefaultTaskData() { return &g_triangleInfoDefaults; }

void twTaskTriangleInfo::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataTriangleInfo*>(source);
  auto* to = dynamic_cast<twTaskDataTriangleInfo*>(destination);
  if (!from || !to || from == to)
    return;
  // The record's own assignment copies the header without the reference
  // count and the operation code, then every field.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskTriangleInfo::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataTriangleInfo*>(data);
  if (!record)
    return false;
  try {
    return Run(*record);
  } catch (...) {
    // A pick that cannot finish (no memory for the ring growth) picked
    // nothing; the caller carries on as after a miss.
    record->hit = record->faceHit = false;
    return false;
  }
}

bool twTaskTriangleInfo::Run(twTaskDataTriangleInfo& record)
{
  record.hit = record.faceHit = false;
  record.uvValid = record.colorValid = record.backupColorValid = record.vertexFound = false;
  twApp* app = GetApp();
  if (!app)
    return false;
  const int mode = app->GetLongFlag(kDisplayModeFlag);
  twMeshFacePick pick;
  if (!pick.Pick(app, static_cast<uint32_t>(record.targetKind), record.x, record.y))
    return false;
  record.meshIndex = static_cast<uint16_t>(pick.meshIndex);
  record.face = pick.face;
  twTriMesh& mesh = *pick.mesh;

  if (mode == 0) {
    // The face is found on the stored positions, the point and normal are
    // reported where the mesh is seen.
    pick.IntoMeshCoordinates();
    if (!FindSurfacePoint(pick, record))
      return false;
    if (record.faceHit)
      AddValuesAtPoint(mesh, record);
    if (record.hit && record.wantVertex)
      NearestVertex(mesh, pick, PositionAttribute(record), record);
    return record.hit;
  }
  if (mode == 5 || mode == 6) {
    UVLayout layout;
    if (!layout.Load(mesh, mode == 6) || !FindLayoutPoint(layout, pick, record))
      return false;
    if (record.faceHit)
      AddValuesAtPoint(mesh, record);
    if (record.hit && record.wantVertex)
      NearestUVPoint(layout, pick, record);
    return record.hit;
  }
  return false;
}

int twTaskTriangleInfo::PositionAttribute(const twTaskDataTriangleInfo& record) const
{
  return record.positionAttribute;
}

bool twTaskTriangleInfo::FindSurfacePoint(const twMeshFacePick& pick, twTaskDataTriangleInfo& record)
{
  twTriMesh& mesh = *pick.mesh;
  twTriangle3f corners;
  if (!mesh.GetFaceTriangle(record.face, corners, record.positionAttribute))
    return false;
  twTriangle3d triangle;
  triangle = corners;
  double t = 0.0;
  if (triangle.IntersectRay(pick.ray, t)) {
    const twVec3d hit = pick.ray.PointAt(t);
    record.point = pick.placement.Placed(hit);
    record.normal = pick.placement.PlacedNormal(twVec3d(mesh.GetFaceNormal(record.face)));
    const twVec3d w = triangle.GetBarycentric(hit, true);
    record.u = w.x, record.v = w.y, record.w = w.z;
    record.faceHit = record.hit = true;
    return true;
  }
  if (twMeshFacePick::HasAdjacency(mesh)) {
    ConstrainedPointEx reached;
    if (!WalkTowardsRay(record.face, record.positionAttribute, triangle, pick, reached))
      return true;
    const ConstrainedPoint& p = reached.point;
    twTriSet* faces = mesh.GetTriSet();
    if (p.kind != 3 || p.element < 0 || p.element >= faces->GetNumElements() || !faces->IsElementUsed(p.element))
      return true;
    record.face = p.element;
    record.u = p.face.u;
    record.v = p.face.v;
    record.w = 1.0 - record.u - record.v;
    record.point = pick.placement.Placed(twVec3d(reached.position[0], reached.position[1], reached.position[2]));
    record.normal = pick.placement.PlacedNormal(twVec3d(mesh.GetFaceNormal(record.face)));
    record.faceHit = record.hit = true;
    return true;
  }
  // Without adjacency there is no way across the surface; a caller that
  // asked for the nearest vertex still gets it from the picked face.
  record.hit = record.wantVertex;
  return true;
}

bool twTaskTriangleInfo::WalkTowardsRay(int face, int positionAttribute, const twTriangle3d& triangle,
                                        const twMeshFacePick& pick, ConstrainedPointEx& reached)
{
  // The pick picture may be a frame old: the face under the pixel is a
  // good start, and the plane that holds both the ray and the face's
  // centroid leads from it to the face the ray meets now.
  const twVec3d centroid = triangle.GetCentroid();
  const twVec3d weights = triangle.GetBarycentric(centroid, false);
  ConstrainedPointEx start;
  start.point.kind = 3;
  start.point.meshId = pick.meshIndex;
  start.point.element = face;
  start.point.face = {static_cast<float>(weights.x), static_cast<float>(weights.y)};
  start.position[0] = static_cast<float>(centroid.x);
  start.position[1] = static_cast<float>(centroid.y);
  start.position[2] = static_cast<float>(centroid.z);

  FixedPlaneSeedRayTracer walker;
  walker.app = app_;
  walker.positionAttribute = positionAttribute;
  walker.start = &start;
  walker.startKind = start.point.kind;
  walker.endKind = 3;
  walker.ray = pick.ray;
  walker.plane = twPlane3d(centroid, pick.ray.origin, pick.ray.origin + pick.ray.direction * 10.0);
  if (!walker.Walk() || !walker.current || walker.current->empty())
    return false;
  reached = walker.current->back();
  return true;
}
