/*
 * Collapses a listed face's candidate onto its first corner known in the layer; a face with no
 * known corner keeps its candidate.
 */
#include "theSetBadFaceUVByBestVertexFunc.h"

#include "twBadFaceList.h"
#include "twTriSet.h"
#include "twUVLayerArray.h"

bool theSetBadFaceUVByBestVertexFunc::ProcessAll(int /*value*/) { return !faceSet || list_->faces.empty(); }

void theSetBadFaceUVByBestVertexFunc::Apply(int face)
{
  const auto found = list_->faces.find(face);
  if (found == list_->faces.end())
    return;
  const int* v = faceSet->GetFaceVertices(face);
  for (int c = 0; c < 3; ++c) {
    const twVec3f& entry = array_->Entry(v[c]);
    if (!twUVLayerArray::IsKnown(entry))
      continue;
    const twVec2f point = array_->Scaled(entry.x, entry.y);
    // This replaces the candidate without comparing. Its perimeter is zero, so
    // theSetBadFaceUVByPlaneFitFunc could not replace it afterwards and has to run first.
    found->second = twTriangle2f(point, point, point);
    return;
  }
}
