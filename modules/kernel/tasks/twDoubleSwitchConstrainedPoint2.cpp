// The engine of the second walker family.  A run is: decode the two points,
// resolve the mesh, let the class's start-end check finish at once or set
// up both fronts with a start walk, then advance one front at a time by one
// edge crossing and ask the class's stop test after each.  Nothing here is
// kept between runs but what the caller sets: Prepare resets the fronts,
// so a run that sets up no front cannot continue from an earlier run's
// faces (perhaps on another mesh).
#include "twDoubleSwitchConstrainedPoint2.h"

#include "twPlane3f.h"
#include "twPlaneWalkMesh.h"
#include "twPointSet.h"
#include "twSegment2.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3d.h"
#include "twTriangle3f.h"

#include <algorithm>

bool twDoubleSwitchConstrainedPoint2::Walk() { return Drive(false); }

bool twDoubleSwitchConstrainedPoint2::WalkTowardEnd() { return Drive(true); }

bool twDoubleSwitchConstrainedPoint2::Drive(bool towardEnd)
{
  Configure();
  LoadFront(1);
  const int r = CheckKinds();
  if (r == 1)
    return true;
  if (r == 2)
    return false;
  for (;;) {
    if (face >= 0) {
      if (towardEnd) {
        if (CrossTowardEnd() < 0)
          return false;
      } else if (!CrossFace()) {
        return false;
      }
    } else if (front == 0 ? !finishedA : !finishedB) {
      // A front outside the mesh can never move again; a stop test that
      // did not say so would otherwise keep choosing it for ever.
      MarkActiveFinished();
    }
    const int s = StopCheck(false);
    if (s == 1)
      return true;
    if (s == 2)
      return false;
    SaveFront();
    AfterStep(endKind);
  }
}

void twDoubleSwitchConstrainedPoint2::ChooseFront()
{
  if (!finishedA) {
    LoadFront(finishedB || valueA < valueB ? 0 : 1);
  } else {
    LoadFront(1);
    value = valueB;
  }
}

int twDoubleSwitchConstrainedPoint2::StartAtVertex()
{
  const std::vector<int> around = mesh->GetVertexFaces(startVertex);
  if (around.empty())
    return 2;
  const twVec3f* positions = Positions();
  if (!positions)
    return 2;
  bool fedA = false;
  bool fedB = false;
  for (const int f : around) {
    if (IsOutside(f))
      continue;
    face = f;
    if (const int s = StopCheck(true))
      return s;
    const int* adjacent = faces->GetAdjacentVertices(f, startVertex);
    if (!adjacent) {
      // The fan named a face without the vertex: the topology is broken.
      // The caller may hold element or hole ids, so it is not rebuilt
      // here but left to the mesh core once the caller is done.
      RequestMeshRepair();
      return 2;
    }
    const int a = adjacent[0];
    const int b = adjacent[1];
    const int corner = faces->GetCornerIndex(f, a);
    double t = 0;
    if (corner < 0 || !FaceCorners(f) || !twPlaneWalkMesh::PlaneCutsEdge(plane, positions, a, b, t))
      continue;
    const int which = fedA ? 1 : 0;
    front = which;
    current = which == 0 ? &pointsA : &pointsB;
    face = faces->GetFaceNeighbours(f)[corner];
    entry[0] = a;
    entry[1] = b;
    current->push_back(EdgeCrossing(a, b, static_cast<float>(t)));
    visited.insert(f);
    if (const int s = StopCheck(true))
      return s;
    SaveFront();
    (which == 0 ? fedA : fedB) = true;
  }
  if (!fedA)
    return 2;
  if (!fedB)
    finishedB = true;
  if (finishedA && finishedB)
    return 1;
  ChooseFront();
  return 0;
}

