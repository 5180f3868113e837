/*
 * Builds face corner indices from the point that vertex attribute 12 names for each vertex. Where
 * a seam vertex lies more than half a texture away from the face's other corners, the face gets a
 * shifted twin of the point instead. The map split remembers these twins for the length of one
 * walk, so faces can share them.
 */
#include "theSetPerFaceUVIndexFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>

void theSetPerFaceUVIndexFunc::Begin()
{
  split.clear();
  setB = cornerAttribute == 41 && mesh ? mesh->GetExtraPointSetB() : nullptr;
}

bool theSetPerFaceUVIndexFunc::ProcessAll(int /*value*/)
{
  return !setB || !faceSet || !faceSet->HasAttribute(cornerAttribute) || !vertexSet ||
         !vertexSet->HasAttribute(12) || !setB->HasAttribute(uvAttribute);
}

void theSetPerFaceUVIndexFunc::Apply(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  int index[3];
  bool seam[3];
  bool haveReference = false;
  twVec2f reference;
  for (int k = 0; k < 3; ++k) {
    index[k] = static_cast<int32_t>(vertexSet->GetAttr12Value(v[k]));
    seam[k] = vertexSet->TestElementFlagBit(v[k], 6);
    // The last corner that has a point and is off the seam becomes the reference for the others.
    if (!seam[k] && index[k] >= 0) {
      reference = *setB->GetValueVec2f(uvAttribute, index[k]);
      haveReference = true;
    }
  }
  // A face with a missing point collapses onto its first valid one: 5, -1, 7 becomes 5, 5, 5. With
  // no valid point all three become -1.
  if (index[0] < 0 || index[1] < 0 || index[2] < 0) {
    const int any = index[0] >= 0 ? index[0] : index[1] >= 0 ? index[1] : index[2];
    index[0] = index[1] = index[2] = any;
  } else if (haveReference) {
    // A face with all its corners on the seam has no reference and keeps its indices unshifted.
    for (int k = 0; k < 3; ++k) {
      if (!seam[k])
        continue;
      const twVec2f st = *setB->GetValueVec2f(uvAttribute, index[k]);
      const bool farU = std::fabs(st.x - reference.x) > 0.5f, farV = std::fabs(st.y - reference.y) > 0.5f;
      if (!farU && !farV)
        continue;
      auto found = split.find(v[k]);
      if (found == split.end()) {
        twVec2f moved = st;
        // With the reference at u = 0.9, a seam point at 0.0 is 0.9 away and moves to 1.0, closing
        // the gap to 0.1.
        if (farU)
          moved.x += reference.x > st.x ? 1.0f : -1.0f;
        if (farV)
          moved.y += reference.y > st.y ? 1.0f : -1.0f;
        const int point = setB->AddElement();
        setB->SetValueVec2f(uvAttribute, point, moved);
        // The twin is made once per vertex; later faces that need a shift there reuse it.
        found = split.emplace(v[k], point).first;
      }
      index[k] = found->second;
    }
  }
  faceSet->SetValueLong3(cornerAttribute, face, twLong3{{index[0], index[1], index[2]}});
}

void theSetPerFaceUVIndexFunc::End() { split.clear(); }
