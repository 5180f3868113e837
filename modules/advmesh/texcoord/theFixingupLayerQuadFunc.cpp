/*
 * Visits faces one at a time and unlinks a quad when its two halves cannot count as one patch of
 * texture. It relies on the layer attribute and the shifted bit, so it belongs after the corner
 * indices have been assigned.
 */
#include "theFixingupLayerQuadFunc.h"

#include "twTriSet.h"
#include "twUVAssemblyIds.h"

#include <cstdint>

namespace theFixingupLayerQuadFuncDetail {
constexpr uint32_t kSecondFaceMark = 0xF0000000u;
constexpr uint32_t kNoLayer = UINT32_MAX;
}  // namespace theFixingupLayerQuadFuncDetail

bool theFixingupLayerQuadFunc::ProcessAll(int /*value*/)
{
  using namespace twUVAssembly;
  return !faceSet || !faceSet->HasAttribute(kQuadLinks) || !faceSet->HasAttribute(kLayerOfFace);
}

void theFixingupLayerQuadFunc::Apply(int face)
{
  using namespace twUVAssembly;
  using namespace theFixingupLayerQuadFuncDetail;
  bool isFirst = false;
  if (!faceSet->GetQuadInfo(face, &isFirst))
    return;
  // Masking off the top four bits leaves the partner's face index: 0xF0000005 gives 5.
  const int partner = static_cast<int>(static_cast<uint32_t>(faceSet->GetQuadLink(face)) & ~kSecondFaceMark);
  if (partner < 0 || partner >= faceSet->GetNumElements() || !faceSet->IsElementUsed(partner))
    return;
  const uint32_t layer = faceSet->GetValueULong(kLayerOfFace, face);
  const uint32_t partnerLayer = faceSet->GetValueULong(kLayerOfFace, partner);
  // Two faces without a layer compare equal, hence the separate test against kNoLayer.
  if (layer == partnerLayer && layer != kNoLayer && !faceSet->TestUserFlagBit(face, kShiftedBit) &&
      !faceSet->TestUserFlagBit(partner, kShiftedBit))
    return;
  // Both ends are cleared together, so neither face stays linked to one that has dropped it.
  faceSet->ClearQuadLink(face);
  faceSet->ClearQuadLink(partner);
}
