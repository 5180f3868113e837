// The engine of the first walker family.  The plane comes with each run
// and positions are double; the fronts advance by nearness to the end
// position, and since no face is remembered a front that would circle for
// ever is stopped by the crossing cap instead.  Prepare resets the fronts,
// so nothing of an earlier run (perhaps on another mesh) is walked on.
#include "twDoubleSwitchConstrainedPoint.h"

#include "twPlaneWalkMesh.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace {

// An edge parameter this close to 0 or 1 puts the crossing on a vertex.
constexpr double kEdgeEnd = 1e-6;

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
  // A free start walks as a vertex start when the end is free too.
  twPlaneWalkMesh::Decode(start, startKind, endKind == 0, startPosition, startFace, startEdge, startVertex);
}

void twDoubleSwitchConstrainedPoint::DecodeEnd()
{
  twPlaneWalkMesh::Decode(end, endKind, false, endPosition, endFace, endEdge, endVertex);
}

bool twDoubleSwitchConstrainedPoint::Prepare()
{
  meshIndex = start ? start->point.meshId : -1;
  const bool resolved = twPlaneWalkMesh::Resolve(app, meshIndex, mesh, faces, vertices);
  pointsA.clear();
  pointsB.clear();
  finishedA = finishedB = false;
  faceA = faceB = face = -1;
  exitEdge = -1;
  entryA[0] = entryA[1] = entryB[0] = entryB[1] = entry[0] = entry[1] = -1;
  positionA = positionB = position = startPosition;
  front = 0;
  current = &pointsA;
  return resolved;
}

int twDoubleSwitchConstrainedPoint::CheckStartEnd(int, int) { return 2; }

int twDoubleSwitchConstrainedPoint::StartAtFree() { return 2; }

int twDoubleSwitchConstrainedPoint::StartAtVertex()
{
  const twVec3f* positions = Positions();
  if (!positions)
    return 2;
  const std::vector<int> around = mesh->GetVertexFaces(startVertex);
  for (const int f : around)
    if (f >= 0 && !faces->GetAdjacentVertices(f, startVertex)) {
      // A fan naming a face without its vertex: the topology is broken.
      // The caller may hold element or hole ids, so the repair is left to
      // the mesh core once the caller is done.
      RequestMeshRepair();
      return 2;
    }
  // Hits inside the opposite edges feed the fronts first.  A hit at an end
  // of one is the plane running along an edge from the start vertex
  // through a neighbour: on a chain of points in a straight line it is the
  // edge just walked, and a front fed there would head back along it.
  // Such hits feed only what no inside hit fed.
  int fed = 0;
  for (const bool inside : {true, false})
    for (const int f : around) {
      if (f < 0 || fed == 2)
        continue;
      const int* adjacent = faces->GetAdjacentVertices(f, startVertex);
      const int a = adjacent[0];
      const int b = adjacent[1];
      const int corner = faces->GetCornerIndex(f, a);
      double t = 0;
      if (corner < 0 || !twPlaneWalkMesh::FaceCorners(faces, vertices, f) ||
          !twPlaneWalkMesh::PlaneCutsEdge(plane, positions, a, b, t))
        continue;
      if ((t > kEdgeEnd && t < 1.0 - kEdgeEnd) != inside)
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
  const int* v = twPlaneWalkMesh::FaceCorners(faces, vertices, startFace);
  int fed = 0;
  if (positions && v) {
    for (int k = 0; k < 3; ++k) {
      const int a = v[k];
      const int b = v[(k + 1) % 3];
      double t = 0;
      if (!twPlaneWalkMesh::PlaneCutsEdge(plane, positions, a, b, t))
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
  const int* v = twPlaneWalkMesh::FaceCorners(faces, vertices, face);
  if (!positions || !v)
    return false;
  for (int k = 0; k < 3; ++k) {
    const int a = v[k];
    const int b = v[(k + 1) % 3];
    double t = 0;
    if (a == entry[1] || !twPlaneWalkMesh::PlaneCutsEdge(plane, positions, a, b, t))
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
  return twPlaneWalkMesh::EdgePoint(meshIndex, a, b, t, position);
}

const twVec3f* twDoubleSwitchConstrainedPoint::Positions()
{
  return twPlaneWalkMesh::Positions(vertices, positionAttribute);
}

void twDoubleSwitchConstrainedPoint::RequestMeshRepair() { twPlaneWalkMesh::RequestRepair(mesh); }
