/*
 * Holds one UV layer's parameters and per-vertex entries while per-face coordinates are assembled.
 * ReadParameters and Reset prepare it for a mesh, then lookups, point creation and the seam shift
 * work from that state.
 */
#include "twUVLayerArray.h"

#include "twPointSet.h"

#include <algorithm>

namespace twUVLayerArrayDetail {
constexpr int kOutputUVs = 474;
const twVec3f kMissing(twUVLayerArray::kNoCoordinates, twUVLayerArray::kNoCoordinates,
                       twUVLayerArray::kNoCoordinates);
}  // namespace twUVLayerArrayDetail

void twUVLayerArray::ReadParameters(twPointSet* set, int attribute)
{
  mode = set->GetLayerValue(attribute);
  rect = set->GetLayerRange(attribute);
  const float* s = set->GetLayerScale(attribute);
  const float* o = set->GetLayerOffset(attribute);
  scale = twVec2f(s[0], s[1]);
  offset = twVec2f(o[0], o[1]);
  imageId = set->GetLayerTextureId(attribute);
}

void twUVLayerArray::Reset(int vertexCount)
{
  // The extra slot makes index vertexCount valid: 10 vertices give entries 0 to 10. A negative
  // count leaves a single entry.
  entries.assign(static_cast<size_t>(std::max(vertexCount, 0)) + 1, twUVLayerArrayDetail::kMissing);
  found = 0;
}

twVec2f twUVLayerArray::Scaled(float u, float v) const
{
  return twVec2f(u * scale.x + offset.x, v * scale.y + offset.y);
}

// Neither the vertex's entry nor the found count is updated here; the caller has to store the
// returned index.
int twUVLayerArray::AddPoint(twPointSet* setB, float u, float v) const
{
  const int index = setB->AddElement();
  setB->SetValueVec2f(twUVLayerArrayDetail::kOutputUVs, index, Scaled(u, v));
  return index;
}

const twVec3f& twUVLayerArray::Entry(int vertex) const
{
  if (vertex < 0 || static_cast<size_t>(vertex) >= entries.size())
    return twUVLayerArrayDetail::kMissing;
  return entries[static_cast<size_t>(vertex)];
}

void twUVLayerArray::ShiftAcrossSeam(twVec2f corner[3], const bool known[3], bool moved[3]) const
{
  moved[0] = moved[1] = moved[2] = false;
  if (mode != 1)
    return;
  // Per coordinate: the layer's extent and middle.
  for (int axis = 0; axis < 2; ++axis) {
    const float extent = rect[2 + axis] - rect[axis];
    const float middle = (rect[axis] + rect[2 + axis]) * 0.5f;
    if (!(extent < 1.0f))
      continue;
    float low = 1e20f;
    float high = -1e20f;
    for (int c = 0; c < 3; ++c)
      if (known[c]) {
        const float value = axis == 0 ? corner[c].x : corner[c].y;
        low = std::min(low, value);
        high = std::max(high, value);
      }
    // Corners spread over more than half the extent are taken to straddle the seam. With u from 0
    // to 0.9, corners at 0.05 and 0.85 spread 0.8, above 0.45, so 0.05 becomes 0.95.
    if (!(high - low > extent * 0.5f))
      continue;
    for (int c = 0; c < 3; ++c) {
      float& value = axis == 0 ? corner[c].x : corner[c].y;
      // A corner exactly in the middle stays put. The lower bound keeps the -2 marker from being
      // shifted, and the cap turns 0.2 + 0.9 into 1.
      if (known[c] && value > -1.0f && value < middle) {
        value = std::min(value + extent, 1.0f);
        moved[c] = true;
      }
    }
  }
}
