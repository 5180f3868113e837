/*
 * Turns each corner into a slice index by an ordered key search and enters the face in the sets
 * between the lowest and highest index.
 */
#include "theMarkFaceFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

#include <algorithm>

void theMarkFaceFunc::Apply(int face)
{
  if (!faceSet || !vertexSet || !keys || !sliceFaces)
    return;
  corners = faceSet->GetFaceVertices(face);
  cornerCount = 0;
  for (int k = 0; k < 3; ++k) {
    const auto found = keys->lower_bound(KeyOf(*vertexSet->GetPoint(corners[k])));
    slices[k] = found == keys->end() ? -1 : found->second;
    cornerCount += found == keys->end() ? 0 : 1;
  }
  if (cornerCount < 2)
    return;
  if (cornerCount == 2) {
    if (slices[0] < 0)
      slices[0] = slices[1];
    else if (slices[1] < 0)
      slices[1] = slices[2];
    else
      slices[2] = slices[0];
  }
  // The range excludes hi. With keys 0, 1, 2 for slices 0, 1, 2, corners at 0.5 and 1.5 find
  // slices 1 and 2, so the face joins slice 1 alone, whose key lies between them.
  const int lo = std::min({slices[0], slices[1], slices[2]});
  const int hi = std::max({slices[0], slices[1], slices[2]});
  for (int i = lo; i < hi && i < static_cast<int>(sliceFaces->size()); ++i)
    (*sliceFaces)[size_t(i)].insert(face);
}
