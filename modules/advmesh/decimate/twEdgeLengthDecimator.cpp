/*
 * Turns edges into heap records keyed by negated squared length and keeps map and heap in step as
 * vertices merge. CreateEdge only fills the map, while AddEdge also queues the record. Positions
 * and locks are read through vertexSet, so Init must have run for the mesh.
 */
#include "twEdgeLengthDecimator.h"

#include "twPointSet.h"

#include <algorithm>
#include <cstdio>

float twEdgeLengthDecimator::SquaredLength(int a, int b)
{
  const twVec3f p = *vertexSet->GetPoint(a);
  const twVec3f q = *vertexSet->GetPoint(b);
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return dx * dx + dy * dy + dz * dz;
}

bool twEdgeLengthDecimator::HasLockedEnd(int a, int b)
{
  return vertexSet->IsElementLocked(a) || vertexSet->IsElementLocked(b);
}

void twEdgeLengthDecimator::AddLength(std::vector<float>& lengths, int a, int b)
{
  if (!HasLockedEnd(a, b))
    lengths.push_back(SquaredLength(a, b));
}

twEdgeRecord* twEdgeLengthDecimator::CreateEdge(twEdgeEntry& entry, int a, int b)
{
  if (HasLockedEnd(a, b))
    return nullptr;
  const float d2 = SquaredLength(a, b);
  // The comparison is strict, so an edge exactly as long as the cut is left out.
  if (!(-d2 > threshold))
    return nullptr;
  auto* record = new twEdgeRecord{-d2, twEdgeRecord::kNotInHeap, std::min(a, b), std::max(a, b)};
  twEdgeRecord*& slot = entry[twEdgeKey(a, b)];
  // A record already stored for the pair is deleted here without touching the heap, so it must not
  // be queued. CollapseLoop adds an edge only after UpdateEdge found no record.
  delete slot;
  slot = record;
  return record;
}

void twEdgeLengthDecimator::AddEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b)
{
  if (twEdgeRecord* record = CreateEdge(entry, a, b))
    heap.Push(record);
}

void twEdgeLengthDecimator::RemoveEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b)
{
  const auto it = entry.find(twEdgeKey(a, b));
  if (it == entry.end())
    return;
  // The heap must let go of the record before it is deleted, or it would keep a dangling pointer.
  heap.Remove(it->second);
  delete it->second;
  entry.erase(it);
}

bool twEdgeLengthDecimator::UpdateEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b)
{
  const auto it = entry.find(twEdgeKey(a, b));
  if (it == entry.end())
    return false;
  twEdgeRecord* record = it->second;
  if (record->heapPosition == twEdgeRecord::kNotInHeap) {
    printf("Edge %d <-> %d no longer in heap\n", a, b);
    return true;
  }
  // The threshold is not checked again, so an edge that grew past the cut stays queued.
  record->key = -SquaredLength(a, b);
  heap.Update(record);
  return true;
}
