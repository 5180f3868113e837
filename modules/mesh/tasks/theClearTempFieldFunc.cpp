/*
 * Deletes the attribute ids 12 to 23, both included, from whichever of the vertex and face sets is
 * present.
 */
#include "theClearTempFieldFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

namespace {

constexpr int kFirstTemporary = 12;
constexpr int kLastTemporary = 23;

}  // namespace

void theClearTempFieldFunc::Apply(int /*objectIndex*/)
{
  for (int id = kFirstTemporary; id <= kLastTemporary; ++id) {
    if (vertexSet)
      vertexSet->DeleteAttribute(id);
    if (faceSet)
      faceSet->DeleteAttribute(id);
  }
}
