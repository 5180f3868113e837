/*
 * Records a (point set, index) pair for each lock it sets, and clears flags from that record
 * alone.
 */
#include "twVertexLocks.h"

#include "twPointSet.h"

void twVertexLocks::Lock(twPointSet* vertices, int vertex)
{
  // Locks don't nest: a second call for a held vertex returns here, so one Unlock releases it.
  if (!vertices || vertex < 0 || vertex >= vertices->GetNumElements() || !vertices->IsElementUsed(vertex) ||
      vertices->IsElementLocked(vertex))
    return;
  vertices->SetElementLocked(vertex, true);
  held_.emplace(vertices, vertex);
}

void twVertexLocks::Unlock(twPointSet* vertices, int vertex)
{
  if (held_.erase({vertices, vertex}) != 0)
    vertices->SetElementLocked(vertex, false);
}

void twVertexLocks::UnlockAll()
{
  for (const auto& [vertices, vertex] : held_)
    vertices->SetElementLocked(vertex, false);
  // Without this, the destructor would clear the same flags again, even ones set by others since.
  held_.clear();
}
