/*
 * Each Apply takes one of two paths by the vertex's own UV: inside the window, Smooth moves it
 * toward a mean gathered ring by ring; outside, Complete places it from the faces around it. Begin
 * must run first, since it binds the rings and sizes the per-vertex marks that both paths index.
 * Values are written in place, so a vertex visited later in the pass sees the results of earlier
 * ones.
 */
#include "theWeightLaplacianLayerSpreadSmoothUVFunc.h"

#include "twApp.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <algorithm>

namespace {

using twMeshTask::kLayers;
// The ring count of the smoothers over several rings.
constexpr int kExtraRingsFlag = 0x2008A;

}  // namespace

theWeightLaplacianLayerSpreadSmoothUVFunc::theWeightLaplacianLayerSpreadSmoothUVFunc(int firstUVAttribute,
                                                                                     int layer,
                                                                                     int weightAttribute, float step)
    : firstUVAttribute(firstUVAttribute), layer(layer), weightAttribute(weightAttribute), step(step)
{
}

void theWeightLaplacianLayerSpreadSmoothUVFunc::Begin()
{
  const int count = vertexSet ? vertexSet->GetNumElements() : 0;
  rings_.Bind(mesh, faceSet, count);
  extraRings_ = app ? std::max(app->GetLongFlag(kExtraRingsFlag), 0) : 0;
  weights_ = vertexSet && weightAttribute >= 0 ? vertexSet->GetAttributeArrayFloat(weightAttribute) : nullptr;
  // A layer number outside the set would name an attribute of another kind.
  uv_ = vertexSet && layer >= 0 && layer < kLayers
            ? static_cast<twVec2f*>(vertexSet->GetAttributeData(firstUVAttribute + layer))
            : nullptr;
  // Both arrays are cleared for each pass; with the marks at 0, stamp_ can restart at 0 because
  // Smooth increments it before use.
  assigned_.assign(static_cast<size_t>(count), 0);
  visited_.assign(static_cast<size_t>(count), 0);
  stamp_ = 0;
}

bool theWeightLaplacianLayerSpreadSmoothUVFunc::ProcessAll(int)
{
  // True when the layer is absent; Apply indexes uv_ without a check, so it must not run then.
  return !uv_;
}

bool theWeightLaplacianLayerSpreadSmoothUVFunc::Inside(const twVec2f& uv) const
{
  return uv.x >= windowMin.x && uv.x <= windowMax.x && uv.y >= windowMin.y && uv.y <= windowMax.y;
}

bool theWeightLaplacianLayerSpreadSmoothUVFunc::Apply(int vertex)
{
  if (assigned_[vertex])
    return true;
  const std::span<const int> ring = rings_.List(vertex);
  // A vertex without faces (or with a broken fan) keeps its value; the rest
  // of the pass still runs.
  if (ring.empty())
    return true;
  return Inside(uv_[vertex]) ? Smooth(vertex, ring) : Complete(vertex, ring);
}

bool theWeightLaplacianLayerSpreadSmoothUVFunc::Smooth(int vertex, std::span<const int> ring)
{
  // When the 32-bit counter wraps to 0, old marks could equal a new stamp, so they are cleared and
  // counting resumes at 1, 0 being the unvisited mark.
  if (++stamp_ == 0) {
    std::fill(visited_.begin(), visited_.end(), 0);
    stamp_ = 1;
  }
  visited_[vertex] = stamp_;
  twVec2f sum;
  int count = 0;
  frontier_.clear();
  for (const int q : ring) {
    visited_[q] = stamp_;
    // Marked but not queued: a vertex outside the window adds nothing to the mean, and the walk
    // does not continue through it.
    if (!Inside(uv_[q]))
      continue;
    sum += uv_[q];
    ++count;
    frontier_.push_back(q);
  }
  for (int k = 0; k < extraRings_ && !frontier_.empty(); ++k) {
    next_.clear();
    for (const int f : frontier_)
      for (const int r : rings_.List(f)) {
        if (visited_[r] == stamp_)
          continue;
        visited_[r] = stamp_;
        if (!Inside(uv_[r]))
          continue;
        sum += uv_[r];
        ++count;
        next_.push_back(r);
      }
    frontier_.swap(next_);
  }
  if (count == 0)
    return true;
  // With step 0.5 and weight 0.5, s is 0.25: a u of 0.2 with a mean of 0.6 becomes 0.3.
  const float s = weights_ ? step * weights_[vertex] : step;
  const twVec2f mean{sum.x / count, sum.y / count};
  twVec2f& uv = uv_[vertex];
  uv += (mean - uv) * s;
  return true;
}

bool theWeightLaplacianLayerSpreadSmoothUVFunc::Complete(int vertex, std::span<const int> ring)
{
  // A neighbour completed earlier in this pass is no anchor, though its value may still serve as a
  // parallelogram corner below.
  const bool anchored =
      std::any_of(ring.begin(), ring.end(), [&](int q) { return !assigned_[q] && Inside(uv_[q]); });
  if (!anchored)
    return true;
  twVec2f sum;
  int count = 0;
  for (const int f : rings_.Fan(vertex)) {
    if (f < 0)
      continue;
    const int* pair = faceSet->GetAdjacentVertices(f, vertex);
    if (!pair)
      continue;
    const int a = pair[0], b = pair[1];
    if (!Inside(uv_[a]) || !Inside(uv_[b]))
      continue;
    // With a at (0.2, 0.1), b at (0.1, 0.2) and c at (0.2, 0.2), this face proposes (0.1, 0.1);
    // the proposals are averaged.
    const int c = faceSet->GetOppositeVertex(f, vertex);
    if (c < 0 || !Inside(uv_[c]))
      continue;
    // The corner across edge ab completes the parallelogram a, c, b, v.
    sum += uv_[a] + uv_[b] - uv_[c];
    ++count;
  }
  // Set even when no face gave a usable parallelogram: the vertex then keeps its value and is not
  // tried again until the next Begin.
  assigned_[vertex] = 1;
  if (count != 0)
    uv_[vertex] = {sum.x / count, sum.y / count};
  return true;
}
