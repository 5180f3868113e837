/*
 * Guesses a texture triangle for each listed face from the two corners a layer knows, and keeps
 * the guess if it improves the list. Nothing is written to the mesh: the result stays in the list
 * until theFixingupFaceUVIndexFunc applies it.
 */
#include "theSetBadFaceUVByPlaneFitFunc.h"

#include "twBadFaceList.h"
#include "twPointSet.h"
#include "twTriSet.h"
#include "twUVLayerArray.h"
#include "twUnfoldPointToUV.h"

bool theSetBadFaceUVByPlaneFitFunc::ProcessAll(int /*value*/)
{
  return !faceSet || !vertexSet || list_->faces.empty();
}

void theSetBadFaceUVByPlaneFitFunc::Apply(int face)
{
  const auto found = list_->faces.find(face);
  if (found == list_->faces.end())
    return;
  const int* v = faceSet->GetFaceVertices(face);
  twVec2f uv[3];
  bool known[3];
  for (int c = 0; c < 3; ++c) {
    const twVec3f& entry = array_->Entry(v[c]);
    known[c] = twUVLayerArray::IsKnown(entry);
    uv[c] = twVec2f(entry.x, entry.y);
  }
  const auto position = [&](int c) { return *vertexSet->GetPoint(v[c]); };
  const auto unfold = [&](int a, int b, int c) {
    uv[c] = UnfoldPointToUV(position(a), position(b), position(c), uv[a], uv[b], kAngleFactor, kRadiusFactor);
    known[c] = true;
  };
  // The pairs go round the face cyclically, so the corner order is the same in each case. When all
  // three corners are known, corner 2 is still laid out anew from 0 and 1.
  if (known[0] && known[1])
    unfold(0, 1, 2);
  else if (known[1] && known[2])
    unfold(1, 2, 0);
  else if (known[2] && known[0])
    unfold(2, 0, 1);
  else
    return;

  bool moved[3];
  array_->ShiftAcrossSeam(uv, known, moved);
  const twTriangle2f candidate(array_->Scaled(uv[0].x, uv[0].y), array_->Scaled(uv[1].x, uv[1].y),
                               array_->Scaled(uv[2].x, uv[2].y));
  const float perimeter = candidate.GetPerimeter();
  // Both tests are strict, so over several layers the smallest candidate survives and a tie keeps
  // the earlier one.
  if (perimeter < twBadFaceList::kAcceptedPerimeter && perimeter < found->second.GetPerimeter())
    found->second = candidate;
}
