// Relaxation of single vertices towards their neighbourhood.
//
// A vertex v at p moves to q = p + w (a - p), a being the mean of its ring
// (all neighbours, the selected ones, the quad-aware ring, the quad grid's
// weighted cross, or on a boundary the midpoint of its two boundary
// neighbours).  The application's step limit k drops moves of length
// (tolerance k)^2 or more.  A vertex of a constrained mesh keeps a surface
// point on its constraining mesh: after the move it is projected back,
// searching from the surface points of its neighbours (and its own, when
// the move was short), so that it never leaves that surface; a projection
// that finds nothing puts it back on its old surface point.
//
// Cost: one ring walk per vertex and, for constrained meshes, one search
// on the constraining mesh; nothing scales with the mesh.

#include "twMeshVertexOps.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <cmath>

using twVertexAttr::kConstrainedPoints;

namespace {

// The application's long flag with the step limit factor.
constexpr int kStepLimitFlag = 0x2F000;

bool IsLiveFaceOf(twTriSet* faces, int face)
{
  return faces && face >= 0 && face < faces->GetNumElements() && faces->IsElementUsed(face);
}

bool IsHiddenFace(twTriSet* faces, int face) { return IsLiveFaceOf(faces, face) && faces->IsElementHidden(face); }

bool IsLiveVertex(twPointSet* vertices, int v)
{
  return vertices && v >= 0 && v < vertices->GetNumElements() && vertices->IsElementUsed(v);
}

// Whether the surface point lies on elements of the constraining mesh that
// are hidden: its vertex, both faces of its edge, or its face.
bool IsOnHiddenElements(twTriMesh& mesh, const ConstrainedPoint& c)
{
  twTriSet* faces = mesh.GetTriSet();
  switch (c.kind) {
    case ConstrainedPoint::kVertex: {
      twPointSet* vertices = mesh.GetPointSetSlot(0);
      return IsLiveVertex(vertices, c.element) && vertices->IsElementHidden(c.element);
    }
    case ConstrainedPoint::kEdge: {
      // A stale edge would make the edge search ask that mesh for a repair.
      twPointSet* vertices = mesh.GetPointSetSlot(0);
      if (!IsLiveVertex(vertices, c.element) || !IsLiveVertex(vertices, c.edge.vertex))
        return false;
      int pair[2];
      return mesh.FindEdgeFaces(c.element, c.edge.vertex, pair) && IsHiddenFace(faces, pair[0]) &&
             IsHiddenFace(faces, pair[1]);
    }
    case ConstrainedPoint::kFace: return IsHiddenFace(faces, c.element);
    default: return false;
  }
}

float ToleranceOf(twTriMesh& mesh)
{
  auto* field = dynamic_cast<twAlignmentField*>(&mesh);
  return field ? field->GetTolerance() : 0.0f;
}

}  // namespace

twMeshVertexOps::Step twMeshVertexOps::MakeStep(float weight, bool updateNormals)
{
  Step step;
  twApp* app = mesh_.GetApp();
  step.database = app ? app->GetDataBaseMgr() : nullptr;
  step.surfaces = step.database ? step.database->GetSurfaceMgr() : nullptr;
  step.vertices = mesh_.VertexSet();
  step.weight = weight;
  step.limit = app ? app->GetLongFlag(kStepLimitFlag) : 0;
  step.constrained = step.vertices && step.vertices->HasAttribute(kConstrainedPoints);
  step.updateNormals = updateNormals;
  return step;
}

bool twMeshVertexOps::HasFaces(const Step& step, int vertex)
{
  // A vertex without faces answers -1 here without asking for a repair;
  // the neighbour walks would take it for a broken fan.
  return IsLiveVertex(step.vertices, vertex) && mesh_.GetVertexFanState(vertex) != -1;
}

// --- The operations -------------------------------------------------------------------------------

void twMeshVertexOps::ApplyVertexOperation(int, const std::set<int>& vertices, float weight, unsigned mode)
{
  if (mode > 8)
    return;
  const Step step = MakeStep(weight, false);
  if (!step.vertices)
    return;
  for (int v : vertices) {
    if (!HasFaces(step, v))
      continue;
    // Locks keep positions; the normal modes and the quad grid ignore them.
    const bool locked = step.vertices->IsElementLocked(v);
    switch (mode) {
      case 0:
        if (!locked)
          MoveToAverage(step, v, Average::kRing);
        break;
      case 1:
        if (!locked)
          MoveToAverage(step, v, Average::kSelectedRing);
        break;
      case 2:
      case 3:
      case 6:
      case 7:
        if (!locked)
          MoveToAverage(step, v, Average::kQuadRing);
        break;
      case 4: SetRingNormal(step, v, false); break;
      case 5: SetRingNormal(step, v, true); break;
      case 8: MoveToAverage(step, v, Average::kQuadGrid); break;
      default: break;
    }
  }
  if (mode <= 3 || mode == 8)
    mesh_.UpdateNormalsAtVertices(vertices);
}

