/*
 * Gathers the faces around rim vertices that repeat the position of an earlier vertex on the same
 * rim, and deletes them in one batch at End. Apply finds candidates by a hash of the position and
 * confirms them with Near.
 */
#include "twDeleteRepeatedVertexFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr float kSamePosition = 0.0001f;

// Compares axis by axis, so an offset of 0.00009 on all three axes still passes, though the
// distance is about 0.00016.
bool Near(const twVec3f& a, const twVec3f& b)
{
  return std::fabs(a.x - b.x) < kSamePosition && std::fabs(a.y - b.y) < kSamePosition &&
         std::fabs(a.z - b.z) < kSamePosition;
}

}  // namespace

void twDeleteRepeatedVertexFunc::Begin() { faces_.clear(); }

void twDeleteRepeatedVertexFunc::Apply(int hole)
{
  const twHole* record = faceSet && mesh && vertexSet ? faceSet->GetHole(hole) : nullptr;
  if (!record)
    return;
  std::multimap<uint32_t, int> seen;
  for (const int v : record->vertices) {
    if (!vertexSet->IsElementUsed(v))
      continue;
    const twVec3f p = *vertexSet->GetPoint(v);
    const uint32_t key = static_cast<uint32_t>(p.Hash());
    const auto [first, last] = seen.equal_range(key);
    // The first vertex under a key is only remembered, so of a matching pair the later one loses
    // its faces.
    if (first == last) {
      seen.emplace(key, v);
      continue;
    }
    // Different positions can share a hash, so the coordinates decide.
    for (auto it = first; it != last; ++it) {
      if (!Near(*vertexSet->GetPoint(it->second), p))
        continue;
      // Copied: the next query of the mesh reuses the buffer.
      const std::vector<int> around = mesh->GetVertexFaces(v);
      for (const int f : around)
        if (f >= 0)
          faces_.insert(f);
    }
  }
}

void twDeleteRepeatedVertexFunc::End()
{
  if (mesh && !faces_.empty())
    mesh->DeleteFaces(faces_, nullptr, nullptr, false);
  faces_.clear();
}
