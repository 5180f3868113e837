/*
 * Grows each patch breadth first from a seed vertex. Begin empties set B and the scratch, Apply
 * runs one whole fill per unfilled seed, and Give adds the point and marks its vertex filled.
 * Later seeds in a filled patch return at once.
 */
#include "twPerFaceFloodFill.h"

#include "twPointSet.h"
#include "twTriMesh.h"

#include <set>

namespace twPerFaceFloodFillDetail {

constexpr int kPointIndex = 12;
constexpr int kFilledBit = 0;
constexpr int kSeamBit = 6;

}  // namespace twPerFaceFloodFillDetail

void twPerFaceFloodFill::Begin()
{
  using namespace twPerFaceFloodFillDetail;
  ready_ = false;
  setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!vertexSet || !setB)
    return;
  vertexSet->CreateAttribute(kPointIndex);
  // Bytes of 0xFF make every 32-bit index -1. This happens before Read, so a failed read still
  // leaves no old indices behind.
  vertexSet->FillAttribute(kPointIndex, 0xFF);
  pointOf_ = reinterpret_cast<int32_t*>(vertexSet->GetAttributeData(kPointIndex));
  if (!Read())
    return;
  setB->RemoveAllElements();
  setB->CreateAttribute(uvAttribute);
  twTexCoordPrimitive::Record(setB, kind_, Geometry());
  vertexSet->SetUserFlagBitAll(kFilledBit, false);
  ready_ = pointOf_ != nullptr;
}

bool twPerFaceFloodFill::ProcessAll(int /*value*/) { return !ready_; }

bool twPerFaceFloodFill::IsSeam(int vertex) { return vertexSet->TestElementFlagBit(vertex, twPerFaceFloodFillDetail::kSeamBit); }

void twPerFaceFloodFill::Give(int vertex, const twVec2d& st)
{
  const int point = setB->AddElement();
  setB->SetValueVec2f(uvAttribute, point, {float(st.x), float(st.y)});
  pointOf_[vertex] = point;
  vertexSet->SetUserFlagBit(vertex, twPerFaceFloodFillDetail::kFilledBit);
}

bool twPerFaceFloodFill::Apply(int seed)
{
  using namespace twPerFaceFloodFillDetail;
  // A seam vertex starts no fill, as it borders patches that may lie on different turns.
  if (vertexSet->TestUserFlagBit(seed, kFilledBit) || IsSeam(seed))
    return true;
  std::set<int> front{seed};
  bool first = true;
  while (!front.empty()) {
    std::set<int> next;
    for (const int w : front) {
      // A vertex queued for the next round can also be in the current front and get filled there
      // first.
      if (vertexSet->TestUserFlagBit(w, kFilledBit))
        continue;
      const twVec3d p(*vertexSet->GetPoint(w));
      if (first) {
        Give(w, Plain(p));
        first = false;
      } else {
        int reference = -1;
        // Seam neighbours are passed over as references because their point may come from the
        // patch across the seam.
        for (const int n : mesh->GetVertexNeighbours(w))
          if (vertexSet->TestUserFlagBit(n, kFilledBit) && !IsSeam(n)) {
            reference = n;
            break;
          }
        if (reference < 0)
          continue;
        const twVec2f* ref = setB->GetValueVec2f(uvAttribute, pointOf_[reference]);
        Give(w, Near(p, twVec2d(*ref)));
      }
      // A seam vertex gets its point but queues no neighbours, which is what stops the fill at the
      // patch border.
      if (IsSeam(w))
        continue;
      for (const int n : mesh->GetVertexNeighbours(w))
        if (!vertexSet->TestUserFlagBit(n, kFilledBit))
          next.insert(n);
    }
    front.swap(next);
  }
  return true;
}

void twPerFaceFloodFill::End()
{
  // Attribute 12 was written through its array.
  if (ready_)
    vertexSet->MarkChanged();
}