int twDoubleSwitchConstrainedPoint2::StartAtEdge()
{
  int edgeFaces[2] = {-1, -1};
  if (!mesh->FindEdgeFaces(startEdge[0], startEdge[1], edgeFaces))
    edgeFaces[0] = edgeFaces[1] = -1;
  position = startPosition;
  // The face holding the directed edge (lower, higher) feeds front B.
  for (int k = 0; k < 2; ++k) {
    const int which = k == 0 ? 1 : 0;
    LoadFront(which);
    face = edgeFaces[k];
    if (IsOutside(face)) {
      (which == 0 ? finishedA : finishedB) = true;
      SaveFront();
      continue;
    }
    if (const int s = StopCheck(true))
      return s;
    // Reversed against the face's own order, so that the crossing step
    // leaves through one of the other two edges.
    entry[0] = k == 0 ? startEdge[1] : startEdge[0];
    entry[1] = k == 0 ? startEdge[0] : startEdge[1];
    position = startPosition;
    SaveFront();
  }
  ChooseFront();
  return 0;
}

int twDoubleSwitchConstrainedPoint2::StartAtFace()
{
  const twVec3f* positions = Positions();
  if (!positions || IsOutside(startFace))
    return 2;
  visited.insert(startFace);
  LoadFront(0);
  PreparePlane();
  const int* v = FaceCorners(startFace);
  if (!v)
    return 2;
  int hits = 0;
  for (int k = 0; k < 3; ++k) {
    const int a = v[k];
    const int b = v[(k + 1) % 3];
    double t = 0;
    if (!twPlaneWalkMesh::PlaneCutsEdge(plane, positions, a, b, t))
      continue;
    current->push_back(EdgeCrossing(a, b, static_cast<float>(t)));
    face = faces->GetFaceNeighbours(startFace)[k];
    entry[0] = a;
    entry[1] = b;
    if (const int s = StopCheck(true))
      return s;
    SaveFront();
    if (hits++ == 0)
      LoadFront(1);
  }
  if (hits < 2)
    return 2;
  ChooseFront();
  return 0;
}

void twDoubleSwitchConstrainedPoint2::PreparePlane() {}

void twDoubleSwitchConstrainedPoint2::Configure()
{
  prepared_ = false;
  if (startKind < 0 || startKind > 3 || endKind < 0 || endKind > 3) {
    // Nothing is decoded, but the callers read the lists after any run:
    // an earlier run's crossings (perhaps on another mesh) must not pass
    // for this one's.
    pointsA.clear();
    pointsB.clear();
    visited.clear();
    endFaces.clear();
    faceA = faceB = face = -1;
    current = &pointsB;
    return;
  }
  DecodeStart();
  DecodeEnd();
  prepared_ = Prepare();
}

void twDoubleSwitchConstrainedPoint2::DecodeStart()
{
  // A free start walks as a vertex start when the end is free too.
  twPlaneWalkMesh::Decode(start, startKind, endKind == 0, startPosition, startFace, startEdge, startVertex);
}

void twDoubleSwitchConstrainedPoint2::DecodeEnd()
{
  twPlaneWalkMesh::Decode(end, endKind, false, endPosition, endFace, endEdge, endVertex);
}

bool twDoubleSwitchConstrainedPoint2::Prepare()
{
  meshIndex = start ? start->point.meshId : -1;
  const bool resolved = twPlaneWalkMesh::Resolve(app, meshIndex, mesh, faces, vertices);
  pointsA.clear();
  pointsB.clear();
  best = value = valueA = valueB = 1e20;
  finishedA = finishedB = false;
  visited.clear();
  endFaces.clear();
  faceA = faceB = face = -1;
  entryA[0] = entryA[1] = entryB[0] = entryB[1] = entry[0] = entry[1] = -1;
  position = startPosition;
  front = 1;
  current = &pointsB;
  return resolved;
}

int twDoubleSwitchConstrainedPoint2::CheckKinds()
{
  if (!prepared_)
    return 2;
  if (startKind == 0)
    return endKind == 0 ? CheckStartEnd(1, 0) : 2;
  return CheckStartEnd(startKind, endKind);
}

int twDoubleSwitchConstrainedPoint2::CheckStartEnd(int, int) { return 2; }

int twDoubleSwitchConstrainedPoint2::StopTest(int, bool) { return 2; }

void twDoubleSwitchConstrainedPoint2::AfterStep(int) { ChooseFront(); }

int twDoubleSwitchConstrainedPoint2::StopCheck(bool starting)
{
  const int s = StopTest(endKind, starting);
  if (s != 0)
    return s;
  if (visited.count(face))
    return 2;
  if (finishedA && finishedB)
    return 2;
  return 0;
}

