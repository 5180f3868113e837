// The engine of the first walker family.  The plane comes with each run
// and positions are double; the fronts advance by nearness to the end
// position, and since no face is remembered a front that would circle for
// ever is stopped by the crossing cap instead.  Prepare resets the fronts,
// so nothing of an earlier run (perhaps on another mesh) is walked on.
#include "twDoubleSwitchConstrainedPoint.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSegment3.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"

#include <algorithm>

namespace {

constexpr double kNoPosition = 1e20;

twVec3d PositionOf(const ConstrainedPointEx& p) { return {p.position[0], p.position[1], p.position[2]}; }

bool ValidTriple(const int* v, int vertexCount)
{
  if (!v)
    return false;
  for (int k = 0; k < 3; ++k)
    if (v[k] < 0 || v[k] >= vertexCount)
      return false;
  return true;
}

}  // namespace

bool twDoubleSwitchConstrainedPoint::Walk(const twPlane3d& cuttingPlane)
{
  plane = cuttingPlane;
  int r = CheckKinds();
  if (r == 1)
    return true;
  if (r == 2)
    return false;
  switch (startKind) {
  case 1:
    r = StartAtVertex();
    break;
  case 2:
    r = StartAtEdge();
    break;
  case 3:
    r = StartAtFace();
    break;
  default:
    // A free start only walks as a vertex start, with a free end.
    r = endKind == 0 ? StartAtVertex() : StartAtFree();
    break;
  }
  if (r != 0)
    return r == 1;
  for (;;) {
    if (pointsA.size() > kMaxCrossings || pointsB.size() > kMaxCrossings)
      return false;
    const int s = StopTest(endKind);
    if (s == 2)
      return false;
    if (s == 1)
      return true;
    ChooseFront(endKind);
    if (face < 0) {
      (front == 0 ? finishedA : finishedB) = true;
      if (finishedA && finishedB)
        return false;
      continue;
    }
    if (!CrossFace())
      return false;
    Advance();
  }
}

bool twDoubleSwitchConstrainedPoint::CheckOnly() { return CheckKinds() == 1; }

int twDoubleSwitchConstrainedPoint::CheckKinds()
{
  prepared_ = false;
  if (startKind < 0 || startKind > 3 || endKind < 0 || endKind > 3)
    return 2;
  DecodeStart();
  DecodeEnd();
  prepared_ = Prepare();
  if (!prepared_)
    return 2;
  if (startKind == 0)
    return endKind == 0 ? CheckStartEnd(1, 0) : 2;
  return CheckStartEnd(startKind, endKind);
}

void twDoubleSwitchConstrainedPoint::DecodeStart()
{
  startFace = startVertex = -1;
  startEdge[0] = startEdge[1] = -1;
  startPosition = {kNoPosition, kNoPosition, kNoPosition};
  if (!start)
    return;
  startPosition = PositionOf(*start);
  switch (startKind) {
  case 0:
    if (endKind == 0)
      startVertex = start->point.element;
    break;
  case 1:
    startVertex = start->point.element;
    break;
  case 2:
    startEdge[0] = start->point.element;
    startEdge[1] = start->point.edge.vertex;
    break;
  case 3:
    startFace = start->point.element;
    break;
  }
}

void twDoubleSwitchConstrainedPoint::DecodeEnd()
{
  endFace = endVertex = -1;
  endEdge[0] = endEdge[1] = -1;
  endPosition = {kNoPosition, kNoPosition, kNoPosition};
  if (!end)
    return;
  endPosition = PositionOf(*end);
  switch (endKind) {
  case 1:
    endVertex = end->point.element;
    break;
  case 2:
    endEdge[0] = end->point.element;
    endEdge[1] = end->point.edge.vertex;
    break;
  case 3:
    endFace = end->point.element;
    break;
  }
}

