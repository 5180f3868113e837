#include "twWeightTrail.h"

#include "twPointSet.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace twWeightTrailDetail {

constexpr int kWeightField = 31;
// Past this many sets the trails of meshes long gone are dropped with the
// rest; a dropped trail costs one whole clear.
constexpr size_t kMostSets = 64;

struct Trail {
  // The set's change serial when the trail was last brought up to date.
  uint64_t serial = 0;
  std::vector<int> vertices;
};

std::mutex& Lock()
{
  static std::mutex lock;
  return lock;
}

// Keyed by the set's address; the serial tells a set from a later one at
// the same address, as no two objects are handed the same serial.
std::map<const twPointSet*, Trail>& Trails()
{
  static std::map<const twPointSet*, Trail> trails;
  return trails;
}

}  // namespace twWeightTrailDetail


void twWeightTrail::Clear(twPointSet& vertices)
{
  if (!vertices.HasAttribute(twWeightTrailDetail::kWeightField))
    return;
  const std::lock_guard<std::mutex> guard(twWeightTrailDetail::Lock());
  auto& trails = twWeightTrailDetail::Trails();
  const auto found = trails.find(&vertices);
  float* weights = vertices.GetAttributeArrayFloat(twWeightTrailDetail::kWeightField);
  const int count = vertices.GetNumElements();
  if (found != trails.end() && weights && found->second.serial == vertices.GetChangeSerial()) {
    for (const int v : found->second.vertices)
      if (v >= 0 && v < count)
        weights[v] = 0.0f;
  } else {
    // All-zero bytes are 0.0f.
    vertices.FillAttribute(twWeightTrailDetail::kWeightField, 0);
  }
  // The drawing caches key on the change mark.
  vertices.MarkChanged();
  if (trails.size() >= twWeightTrailDetail::kMostSets && found == trails.end())
    trails.clear();
  twWeightTrailDetail::Trail& trail = trails[&vertices];
  trail.vertices.clear();
  trail.serial = vertices.GetChangeSerial();
}

void twWeightTrail::Forget(const twPointSet& vertices)
{
  const std::lock_guard<std::mutex> guard(twWeightTrailDetail::Lock());
  twWeightTrailDetail::Trails().erase(&vertices);
}

twWeightTrail::Writer::Writer(twPointSet& vertices) : vertices_(vertices), count_(vertices.GetNumElements())
{
  const std::lock_guard<std::mutex> guard(twWeightTrailDetail::Lock());
  auto& trails = twWeightTrailDetail::Trails();
  const auto found = trails.find(&vertices_);
  holds_ = found != trails.end() && found->second.serial == vertices_.GetChangeSerial();
}

twWeightTrail::Writer::~Writer()
{
  if (!holds_)
    return;
  const std::lock_guard<std::mutex> guard(twWeightTrailDetail::Lock());
  auto& trails = twWeightTrailDetail::Trails();
  const auto found = trails.find(&vertices_);
  if (found == trails.end())
    return;
  twWeightTrailDetail::Trail& trail = found->second;
  // A set that gained or lost elements meanwhile has had its weights moved
  // under the indices listed; and a trail as long as a good share of the
  // field saves nothing over zeroing all of it.
  const int count = vertices_.GetNumElements();
  if (count != count_ || (trail.vertices.size() + written_.size()) * 4 > static_cast<size_t>(count > 0 ? count : 0)) {
    trails.erase(found);
    return;
  }
  trail.vertices.insert(trail.vertices.end(), written_.begin(), written_.end());
  trail.serial = vertices_.GetChangeSerial();
}