void twMeshVertexOps::ApplyVertexOperationAt(int, int vertex, float weight, unsigned mode, bool updateNormals)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!IsLiveVertex(vertices, vertex) || vertices->IsElementLocked(vertex))
    return;
  const int state = mesh_.GetVertexFanState(vertex);
  if (state == -1)
    return;
  if (state != 0) {
    MoveToAverage(MakeStep(weight, updateNormals), vertex, Average::kBoundary);
    return;
  }
  switch (mode) {
    case 0: MoveToAverage(MakeStep(weight, updateNormals), vertex, Average::kRing); break;
    case 1: MoveToAverage(MakeStep(weight, updateNormals), vertex, Average::kSelectedRing); break;
    case 2:
    case 3: MoveToAverage(MakeStep(weight, updateNormals), vertex, Average::kQuadRing); break;
    case 4: SetRingNormal(MakeStep(weight, updateNormals), vertex, false); break;
    case 5: SetRingNormal(MakeStep(weight, updateNormals), vertex, true); break;
    case 6:
    case 7: MoveToAverage(MakeStep(weight, false), vertex, Average::kQuadRing); break;
    case 8: MoveToAverage(MakeStep(weight, updateNormals), vertex, Average::kQuadGrid); break;
    default: break;
  }
}

bool twMeshVertexOps::GatherRing(int vertex, bool quadRing)
{
  if (quadRing) {
    const std::set<int>& ring = mesh_.GetVertexNeighbours2(vertex);
    neighbours_.assign(ring.begin(), ring.end());
  } else {
    neighbours_ = mesh_.GetVertexNeighbours(vertex);
  }
  return !neighbours_.empty();
}

// --- Normals --------------------------------------------------------------------------------------

void twMeshVertexOps::SetRingNormal(const Step& step, int vertex, bool quadRing)
{
  twPointSet& vertices = *step.vertices;
  if (!vertices.HasNormals(0) || !GatherRing(vertex, quadRing))
    return;
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (int n : neighbours_)
    sum += vertices.GetNormal(n, 0);
  sum.Normalize();
  vertices.SetNormal(vertex, &sum);
}

// --- Averages -------------------------------------------------------------------------------------

bool twMeshVertexOps::AverageOf(const Step& step, int vertex, Average kind, twVec3f& out)
{
  twPointSet& vertices = *step.vertices;
  const auto at = [&](int v) { return *vertices.GetPoint(v); };

  if (kind == Average::kQuadGrid) {
    twTriSetImpl* faces = mesh_.FaceSet();
    if (faces && faces->HasAttribute(twTriSetImpl::kQuadLinks) && mesh_.GetQuadEdges(quadEdges_, vertex).size() == 4) {
      int ends[4];
      for (int k = 0; k < 4; ++k)
        ends[k] = quadEdges_[k].first == vertex ? quadEdges_[k].second : quadEdges_[k].first;
      const twVec3f p0 = at(ends[0]), p1 = at(ends[1]), p2 = at(ends[2]), p3 = at(ends[3]);
      // Each pair of opposite ends is weighted by the other pair's span, so
      // the vertex settles where the grid lines through it cross.
      const float f = (p0 - p2).Length();
      const float g = (p3 - p1).Length();
      // Four coinciding ends leave no span to weigh by: their mean is the
      // crossing.
      out = f + g > 0.0f ? (g * (p0 + p2) + f * (p1 + p3)) / (2.0f * (f + g)) : (p0 + p1 + p2 + p3) * 0.25f;
      return true;
    }
    kind = Average::kQuadRing;
  }

  twVec3f sum(0.0f, 0.0f, 0.0f);
  int count = 0;
  for (int n : neighbours_) {
    if (n == vertex)
      continue;
    if (kind == Average::kSelectedRing && !vertices.IsElementSelected(n))
      continue;
    if (kind == Average::kBoundary && mesh_.GetVertexFanState(n) == 0)
      continue;
    sum += at(n);
    ++count;
  }
  switch (kind) {
    case Average::kSelectedRing:
      if (count < 2)
        return false;
      break;
    case Average::kBoundary:
      if (count != 2)
        return false;
      break;
    default:
      if (count < 1)
        return false;
      break;
  }
  out = sum / static_cast<float>(count);
  return true;
}

