/*
 * Moves the first three bytes of each vertex's colour toward the ring average, in place, so
 * vertices handled later in a pass read neighbours already changed. Begin must run before Apply,
 * which uses the fetched colour pointer without testing it; ProcessAll makes that test.
 */
#include "theLaplacianSmoothColorRGBFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"

#include <algorithm>

namespace {

using twVertexAttr::kColours;

}  // namespace

theLaplacianSmoothColorRGBFunc::theLaplacianSmoothColorRGBFunc(float step) : step(step) {}

void theLaplacianSmoothColorRGBFunc::Begin()
{
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  colours_ = vertexSet ? static_cast<uint8_t*>(vertexSet->GetAttributeData(kColours)) : nullptr;
}

bool theLaplacianSmoothColorRGBFunc::ProcessAll(int)
{
  return !colours_ || step == 0.0f;
}

bool theLaplacianSmoothColorRGBFunc::Apply(int vertex)
{
  const float step = weights_ ? this->step * weights_[vertex] : this->step;
  if (step == 0.0f)
    return true;
  const std::span<const int> ring = rings_.List(vertex);
  // A vertex without faces (or with a broken fan) keeps its colour; the
  // rest of the pass still runs.
  if (ring.empty())
    return true;
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (const int q : ring)
    for (int c = 0; c < 3; ++c)
      sum[c] += colours_[4 * q + c];
  const float n = static_cast<float>(ring.size());
  uint8_t* colour = colours_ + 4 * vertex;
  for (int c = 0; c < 3; ++c) {
    const float value = colour[c] + step * (sum[c] / n - colour[c]);
    // The clamp matters for steps outside 0 to 1, which can overshoot the byte range. From 100 at
    // step 0.5, a mean of 103 gives 101.5, stored as 101.
    colour[c] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
  }
  return true;
}