bool twDoubleSwitchConstrainedPoint::Prepare()
{
  meshIndex = start ? start->point.meshId : -1;
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  mesh = meshes ? meshes->GetMesh(meshIndex) : nullptr;
  faces = mesh ? mesh->GetTriSet() : nullptr;
  vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  pointsA.clear();
  pointsB.clear();
  finishedA = finishedB = false;
  faceA = faceB = face = -1;
  exitEdge = -1;
  entryA[0] = entryA[1] = entryB[0] = entryB[1] = entry[0] = entry[1] = -1;
  positionA = positionB = position = startPosition;
  front = 0;
  current = &pointsA;
  return mesh && faces && vertices;
}

int twDoubleSwitchConstrainedPoint::CheckStartEnd(int, int) { return 2; }

int twDoubleSwitchConstrainedPoint::StartAtFree() { return 2; }

int twDoubleSwitchConstrainedPoint::StartAtVertex()
{
  const twVec3f* positions = Positions();
  if (!positions)
    return 2;
  const std::vector<int> around = mesh->GetVertexFaces(startVertex);
  int fed = 0;
  for (const int f : around) {
    if (f < 0)
      continue;
    const int* adjacent = faces->GetAdjacentVertices(f, startVertex);
    if (!adjacent) {
      // A fan naming a face without its vertex: the topology is broken.
      // The caller may hold element or hole ids, so the repair is left to
      // the mesh core once the caller is done.
      RequestMeshRepair();
      return 2;
    }
    if (fed == 2)
      continue;
    const int a = adjacent[0];
    const int b = adjacent[1];
    const int corner = faces->GetCornerIndex(f, a);
    if (corner < 0 || !ValidTriple(faces->GetFaceVertices(f), vertices->GetNumElements()))
      continue;
    double t = 0;
    if (!plane.IntersectSegment(twSegment3d(twVec3d(positions[a]), twVec3d(positions[b])), t))
      continue;
    if (const int s = Feed(fed, f, a, b, t, corner))
      return s;
    ++fed;
  }
  if (fed == 0)
    return 2;
  if (fed == 1)
    finishedB = true;
  return 0;
}

int twDoubleSwitchConstrainedPoint::StartAtEdge()
{
  int edgeFaces[2] = {-1, -1};
  if (!mesh->FindEdgeFaces(startEdge[0], startEdge[1], edgeFaces))
    edgeFaces[0] = edgeFaces[1] = -1;
  for (int k = 0; k < 2; ++k) {
    LoadFront(k);
    face = edgeFaces[k];
    position = startPosition;
    if (face < 0) {
      (k == 0 ? finishedA : finishedB) = true;
    } else {
      // Reversed against the face's own order (edge face 0 holds the
      // directed edge (first, second)).
      entry[0] = k == 0 ? startEdge[1] : startEdge[0];
      entry[1] = k == 0 ? startEdge[0] : startEdge[1];
    }
    SaveFront();
  }
  return 0;
}

int twDoubleSwitchConstrainedPoint::StartAtFace()
{
  const twVec3f* positions = Positions();
  const int* v = faces && startFace >= 0 && startFace < faces->GetNumElements() && faces->IsElementUsed(startFace)
                     ? faces->GetFaceVertices(startFace)
                     : nullptr;
  int fed = 0;
  if (positions && ValidTriple(v, vertices->GetNumElements())) {
    for (int k = 0; k < 3; ++k) {
      const int a = v[k];
      const int b = v[(k + 1) % 3];
      double t = 0;
      if (!plane.IntersectSegment(twSegment3d(twVec3d(positions[a]), twVec3d(positions[b])), t))
        continue;
      if (const int s = Feed(fed == 0 ? 0 : 1, startFace, a, b, t, k))
        return s;
      ++fed;
    }
  }
  if (fed < 2) {
    if (result)
      result->clear();
    return 2;
  }
  return 0;
}

