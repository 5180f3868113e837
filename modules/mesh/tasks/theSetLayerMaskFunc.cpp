/*
 * Rewrites one attribute word per visited vertex: word 6 with mask 3 becomes 7 when setting and 4
 * when clearing.
 */
#include "theSetLayerMaskFunc.h"

#include "twPointSet.h"

bool theSetLayerMaskFunc::Apply(int vertex)
{
  if (!vertexSet || !vertexSet->HasAttribute(id_))
    return true;
  const uint64_t word = static_cast<uint64_t>(vertexSet->GetValueInt64(id_, vertex));
  const uint64_t changed = set_ ? (word | mask_) : (word & ~mask_);
  vertexSet->SetValueInt64(id_, vertex, static_cast<int64_t>(changed));
  return true;
}
