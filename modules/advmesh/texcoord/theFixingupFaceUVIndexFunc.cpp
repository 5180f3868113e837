/*
 * Turns the candidates in the bad-face list into real corner indices, so the list must hold its
 * final candidates before this runs. A refused face keeps its attributes as they were.
 */
#include "theFixingupFaceUVIndexFunc.h"

#include "twAttributeTypes.h"
#include "twBadFaceList.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUVAssemblyIds.h"

#include <cstdint>

void theFixingupFaceUVIndexFunc::Apply(int meshIndex)
{
  using namespace twUVAssembly;
  twTriMesh* target = mesh ? mesh : (manager ? manager->GetMesh(meshIndex) : nullptr);
  twTriSet* faces = target ? target->GetTriSet() : nullptr;
  twPointSet* setB = target ? target->GetExtraPointSetB() : nullptr;
  if (!faces || !setB || !faces->HasAttribute(kCornersB))
    return;
  for (const auto& [face, triangle] : list_->faces) {
    const float perimeter = triangle.GetPerimeter();
    // The negated comparison also refuses a NaN perimeter, which a plain >= would let through.
    if (!(perimeter < twBadFaceList::kAcceptedPerimeter)) {
      list_->stillBad.insert(face);
      continue;
    }
    int index[3];
    const twVec2f* corners[3] = {&triangle.p0, &triangle.p1, &triangle.p2};
    for (int c = 0; c < 3; ++c) {
      // Points are not shared between faces: two accepted faces add six points, even where their
      // corners coincide.
      index[c] = setB->AddElement();
      setB->SetValueVec2f(kSetBUVs, index[c], *corners[c]);
    }
    faces->SetValueLong3(kCornersB, face, twLong3{{index[0], index[1], index[2]}});
    // UINT32_MAX is -1 in the unsigned attribute, meaning no layer.
    faces->SetValueULong(kLayerOfFace, face, UINT32_MAX);
    faces->SetValueFloat(kPerimeter, face, perimeter);
  }
  faces->MarkChanged();
}
