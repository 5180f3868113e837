/*
 * Begin gives the mesh an empty seam map, which drops the seams recorded before the split; Apply
 * then gathers edges by the flags of their ends, and End hands over the filled map.
 */
#include "theCollectTextureSeamEdgeFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"

namespace theCollectSeamDetail {

constexpr int kSeamBit = 6;

}  // namespace theCollectSeamDetail

void theCollectTextureSeamEdgeFunc::Begin()
{
  seams_.clear();
  mesh->SetTextureSeamEdges(seams_);
}

void theCollectTextureSeamEdgeFunc::Apply(int first, int second, float)
{
  using namespace theCollectSeamDetail;
  if (vertexSet->TestElementFlagBit(first, kSeamBit) && vertexSet->TestElementFlagBit(second, kSeamBit))
    seams_.emplace(first, second);
}

void theCollectTextureSeamEdgeFunc::End() { mesh->SetTextureSeamEdges(seams_); }
