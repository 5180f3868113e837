/*
 * Walks a vertex along its normal until its distance to the control surface falls within the band.
 * Begin adds the live normals to what the base class set up; Apply iterates on a local point and
 * writes the position once, only if the point ended elsewhere.
 */
#include "theOffsetFromControlSurfaceFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"

namespace {

using twVertexAttr::kNormals;
constexpr int kIterations = 10;

}  // namespace

void theOffsetFromControlSurfaceFunc::Begin()
{
  theControlSurfaceFuncBase::Begin();
  normals_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kNormals) : nullptr;
  skip_ = skip_ || !normals_;
}

bool theOffsetFromControlSurfaceFunc::Apply(int vertex)
{
  const twVec3f start = positions_[vertex];
  const twVec3f n = normals_[vertex];
  twVec3f p = start;
  float previous = 0.0f;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    twVec3f c;
    float d = 0.0f;
    // A step that cannot be measured any more leaves the vertex where it
    // started.
    if (!Closest(p, c, d)) {
      p = start;
      break;
    }
    if (InBand(d))
      break;
    // The first step has no earlier distance to compare with, so the band's lower edge alone picks
    // its direction.
    if (iteration == 0) {
      p += n * (d < minimum_ ? step_ : -step_);
    } else if (d < minimum_) {
      if (!(d < previous))
        p += n * step_;
    } else if (!(d > previous)) {
      p -= n * step_;
    }
    previous = d;
  }
  if (!(p == start)) {
    positions_[vertex] = p;
    AddMoved(vertex);
  }
  return true;
}
