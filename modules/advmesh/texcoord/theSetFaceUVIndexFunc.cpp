/*
 * Offers one layer to each face and lets it compete with the layer the face already has. The
 * stored perimeter carries the competition from one run to the next, so the functor is run once
 * per layer, each time with that layer's array filled beforehand. Faces that refuse the layer are
 * left unchanged.
 */
#include "theSetFaceUVIndexFunc.h"

#include "twAttributeTypes.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle2f.h"
#include "twUVAssemblyIds.h"
#include "twUVLayerArray.h"

#include <cmath>
#include <cstdint>

void theSetFaceUVIndexFunc::Begin()
{
  using namespace twUVAssembly;
  setB_ = mesh ? mesh->GetExtraPointSetB() : nullptr;
  ready_ = setB_ && faceSet && faceSet->HasAttribute(kCornersB) && faceSet->HasAttribute(kPerimeter) &&
           faceSet->HasAttribute(kLayerOfFace);
  if (ready_)
    setB_->SetLayerTextureId(kSetBUVs, array_->imageId);
}

bool theSetFaceUVIndexFunc::ProcessAll(int /*value*/) { return !ready_; }

void theSetFaceUVIndexFunc::Apply(int face)
{
  using namespace twUVAssembly;
  const int* v = faceSet->GetFaceVertices(face);
  twVec2f corner[3];
  int index[3];
  bool known[3];
  for (int c = 0; c < 3; ++c) {
    const twVec3f& entry = array_->Entry(v[c]);
    // A corner outside the layer would put a point at the "no coordinates"
    // marker; the face keeps what it has and waits for another layer.
    if (!twUVLayerArray::IsKnown(entry) || entry.z < 0.0f)
      return;
    corner[c] = twVec2f(entry.x, entry.y);
    // The entry's z carries the index of the vertex's point in set B as a float; a negative z,
    // meaning no point, was turned away above.
    index[c] = static_cast<int>(std::lround(entry.z));
    known[c] = true;
  }
  bool moved[3];
  // This has to come before the measurement: a triangle split by the seam would otherwise seem far
  // larger than it is and lose.
  array_->ShiftAcrossSeam(corner, known, moved);

  const float perimeter = twTriangle2f(corner[0], corner[1], corner[2]).GetPerimeter();
  const float stored = faceSet->GetValueFloat(kPerimeter, face);
  if (stored > 0.0f) {
    // A stored 0.3 refuses 0.4 and takes 0.2; a stored 0.002 is degenerate, so it refuses 0.001
    // and takes 0.004. Equal perimeters take the new layer.
    if (stored >= kDegeneratePerimeter ? perimeter > stored : perimeter < stored)
      return;
  }
  bool shifted = false;
  for (int c = 0; c < 3; ++c)
    if (moved[c]) {
      // The vertex's own point may serve neighbours on the other side of the seam, so the shifted
      // corner gets a new one instead of moving it.
      index[c] = array_->AddPoint(setB_, corner[c].x, corner[c].y);
      shifted = true;
    }
  if (shifted)
    faceSet->SetUserFlagBit(face, kShiftedBit);
  faceSet->SetValueLong3(kCornersB, face, twLong3{{index[0], index[1], index[2]}});
  faceSet->SetValueULong(kLayerOfFace, face, static_cast<uint32_t>(layer_));
  faceSet->SetValueFloat(kPerimeter, face, perimeter);
}

void theSetFaceUVIndexFunc::End()
{
  if (ready_)
    faceSet->MarkChanged();
}