void twMeshVertexOps::MoveToAverage(const Step& step, int vertex, Average kind)
{
  twPointSet& vertices = *step.vertices;
  if (!GatherRing(vertex, kind == Average::kQuadRing || kind == Average::kQuadGrid))
    return;
  const twVec3f p = *vertices.GetPoint(vertex);

  // The constraining mesh, whether the vertex sits on hidden parts of it,
  // and the surface points of the neighbours to search from.
  ConstrainedPoint own;
  twTriMesh* constraining = nullptr;
  bool onHidden = false;
  candidates_.clear();
  if (step.constrained) {
    own = *vertices.GetAttr32Value(vertex);
    constraining = step.surfaces ? step.surfaces->GetMesh(own.meshId) : nullptr;
    if (constraining) {
      if (step.limit != 0)
        onHidden = IsOnHiddenElements(*constraining, own);
      twTriSet* faces = constraining->GetTriSet();
      for (int n : neighbours_) {
        if (n == vertex)
          continue;
        const ConstrainedPoint& c = *vertices.GetAttr32Value(n);
        if (c.kind == ConstrainedPoint::kEdge || (c.kind == ConstrainedPoint::kFace && IsLiveFaceOf(faces, c.element) && !faces->IsElementHidden(c.element))) {
          ConstrainedPointEx candidate;
          candidate.point = c;
          const twVec3f at = *vertices.GetPoint(n);
          candidate.position[0] = at.x;
          candidate.position[1] = at.y;
          candidate.position[2] = at.z;
          candidates_.push_back(candidate);
        }
      }
    }
  }

  twVec3f average;
  if (!AverageOf(step, vertex, kind, average))
    return;
  // A vertex on hidden parts has nothing to stay close to: it goes all the way.
  const twVec3f q = onHidden ? average : p + step.weight * (average - p);
  const float move = (q - p).Length();
  bool taken = true;
  if (step.limit != 0) {
    const float bound = mesh_.GetTolerance() * static_cast<float>(step.limit);
    taken = move < bound * bound;
  }
  if (taken)
    vertices.SetPointV(vertex, &q);
  if (step.updateNormals)
    mesh_.UpdateNormalsAtVertices(std::vector<int>{vertex});
  if (step.constrained)
    Project(step, vertex, own, constraining, p, taken ? q : p, move);
}

// --- Constraint -----------------------------------------------------------------------------------

bool twMeshVertexOps::Evaluate(const Step& step, const ConstrainedPoint& p, twVec3f& out)
{
  float xyz[3];
  if (p.kind == ConstrainedPoint::kNone || !step.database || !step.database->GetPickPosition(&p, xyz, 0, true))
    return false;
  out = twVec3f(xyz[0], xyz[1], xyz[2]);
  return true;
}

void twMeshVertexOps::Project(const Step& step, int vertex, const ConstrainedPoint& old, twTriMesh* constraining,
                              const twVec3f& oldPosition, const twVec3f& start, float move)
{
  twPointSet& vertices = *step.vertices;
  // Whatever cannot be projected goes back onto the surface point it had;
  // a point that does not evaluate any more leaves the vertex where it was.
  const auto reset = [&] {
    twVec3f back = oldPosition;
    Evaluate(step, old, back);
    vertices.SetPointV(vertex, &back);
  };
  if (!constraining) {
    reset();
    return;
  }
  // A short move may stay on the vertex's own surface point.
  if (move < 2.0f * mesh_.GetTolerance()) {
    ConstrainedPointEx own;
    own.point = old;
    own.position[0] = oldPosition.x;
    own.position[1] = oldPosition.y;
    own.position[2] = oldPosition.z;
    candidates_.push_back(own);
  }
  ConstrainedPoint found;
  twVec3f there;
  bool projected = false;
  if (!candidates_.empty())
    projected = constraining->FindSurfacePoint(candidates_, &found, &start, false, true);
  else {
    found = constraining->GetClosestSurfacePoint(&start, 20.0f * ToleranceOf(*constraining), true);
    projected = found.kind != ConstrainedPoint::kNone;
  }
  // A point found but not evaluated would leave the vertex off its surface
  // with a constraint naming somewhere else: it counts as not found.
  if (!projected || !Evaluate(step, found, there)) {
    reset();
    return;
  }
  vertices.SetAttr32Value(vertex, &found);
  vertices.SetPointV(vertex, &there);
}