void twDoubleSwitchConstrainedPoint2::LoadFront(int which)
{
  front = which;
  if (which == 0) {
    face = faceA;
    value = valueA;
    entry[0] = entryA[0];
    entry[1] = entryA[1];
    current = &pointsA;
  } else {
    face = faceB;
    value = valueB;
    entry[0] = entryB[0];
    entry[1] = entryB[1];
    current = &pointsB;
  }
}

void twDoubleSwitchConstrainedPoint2::SaveFront()
{
  if (front == 0) {
    faceA = face;
    valueA = value;
    entryA[0] = entry[0];
    entryA[1] = entry[1];
  } else {
    faceB = face;
    valueB = value;
    entryB[0] = entry[0];
    entryB[1] = entry[1];
  }
}

bool twDoubleSwitchConstrainedPoint2::CrossFace()
{
  const twVec3f* positions = Positions();
  if (!positions || IsOutside(face))
    return false;
  visited.insert(face);
  const int* v = FaceCorners(face);
  if (!v)
    return false;
  for (int k = 0; k < 3; ++k) {
    const int a = v[k];
    const int b = v[(k + 1) % 3];
    double t = 0;
    if (a == entry[1] || !twPlaneWalkMesh::PlaneCutsEdge(plane, positions, a, b, t))
      continue;
    current->push_back(EdgeCrossing(a, b, static_cast<float>(t)));
    face = faces->GetFaceNeighbours(face)[k];
    entry[0] = a;
    entry[1] = b;
    return true;
  }
  return false;
}

int twDoubleSwitchConstrainedPoint2::CrossTowardEnd()
{
  const twVec3f* positions = Positions();
  if (!positions || IsOutside(face))
    return -1;
  visited.insert(face);
  twTriangle3f corners;
  if (!mesh->GetFaceTriangle(face, corners, positionAttribute))
    return -1;
  twTriangle3d triangle;
  triangle = corners;
  twVec3d projection;
  if (triangle.ProjectPoint(twVec3d(endPosition), projection))
    return 0;
  const twPlane3f facePlane(corners.p0, corners.p1, corners.p2);
  const twSegment2f path(facePlane.GetPlaneCoords(position), facePlane.GetPlaneCoords(twVec3f(projection)));
  const int* v = FaceCorners(face);
  if (!v)
    return -1;
  for (int k = 0; k < 3; ++k) {
    const int a = v[k];
    const int b = v[(k + 1) % 3];
    if (a == entry[1])
      continue;
    const twSegment2f side(facePlane.GetPlaneCoords(positions[a]), facePlane.GetPlaneCoords(positions[b]));
    float along = 0;
    if (path.Intersect(side, nullptr, &along, nullptr) != 1)
      continue;
    current->push_back(EdgeCrossing(a, b, along));
    face = faces->GetFaceNeighbours(face)[k];
    entry[0] = a;
    entry[1] = b;
    return 1;
  }
  return -1;
}

ConstrainedPointEx twDoubleSwitchConstrainedPoint2::EdgeCrossing(int a, int b, float t)
{
  const twVec3f* positions = Positions();
  position = positions[a] + (positions[b] - positions[a]) * t;
  return twPlaneWalkMesh::EdgePoint(meshIndex, a, b, t, position);
}

bool twDoubleSwitchConstrainedPoint2::MakeFacePoint(int f, const twVec3f& p, ConstrainedPointEx& out)
{
  twTriangle3f triangle;
  if (!mesh || f < 0 || !mesh->GetFaceTriangle(f, triangle, positionAttribute))
    return false;
  const twVec3f w = triangle.GetBarycentric(p, false);
  out = twPlaneWalkMesh::FacePoint(meshIndex, f, w.x, w.y, p);
  return true;
}

bool twDoubleSwitchConstrainedPoint2::ProjectEndInto(int f, ConstrainedPointEx& out, bool* readable)
{
  twTriangle3f triangle;
  const bool read = mesh && f >= 0 && mesh->GetFaceTriangle(f, triangle, positionAttribute);
  if (readable)
    *readable = read;
  if (!read)
    return false;
  twVec3f projection;
  twVec3f weights;
  if (!triangle.ProjectPoint(endPosition, projection, weights))
    return false;
  out = twPlaneWalkMesh::FacePoint(meshIndex, f, weights.x, weights.y, projection);
  return true;
}

