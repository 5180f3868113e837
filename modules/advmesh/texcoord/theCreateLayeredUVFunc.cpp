/*
 * Gives set B a point for each vertex that lies in one layer together with all its neighbours, and
 * records it in the layer array. Begin leaves uvs_ and masks_ null when an input is missing, which
 * makes ProcessAll skip the walk. Apply relies on both arrays and on the count taken with them.
 */
#include "theCreateLayeredUVFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twUVAssemblyIds.h"
#include "twUVLayerArray.h"

#include <cstdint>

void theCreateLayeredUVFunc::Begin()
{
  using namespace twUVAssembly;
  array_->Reset(vertexSet ? vertexSet->GetNumElements() : 0);
  setB_ = mesh ? mesh->GetExtraPointSetB() : nullptr;
  uvs_ = nullptr;
  masks_ = nullptr;
  const int attribute = kFirstLayer + layer_;
  if (layer_ < 0 || layer_ >= kLayerCount || !setB_ || !vertexSet || !vertexSet->HasAttribute(attribute) ||
      !vertexSet->HasAttribute(kLayerMasks))
    return;
  array_->ReadParameters(vertexSet, attribute);
  setB_->SetLayerTextureId(kSetBUVs, array_->imageId);
  uvs_ = vertexSet->GetAttributeArrayVec2f(attribute);
  masks_ = vertexSet->GetAttributeArrayInt64(kLayerMasks);
  count_ = vertexSet->GetNumElements();
}

bool theCreateLayeredUVFunc::ProcessAll(int /*value*/) { return !uvs_ || !masks_; }

bool theCreateLayeredUVFunc::InLayer(int vertex) const
{
  // Layer k is bit k of the mask: for layer 3 the bit is 8, so a mask of 12 contains it and a mask
  // of 4 does not.
  const uint64_t bit = uint64_t{1} << layer_;
  return vertex >= 0 && vertex < count_ && (static_cast<uint64_t>(masks_[vertex]) & bit) != 0;
}

bool theCreateLayeredUVFunc::Apply(int vertex)
{
  if (!InLayer(vertex))
    return true;
  for (const int neighbour : mesh->GetVertexNeighbours(vertex))
    if (!InLayer(neighbour))
      return true;
  const twVec2f uv = uvs_[vertex];
  if (!twUVLayerArray::InUnitSquare(uv.x, uv.y))
    return true;
  const int point = array_->AddPoint(setB_, uv.x, uv.y);
  array_->entries[static_cast<size_t>(vertex)] = twVec3f(uv.x, uv.y, static_cast<float>(point));
  ++array_->found;
  return true;
}
