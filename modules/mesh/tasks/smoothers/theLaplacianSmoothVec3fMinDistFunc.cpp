/*
 * Moves each vertex by a blend of its average edge vector and its average unit direction. Begin
 * copies the positions, Apply reads the copy and writes the live array, and End drops the copy, so
 * the three must run in that order; the step itself then does not depend on the order of the walk.
 */
#include "theLaplacianSmoothVec3fMinDistFunc.h"

#include "twPointSet.h"

#include <cmath>

theLaplacianSmoothVec3fMinDistFunc::theLaplacianSmoothVec3fMinDistFunc(int attribute, float step,
                                                                       bool reConstrainMoved)
    : thePositionSmoother(attribute, -1, step, reConstrainMoved)
{
}

void theLaplacianSmoothVec3fMinDistFunc::Begin()
{
  FetchArrays(true);
  start_ = nullptr;
  if (!positions_)
    return;
  if (vertexSet->CreateAttribute(kPassStart))
    start_ = static_cast<const twVec3f*>(vertexSet->CopyAttribute(attribute_, kPassStart));
  // Without the copy the pass is skipped rather than read from nothing.
  positions_ = start_ ? static_cast<twVec3f*>(vertexSet->GetAttributeData(attribute_)) : nullptr;
}

bool theLaplacianSmoothVec3fMinDistFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.Set(v);
  const twVec3f b = start_[v];
  twVec3f sumD(0.0f, 0.0f, 0.0f);
  twVec3f sumUnit(0.0f, 0.0f, 0.0f);
  float shortest = 1e20f;
  int c = 0;
  for (const int q : ring) {
    const twVec3f d = start_[q] - b;
    const float length = d.Length();
    // A neighbour at the same point has no direction and would divide by zero; the negated test
    // also skips a NaN length.
    if (!(length > 0.0f))
      continue;
    ++c;
    shortest = std::min(shortest, length);
    sumD += d;
    sumUnit += d / length;
  }
  if (c == 0)
    return true;
  const float count = static_cast<float>(c);
  // With b at 0, neighbours at 1 and -3 on one axis and step 1, the unit directions cancel and the
  // move is 0.01 * -2 / 2 = -0.01, where a plain mean would give -1.
  positions_[v] = b + sumD * (0.01f * step_ / count) + sumUnit * (0.99f * step_ * shortest / count);
  ReConstrainMoved(v, ring);
  return true;
}

void theLaplacianSmoothVec3fMinDistFunc::End()
{
  if (vertexSet)
    vertexSet->DeleteAttribute(kPassStart);
  start_ = nullptr;
}
