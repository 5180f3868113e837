#include "theRemoveQuadFaceFunc.h"

#include "twTriSet.h"

#include <cstdint>

namespace {

constexpr int kQuadLinks = 36;
// The top four bits of a link mark the second face of a pair.
constexpr uint32_t kPartnerMask = 0x0FFFFFFFu;

}  // namespace

bool theRemoveQuadFaceFunc::ProcessAll(int /*value*/) { return !faceSet || !faceSet->HasAttribute(kQuadLinks); }

void theRemoveQuadFaceFunc::Apply(int face)
{
  if (!faceSet || !faceSet->HasAttribute(kQuadLinks))
    return;
  const int count = faceSet->GetNumElements();
  if (face < 0 || face >= count || !faceSet->IsElementUsed(face))
    return;
  const int link = faceSet->GetQuadLink(face);
  if (link == -1)
    return;
  const int partner = static_cast<int>(static_cast<uint32_t>(link) & kPartnerMask);
  if (partner != face && partner < count && faceSet->IsElementUsed(partner)) {
    const int back = faceSet->GetQuadLink(partner);
    if (back != -1 && static_cast<int>(static_cast<uint32_t>(back) & kPartnerMask) == face)
      faceSet->ClearQuadLink(partner);
  }
  faceSet->ClearQuadLink(face);
}
