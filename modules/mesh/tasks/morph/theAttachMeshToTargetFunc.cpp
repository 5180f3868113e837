/*
 * Ties vertices to a target surface in two stages. Apply tries a chain of searches for each
 * unattached vertex and stores the first result, queuing the vertex when that result cannot be
 * evaluated. End then works through the queue, aiming at the average position of the attached
 * neighbours. The queue outlives End and stays readable until the next Begin.
 */
#include "theAttachMeshToTargetFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"

theAttachMeshToTargetFunc::theAttachMeshToTargetFunc(int target, bool trustNormal)
    : theRelaxhMeshOnTargetBaseFunc(target), trustNormal_(trustNormal)
{
}

void theAttachMeshToTargetFunc::Begin()
{
  theRelaxhMeshOnTargetBaseFunc::Begin();
  targetVertices_ = targetMesh_ ? targetMesh_->GetPointSetSlot(0) : nullptr;
  tolerance_ = WalkedMeshDiagonal();
  pending_.clear();
}

bool theAttachMeshToTargetFunc::Apply(int i)
{
  if (Attached(i))
    return true;
  const twVec3f p = Position(i);
  ConstrainedPoint s;
  s.kind = kUnattached;
  bool found = false;
  bool mapped = false;

  if (trustNormal_ && vertexSet->HasNormals(0)) {
    const twVec3f n = vertexSet->GetNormal(i, 0);
    MapAttached(i, p);
    mapped = true;
    if (!neighbours_.Empty()) {
      neighbours_.CopySeeds(seeds_);
      targetMesh_->FindSurfacePointOnLine(seeds_, &s, &p, &n, false, false);
    } else {
      s = targetMesh_->GetClosestSurfacePointByNormal(&p, &n, tolerance_, false);
    }
    // The return value is not used: s started as unattached, so its kind alone tells whether the
    // line met the target.
    found = s.kind != kUnattached;
  }
  if (!found) {
    // The map would be filled with the same neighbours again.
    if (!mapped) {
      MapAttached(i, p);
      neighbours_.CopySeeds(seeds_);
    } else if (neighbours_.Empty()) {
      // seeds_ still holds the neighbours of an earlier vertex here, and the walk below must not
      // start from them.
      seeds_.clear();
    }
    if (!seeds_.empty()) {
      ConstrainedPoint walked;
      walked.kind = kUnattached;
      if (targetMesh_->FindSurfacePoint(seeds_, &walked, &p, false, false)) {
        s = walked;
        found = true;
      }
    }
  }
  if (!found)
    s = targetMesh_->GetClosestSurfacePoint(&p, tolerance_, false);

  twVec3f at;
  if (Evaluate(s, at))
    Store(i, s, at);
  else
    pending_.push_back(i);
  return true;
}

void theAttachMeshToTargetFunc::End()
{
  if (pending_.empty() || !targetMesh_ || !tentacles_ || !database_ || !mesh)
    return;
  // The queue is never shortened, so a vertex tied in one sweep is placed again in the next, from
  // neighbours that may have been tied since.
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    for (const int v : pending_) {
      seeds_.clear();
      twVec3f sum(0.0f, 0.0f, 0.0f);
      const int counted = GatherAttached(v, sum);
      if (counted == 0)
        continue;  // nothing around it to be tied from in this sweep
      const twVec3f p = Position(v);
      // This result survives only if both the walk towards c and the nearest-vertex lookup fail.
      ConstrainedPoint s = targetMesh_->GetClosestSurfacePoint(&p, tolerance_, false);
      const twVec3f c = sum * (1.0f / static_cast<float>(counted));
      ConstrainedPoint walked;
      walked.kind = kUnattached;
      if (targetMesh_->FindSurfacePoint(seeds_, &walked, &c, true, false)) {
        s = walked;
      } else if (targetVertices_) {
        const int nearest = targetVertices_->FindClosestPoint(&c.x, 1e20f, false, 255, 0);
        if (nearest >= 0) {
          s = ConstrainedPoint{};
          s.kind = 1;
          s.meshId = target_;
          s.element = nearest;
        }
      }
      // A point that cannot be evaluated would tie the vertex to nowhere:
      // it keeps its tentacle instead.
      twVec3f at;
      if (Evaluate(s, at))
        Store(v, s, at);
    }
  }
}
