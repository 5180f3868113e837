/*
 * Works one face at a time: Apply decodes the face's link, checks that the partner agrees, and
 * clears one or both links.
 */
#include "theRemoveQuadFaceFunc.h"

#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twTriSet.h"

#include <cstdint>

namespace {

using twFaceAttr::kQuadLinks;
// The top four bits of a link mark the second face of a pair.
using twMeshTask::kQuadPartnerMask;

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
  // -1 means unpaired and is caught before masking, which would otherwise turn it into a face
  // number.
  if (link == -1)
    return;
  const int partner = static_cast<int>(static_cast<uint32_t>(link) & kQuadPartnerMask);
  if (partner != face && partner < count && faceSet->IsElementUsed(partner)) {
    const int back = faceSet->GetQuadLink(partner);
    // If face 4 names 7 but 7 names 9, only 4 loses its link.
    if (back != -1 && static_cast<int>(static_cast<uint32_t>(back) & kQuadPartnerMask) == face)
      faceSet->ClearQuadLink(partner);
  }
  faceSet->ClearQuadLink(face);
}
