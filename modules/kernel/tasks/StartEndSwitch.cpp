/*
 * Decides whether a plane walk has met its end, first on the start element itself and then on each
 * face a front enters. CheckStartEnd handles the pairs of start and end kinds that can touch
 * directly and records the faces of an end edge, which StopTest later compares with the active
 * front's face. Results are 1 for met, 0 for carry on and 2 for failure. On a meeting in the walk,
 * the active front's crossings go into result before the end point, which keeps the polyline in
 * order.
 */
#include "StartEndSwitch.h"

#include "twPlaneWalkMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3d.h"
#include "twTriangle3f.h"

namespace {

// The range and in-use checks come first, so hole ids and deleted faces are never asked for their
// corners.
bool HasCorner(twTriSet* faces, int face, int vertex)
{
  return face >= 0 && face < faces->GetNumElements() && faces->IsElementUsed(face) &&
         faces->GetCornerIndex(face, vertex) >= 0;
}

}  // namespace

bool StartEndSwitch::ProjectEndInto(int f, ConstrainedPointEx& out, bool& readable)
{
  twTriangle3f corners;
  readable = mesh->GetFaceTriangle(f, corners, positionAttribute);
  if (!readable)
    return false;
  twTriangle3d triangle;
  triangle = corners;
  twVec3d projection;
  twVec3d weights;
  if (!triangle.ProjectPoint(endPosition, projection, weights))
    return false;
  out = twPlaneWalkMesh::FacePoint(meshIndex, f, weights.x, weights.y, projection);
  return true;
}

int StartEndSwitch::CheckStartEnd(int startKindOfCell, int endKindOfCell)
{
  // Cleared on each run, so faces of an earlier end edge cannot end this walk.
  endEdgeFaces[0] = endEdgeFaces[1] = -1;
  if (endKindOfCell == 2 && !mesh->FindEdgeFaces(endEdge[0], endEdge[1], endEdgeFaces))
    endEdgeFaces[0] = endEdgeFaces[1] = -1;
  auto appendEnd = [this] {
    if (result && end)
      result->push_back(*end);
  };
  // Start and end kind form one key: a face start (3) with an edge end (2) gives 3 * 4 + 2 = 14.
  switch (startKindOfCell * 4 + endKindOfCell) {
  case 1 * 4 + 1: {
    int shared[2];
    if (!mesh->FindEdgeFaces(startVertex, endVertex, shared))
      return 0;
    appendEnd();
    return 1;
  }
  case 1 * 4 + 3:
    return HasCorner(faces, endFace, startVertex) ? 1 : 0;
  case 2 * 4 + 3: {
    int edgeFaces[2] = {-1, -1};
    if (!mesh->FindEdgeFaces(startEdge[0], startEdge[1], edgeFaces) ||
        (edgeFaces[0] != endFace && edgeFaces[1] != endFace) || endFace < 0)
      return 0;
    appendEnd();
    return 1;
  }
  case 3 * 4 + 0: {
    ConstrainedPointEx p;
    bool readable = false;
    if (!ProjectEndInto(startFace, p, readable))
      return 0;
    if (result)
      result->push_back(p);
    return 1;
  }
  case 3 * 4 + 1:
    return HasCorner(faces, startFace, endVertex) ? 1 : 0;
  case 3 * 4 + 2:
    // Without the negative test, a start face of -1 would match an unset edge entry.
    if (startFace < 0 || (endEdgeFaces[0] != startFace && endEdgeFaces[1] != startFace))
      return 0;
    appendEnd();
    return 1;
  case 3 * 4 + 3:
    if (startFace != endFace)
      return 0;
    appendEnd();
    return 1;
  default:
    return 2;
  }
}

int StartEndSwitch::StopTest(int endKindOfTest)
{
  if (endKindOfTest == 0) {
    if (face < 0) {
      (front == 0 ? finishedA : finishedB) = true;
      // One front leaving the mesh is no failure, as the other may still find the projection; the
      // run fails once both are out.
      return finishedA && finishedB ? 2 : 0;
    }
    ConstrainedPointEx p;
    bool readable = false;
    if (!ProjectEndInto(face, p, readable))
      return readable ? 0 : 2;
    AppendActiveFront();
    if (result)
      result->push_back(p);
    if (end)
      *end = p;
    return 1;
  }
  if (finishedA && finishedB)
    return 2;
  bool met = false;
  switch (endKindOfTest) {
  case 1:
    met = face >= 0 && HasCorner(faces, face, endVertex);
    break;
  case 2:
    // A front that left the mesh over the end edge itself carries the hole
    // entry beyond it; -1 names no edge.
    met = face != -1 && (face == endEdgeFaces[0] || face == endEdgeFaces[1]);
    break;
  case 3:
    met = face >= 0 && face == endFace;
    break;
  }
  if (!met)
    return 0;
  AppendActiveFront();
  if (result && end)
    result->push_back(*end);
  return 1;
}
