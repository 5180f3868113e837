/*
 * Apply hands a goal point and nearby tentacles to the target's surface search and stores the hit
 * at once, so later vertices seed from it. Failures collect in pending_, which End works through
 * with next_ taking what each sweep leaves over.
 */
#include "theRelaxhMeshOnTargetFunc.h"

#include "twTriMesh.h"

theRelaxhMeshOnTargetFunc::theRelaxhMeshOnTargetFunc(int target, float weight, int sweeps)
    : theRelaxhMeshOnTargetBaseFunc(target), weight_(weight), sweeps_(sweeps)
{
}

void theRelaxhMeshOnTargetFunc::Begin()
{
  theRelaxhMeshOnTargetBaseFunc::Begin();
  pending_.clear();
}

bool theRelaxhMeshOnTargetFunc::Apply(int i)
{
  seeds_.clear();
  const bool attached = Attached(i);
  // An unattached vertex is queued once, whatever happens below.
  if (attached)
    seeds_.push_back(tentacles_[i]);
  else
    pending_.push_back(i);

  twVec3f sum(0.0f, 0.0f, 0.0f);
  const int counted = GatherAttached(i, sum);
  if (counted == 0) {
    if (attached)
      pending_.push_back(i);
    return true;
  }
  const twVec3f m = sum * (1.0f / static_cast<float>(counted));
  twVec3f goal = m;
  if (attached) {
    const twVec3f e = EndOf(tentacles_[i]);
    // Weight 1 puts the goal on the mean and 0 leaves it at the old end; with e.x = 2, m.x = 6 and
    // weight 0.5 it is 4.
    goal = e + (m - e) * weight_;
  }
  ConstrainedPoint s;
  s.kind = kUnattached;
  twVec3f at;
  // An unattached vertex tied here is still in pending_, so End ties it once more from its
  // neighbours.
  if (targetMesh_->FindSurfacePoint(seeds_, &s, &goal, true, false) && Evaluate(s, at))
    Store(i, s, at);
  else if (attached)
    pending_.push_back(i);
  return true;
}

void theRelaxhMeshOnTargetFunc::End()
{
  // End runs even when ProcessAll skipped the vertices, so the same pointers are tested again.
  if (!targetMesh_ || !tentacles_ || !database_ || !mesh) {
    pending_.clear();
    return;
  }
  for (int sweep = 0; sweep < sweeps_ && !pending_.empty(); ++sweep) {
    next_.clear();
    for (const int v : pending_) {
      seeds_.clear();
      twVec3f sum(0.0f, 0.0f, 0.0f);
      const int counted = GatherAttached(v, sum);
      if (counted == 0)
        continue;  // dropped: nothing around it to be tied from
      const twVec3f goal = sum * (1.0f / static_cast<float>(counted));
      ConstrainedPoint s;
      s.kind = kUnattached;
      twVec3f at;
      if (targetMesh_->FindSurfacePoint(seeds_, &s, &goal, true, false) && Evaluate(s, at))
        Store(v, s, at);
      else
        next_.push_back(v);
    }
    pending_.swap(next_);
  }
}