int twDoubleSwitchConstrainedPoint::Feed(int which, int from, int a, int b, double t, int corner)
{
  front = which;
  current = which == 0 ? &pointsA : &pointsB;
  current->push_back(EdgeCrossing(a, b, t));
  face = faces->GetFaceNeighbours(from)[corner];
  entry[0] = a;
  entry[1] = b;
  const int s = StopTest(endKind);
  if (s != 0)
    return s;
  SaveFront();
  return 0;
}

void twDoubleSwitchConstrainedPoint::ChooseFront(int)
{
  if (finishedA) {
    LoadFront(1);
    return;
  }
  // Equal distances keep front A.
  if (!finishedB && (positionB - endPosition).LengthSquared() < (positionA - endPosition).LengthSquared())
    LoadFront(1);
  else
    LoadFront(0);
}

bool twDoubleSwitchConstrainedPoint::CrossFace()
{
  const twVec3f* positions = Positions();
  if (!positions || face < 0 || face >= faces->GetNumElements() || !faces->IsElementUsed(face))
    return false;
  const int* v = faces->GetFaceVertices(face);
  if (!ValidTriple(v, vertices->GetNumElements()))
    return false;
  for (int k = 0; k < 3; ++k) {
    const int a = v[k];
    const int b = v[(k + 1) % 3];
    if (a == entry[1])
      continue;
    double t = 0;
    if (!plane.IntersectSegment(twSegment3d(twVec3d(positions[a]), twVec3d(positions[b])), t))
      continue;
    exitEdge = k;
    current->push_back(EdgeCrossing(a, b, t));
    return true;
  }
  exitEdge = -1;
  return false;
}

void twDoubleSwitchConstrainedPoint::Advance()
{
  if (exitEdge < 0)
    return;
  const int* v = faces->GetFaceVertices(face);
  const int a = v[exitEdge];
  const int b = v[(exitEdge + 1) % 3];
  face = faces->GetFaceNeighbours(face)[exitEdge];
  entry[0] = a;
  entry[1] = b;
  SaveFront();
}

void twDoubleSwitchConstrainedPoint::LoadFront(int which)
{
  front = which;
  if (which == 0) {
    face = faceA;
    entry[0] = entryA[0];
    entry[1] = entryA[1];
    position = positionA;
    current = &pointsA;
  } else {
    face = faceB;
    entry[0] = entryB[0];
    entry[1] = entryB[1];
    position = positionB;
    current = &pointsB;
  }
}

void twDoubleSwitchConstrainedPoint::SaveFront()
{
  if (front == 0) {
    faceA = face;
    entryA[0] = entry[0];
    entryA[1] = entry[1];
    positionA = position;
  } else {
    faceB = face;
    entryB[0] = entry[0];
    entryB[1] = entry[1];
    positionB = position;
  }
}

void twDoubleSwitchConstrainedPoint::AppendActiveFront()
{
  if (result && current)
    result->insert(result->end(), current->begin(), current->end());
}

ConstrainedPointEx twDoubleSwitchConstrainedPoint::EdgeCrossing(int a, int b, double t)
{
  const twVec3f* positions = Positions();
  const twVec3d pa(positions[a]);
  const twVec3d pb(positions[b]);
  position = pa + (pb - pa) * t;
  ConstrainedPointEx p;
  p.point.kind = 2;
  p.point.meshId = meshIndex;
  p.point.element = std::min(a, b);
  p.point.edge.vertex = std::max(a, b);
  // The weight belongs to the lower vertex; t runs from a.
  p.point.edge.t = static_cast<float>(a < b ? 1.0 - t : t);
  p.position[0] = static_cast<float>(position.x);
  p.position[1] = static_cast<float>(position.y);
  p.position[2] = static_cast<float>(position.z);
  return p;
}

const twVec3f* twDoubleSwitchConstrainedPoint::Positions()
{
  return vertices ? vertices->GetAttributeArrayVec3f(positionAttribute) : nullptr;
}

void twDoubleSwitchConstrainedPoint::RequestMeshRepair()
{
  if (auto* impl = dynamic_cast<twTriMeshImpl*>(mesh))
    impl->RequestRepair();
}
