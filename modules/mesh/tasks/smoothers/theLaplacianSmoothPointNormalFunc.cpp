#include "theLaplacianSmoothPointNormalFunc.h"

#include "twPointSet.h"

theLaplacianSmoothPointNormalFunc::theLaplacianSmoothPointNormalFunc(float step) : step(step) {}

void theLaplacianSmoothPointNormalFunc::Begin()
{
  theSmoother::Begin();
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
}

bool theLaplacianSmoothPointNormalFunc::ProcessAll(int)
{
  return !vertexSet || !vertexSet->HasNormals(0);
}

bool theLaplacianSmoothPointNormalFunc::Apply(int vertex)
{
  const std::span<const int> ring = rings_.List(vertex);
  // A vertex without faces (or with a broken fan) keeps its normal; the
  // rest of the pass still runs.
  if (ring.empty())
    return true;
  twVec3f mean;
  for (const int q : ring)
    mean += vertexSet->GetNormal(q, 0);
  mean /= static_cast<float>(ring.size());
  twVec3f normal = vertexSet->GetNormal(vertex, 0);
  normal += (mean - normal) * (weights_ ? step * weights_[vertex] : step);
  vertexSet->SetNormal(vertex, &normal);
  return true;
}
