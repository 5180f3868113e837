/*
 * Smooths one layer of texture coordinates, counting only neighbours inside a window. Begin finds
 * the layer's array, ProcessAll answers true when there is none, and Apply moves the vertex in
 * place.
 */
#include "theLaplacianLayerSpreadSmoothUVFunc.h"

#include "twMeshTaskCodes.h"
#include "twPointSet.h"

namespace {

using twMeshTask::kLayers;

}  // namespace

theLaplacianLayerSpreadSmoothUVFunc::theLaplacianLayerSpreadSmoothUVFunc(int firstUVAttribute, int layer, float step)
    : firstUVAttribute(firstUVAttribute), layer(layer), step(step)
{
}

void theLaplacianLayerSpreadSmoothUVFunc::Begin()
{
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  // A layer number outside the set would name an attribute of another kind.
  uv_ = vertexSet && layer >= 0 && layer < kLayers
            ? static_cast<twVec2f*>(vertexSet->GetAttributeData(firstUVAttribute + layer))
            : nullptr;
}

bool theLaplacianLayerSpreadSmoothUVFunc::ProcessAll(int)
{
  return !uv_;
}

bool theLaplacianLayerSpreadSmoothUVFunc::Inside(const twVec2f& uv) const
{
  // Values exactly on the window's border count as inside.
  return uv.x >= windowMin.x && uv.x <= windowMax.x && uv.y >= windowMin.y && uv.y <= windowMax.y;
}

bool theLaplacianLayerSpreadSmoothUVFunc::Apply(int vertex)
{
  twVec2f sum;
  int count = 0;
  for (const int q : rings_.List(vertex)) {
    if (!Inside(uv_[q]))
      continue;
    sum += uv_[q];
    ++count;
  }
  if (count == 0)
    return true;
  const twVec2f mean{sum.x / count, sum.y / count};
  twVec2f& uv = uv_[vertex];
  // Inside, a coordinate of 0.2 with mean 0.6 and step 0.5 goes to 0.4. An outside vertex takes
  // the mean at once: averaged from inside values, it lies in the window, where a partial step
  // might not.
  if (Inside(uv))
    uv += (mean - uv) * step;
  else
    uv = mean;
  return true;
}