void twDoubleSwitchConstrainedPoint2::MoveLastCrossing(PointList& list, const twVec3f& p)
{
  if (list.size() < 2)
    return;
  const ConstrainedPointEx& previous = list[list.size() - 2];
  int sides[2] = {-1, -1};
  if (previous.point.kind != 2 || !mesh->FindEdgeFaces(previous.point.element, previous.point.edge.vertex, sides))
    return;
  // The moved point lies on the segment between the two crossings, inside
  // the face between them up to rounding; when neither face claims it,
  // the face whose weights it violates least, by no more than rounding,
  // takes it.
  constexpr float kRounding = 1e-4f;
  int chosen = -1;
  float bestMinWeight = -kRounding;
  for (const int f : sides) {
    twTriangle3f triangle;
    if (f < 0 || !mesh->GetFaceTriangle(f, triangle, positionAttribute))
      continue;
    if (mesh->IsPointInFace(f, p, positionAttribute)) {
      chosen = f;
      break;
    }
    const twVec3f w = triangle.GetBarycentric(p, false);
    const float minWeight = std::min({w.x, w.y, w.z});
    if (minWeight > bestMinWeight) {
      bestMinWeight = minWeight;
      chosen = f;
    }
  }
  ConstrainedPointEx moved;
  if (chosen < 0 || !MakeFacePoint(chosen, p, moved))
    return;
  list.back() = moved;
  position = p;
}

bool twDoubleSwitchConstrainedPoint2::IsHidden(int f)
{
  return skipHiddenFaces && f >= 0 && faces && faces->IsElementHidden(f);
}

bool twDoubleSwitchConstrainedPoint2::IsOutside(int f)
{
  // Ids the face set does not hold (a neighbour entry of a broken topology
  // may name anything) are outside too.
  if (f < 0 || !faces || f >= faces->GetNumElements() || !faces->IsElementUsed(f))
    return true;
  return IsHidden(f);
}

const int* twDoubleSwitchConstrainedPoint2::FaceCorners(int f)
{
  return twPlaneWalkMesh::FaceCorners(faces, vertices, f);
}

const twVec3f* twDoubleSwitchConstrainedPoint2::Positions()
{
  return twPlaneWalkMesh::Positions(vertices, positionAttribute);
}

void twDoubleSwitchConstrainedPoint2::MarkActiveFinished() { (front == 0 ? finishedA : finishedB) = true; }

std::vector<int> twDoubleSwitchConstrainedPoint2::FacesAround(int kind, int vertexOf, const int32_t edgeOf[2],
                                                              int faceOf)
{
  switch (kind) {
  case 1:
    return mesh->GetVertexFaces(vertexOf);
  case 2: {
    int sides[2] = {-1, -1};
    if (!mesh->FindEdgeFaces(edgeOf[0], edgeOf[1], sides))
      return {};
    return {sides[0], sides[1]};
  }
  case 3:
    return {faceOf};
  default:
    return {};
  }
}

int twDoubleSwitchConstrainedPoint2::PushEndIfIn(int f)
{
  ConstrainedPointEx p;
  bool readable = false;
  if (ProjectEndInto(f, p, &readable)) {
    current->push_back(p);
    return 1;
  }
  return readable ? 0 : 2;
}

void twDoubleSwitchConstrainedPoint2::PushEnd()
{
  if (end)
    current->push_back(*end);
}

int twDoubleSwitchConstrainedPoint2::StartWalk(int startKindOfCell)
{
  switch (startKindOfCell) {
  case 1:
    return StartAtVertex();
  case 2:
    return StartAtEdge();
  case 3:
    return StartAtFace();
  default:
    return 2;
  }
}

int twDoubleSwitchConstrainedPoint2::ValueRising()
{
  if (value > best)
    return 2;
  best = value;
  return 0;
}

void twDoubleSwitchConstrainedPoint2::RequestMeshRepair() { twPlaneWalkMesh::RequestRepair(mesh); }
