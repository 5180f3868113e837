#include "RevertPointNormal.h"

#include "twAttributeIds.h"
#include "twPointSet.h"

namespace {

using twVertexAttr::kNormals;
using twVertexAttr::kPackedNormals;

// A packed normal (x in 10 bits from bit 22, y and z in 11 bits from bits 11
// and 0, each code c standing for c * 2 / (codes - 1) - 1) negated code by
// code.  Unpacking, negating and packing again would not do: the packing
// does not reproduce the codes it unpacked, so every reversal would drift.
uint32_t NegatePacked(uint32_t word)
{
  const uint32_t x = 1023u - (word >> 22);
  const uint32_t y = 2047u - ((word >> 11) & 0x7FFu);
  const uint32_t z = 2047u - (word & 0x7FFu);
  return x << 22 | y << 11 | z;
}

}  // namespace

void RevertPointNormal::Begin()
{
  normals_ = vertexSet && vertexSet->HasAttribute(kNormals);
  packed_ = nullptr;
  if (vertexSet && !normals_ && vertexSet->HasAttribute(kPackedNormals))
    packed_ = vertexSet->GetAttributeArrayULong(kPackedNormals);
}

bool RevertPointNormal::Apply(int vertex)
{
  if (normals_) {
    const twVec3f n = -vertexSet->GetNormal(vertex, 0);
    vertexSet->SetNormal(vertex, &n);
  } else if (packed_) {
    packed_[vertex] = NegatePacked(packed_[vertex]);
  }
  return true;
}

void RevertPointNormal::End()
{
  // The packed words were written in place.
  if (packed_ && vertexSet)
    vertexSet->MarkChanged();
  normals_ = false;
  packed_ = nullptr;
}
