#include "theLaplacianSmoothOnNormalDirectionFunc.h"

#include "twPointSet.h"

theLaplacianSmoothOnNormalDirectionFunc::theLaplacianSmoothOnNormalDirectionFunc(float step, float factor,
                                                                                 bool reConstrainMoved)
    : thePositionSmoother(kPositions, -1, step, reConstrainMoved), factor_(factor)
{
}

bool theLaplacianSmoothOnNormalDirectionFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.List(v);
  if (ring.empty())
    return true;
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (const int q : ring)
    sum += positions_[q];
  const twVec3f mean = sum / static_cast<float>(ring.size());
  // The normal as stored: the move is only a true projection for a unit
  // normal, which the mesh keeps.
  const twVec3f n = vertexSet->GetNormal(v, 0);
  twVec3f& x = positions_[v];
  x += n * (mean - x).Dot(n);
  return true;
}
