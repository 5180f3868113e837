/*
 * Fetches the target mesh and the walked vertex arrays for a pass, then gives the tying functors
 * their shared steps: gather the attached ring neighbours as seeds, evaluate a surface point,
 * store it as a tentacle. Begin has to run first, because the accessors index tentacles_ and
 * positions_ without testing them. ProcessAll returns true to skip the vertices when something
 * needed is null.
 */
#include "theRelaxhMeshOnTargetBaseFunc.h"

#include "twApp.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theRelaxhMeshOnTargetBaseFunc::Begin()
{
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  targetMesh_ = target_ >= 0 && manager ? manager->GetMesh(target_) : nullptr;
  const bool ready = vertexSet && vertexSet->HasAttribute(kTentacles) && vertexSet->HasAttribute(kPositions);
  tentacles_ = ready ? static_cast<ConstrainedPointEx*>(vertexSet->GetAttributeData(kTentacles)) : nullptr;
  positions_ = ready ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
  // Both arrays stand or fall together, so ProcessAll has to test tentacles_ alone.
  if (!positions_)
    tentacles_ = nullptr;
  anchors_ = nullptr;
}

bool theRelaxhMeshOnTargetBaseFunc::ProcessAll(int /*value*/)
{
  // Without a database no surface point can be evaluated, and without the
  // walked mesh no ring can be read: nothing could be tied either way.
  return !targetMesh_ || !tentacles_ || !database_ || !mesh;
}

bool theRelaxhMeshOnTargetBaseFunc::FetchAnchors()
{
  anchors_ = nullptr;
  if (!vertexSet)
    return false;
  if (!vertexSet->HasAttribute(kAnchors)) {
    if (!vertexSet->CreateAttribute(kAnchors))
      return false;
    // Bytes of 0xFF make each 32-bit entry -1, which is kNoAnchor, so a new array anchors nothing.
    vertexSet->FillAttribute(kAnchors, 0xFF);
  }
  anchors_ = vertexSet->GetAttributeArrayLong(kAnchors);
  return anchors_ != nullptr;
}

bool theRelaxhMeshOnTargetBaseFunc::Evaluate(const ConstrainedPoint& s, twVec3f& out) const
{
  if (s.kind == kUnattached || !database_)
    return false;
  float at[3];
  if (!database_->GetPickPosition(&s, at, 0, true))
    return false;
  out = {at[0], at[1], at[2]};
  return true;
}

void theRelaxhMeshOnTargetBaseFunc::Store(int v, const ConstrainedPoint& s, const twVec3f& at)
{
  ConstrainedPointEx& t = tentacles_[v];
  t.point = s;
  t.position[0] = at.x;
  t.position[1] = at.y;
  t.position[2] = at.z;
}

const std::vector<int>& theRelaxhMeshOnTargetBaseFunc::Ring(int v)
{
  const std::vector<int>& ring = mesh->GetVertexNeighbours(v);
  ring_.assign(ring.begin(), ring.end());
  return ring_;
}

// Neither seeds_ nor sum is cleared here, so a caller can put the vertex's own tentacle in first.
// The result may be 0 and must be tested before the sum is divided by it.
int theRelaxhMeshOnTargetBaseFunc::GatherAttached(int v, twVec3f& sum)
{
  int counted = 0;
  for (const int k : Ring(v)) {
    if (!Attached(k))
      continue;
    sum += Position(k);
    seeds_.push_back(tentacles_[k]);
    ++counted;
  }
  return counted;
}

void theRelaxhMeshOnTargetBaseFunc::MapAttached(int v, const twVec3f& p)
{
  neighbours_.Clear();
  for (const int k : Ring(v))
    if (Attached(k))
      neighbours_.Put((EndOf(tentacles_[k]) - p).LengthSquared(), tentacles_[k]);
}

void theRelaxhMeshOnTargetBaseFunc::MoveVertex(int v, const twVec3f& to)
{
  vertexSet->SetPointV(v, &to);
}

float theRelaxhMeshOnTargetBaseFunc::WalkedMeshDiagonal() const
{
  if (!mesh)
    return 0.0f;
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  return box.IsEmpty() ? 0.0f : (box.max - box.min).Length();
}
