/*
 * Turns the coordinates of one vertex layer into points of set B and records them per vertex in
 * the layer array. Begin fetches the coordinates once for the whole walk. If they stay null,
 * ProcessAll skips Apply, which reads them unchecked.
 */
#include "theCopyOutputUVFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twUVAssemblyIds.h"
#include "twUVLayerArray.h"

void theCopyOutputUVFunc::Begin()
{
  using namespace twUVAssembly;
  layer_->Reset(vertexSet ? vertexSet->GetNumElements() : 0);
  setB_ = mesh ? mesh->GetExtraPointSetB() : nullptr;
  uvs_ = nullptr;
  if (!setB_ || !vertexSet || !vertexSet->HasAttribute(kFirstLayer))
    return;
  layer_->ReadParameters(vertexSet, kFirstLayer);
  setB_->SetLayerTextureId(kSetBUVs, layer_->imageId);
  uvs_ = vertexSet->GetAttributeArrayVec2f(kFirstLayer);
}

bool theCopyOutputUVFunc::ProcessAll(int /*value*/) { return !uvs_; }

bool theCopyOutputUVFunc::Apply(int vertex)
{
  const twVec2f uv = uvs_[vertex];
  if (!twUVLayerArray::InUnitSquare(uv.x, uv.y))
    return true;
  const int point = layer_->AddPoint(setB_, uv.x, uv.y);
  // The third component carries the index of the new set B point.
  layer_->entries[static_cast<size_t>(vertex)] = twVec3f(uv.x, uv.y, static_cast<float>(point));
  ++layer_->found;
  return true;
}
