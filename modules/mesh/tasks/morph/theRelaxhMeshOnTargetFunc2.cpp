/*
 * Slides unanchored tentacles over the target and carries their vertices along. Apply records each
 * vertex it moves in moved_, and End refreshes normals for just those, once the whole walk is
 * done.
 */
#include "theRelaxhMeshOnTargetFunc2.h"

#include "twMovedVertexNormals.h"
#include "twTriMesh.h"

theRelaxhMeshOnTargetFunc2::theRelaxhMeshOnTargetFunc2(int target, int /*unused*/, float weight)
    : theRelaxhMeshOnTargetBaseFunc(target), weight_(weight)
{
}

void theRelaxhMeshOnTargetFunc2::Begin()
{
  theRelaxhMeshOnTargetBaseFunc::Begin();
  if (tentacles_)
    FetchAnchors();
  moved_.clear();
}

bool theRelaxhMeshOnTargetFunc2::ProcessAll(int value)
{
  // Apply must know which vertices are anchored, so the pass is skipped when the anchor array
  // could not be had.
  return theRelaxhMeshOnTargetBaseFunc::ProcessAll(value) || !anchors_;
}

bool theRelaxhMeshOnTargetFunc2::Apply(int i)
{
  if (Anchored(i) || !Attached(i))
    return true;
  const std::vector<int>& ring = Ring(i);
  if (ring.empty())
    return true;
  seeds_.clear();
  seeds_.push_back(tentacles_[i]);
  twVec3f sum(0.0f, 0.0f, 0.0f);
  // The mean takes in the whole ring, but only attached neighbours have a surface point to seed
  // the search.
  for (const int k : ring) {
    sum += Position(k);
    if (Attached(k))
      seeds_.push_back(tentacles_[k]);
  }
  const twVec3f m = sum * (1.0f / static_cast<float>(ring.size()));
  const twVec3f e = EndOf(tentacles_[i]);
  const twVec3f goal = e + (m - e) * weight_;
  ConstrainedPoint s;
  s.kind = kUnattached;
  twVec3f at;
  if (targetMesh_->FindSurfacePoint(seeds_, &s, &goal, true, false) && Evaluate(s, at)) {
    Store(i, s, at);
    MoveVertex(i, at);
    moved_.push_back(i);
  }
  return true;
}

void theRelaxhMeshOnTargetFunc2::End()
{
  // Normals that still face the old places would mislead the next search
  // along them.
  if (mesh && !moved_.empty())
    twMovedVertexNormals::Refresh(*mesh, moved_);
  moved_.clear();
}
