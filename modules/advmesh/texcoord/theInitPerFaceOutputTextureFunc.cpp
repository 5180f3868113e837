/*
 * Puts a mesh into the blank state from which per-face texture coordinates are built. Apply resets
 * the face attributes first, then obtains set B through EnsureSetB and empties it. EnsureSetB and
 * SizeForVertices are static and keep no state, so they can also be used without a walk.
 */
#include "theInitPerFaceOutputTextureFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>

namespace theInitPerFaceOutputTextureDetail {

constexpr int kCornerUVsB = 41;
constexpr int kPerimeter = 15;
constexpr int kLayer = 12;
constexpr int kUV = 474;

// Writes through the raw attribute array, which is why the set has to be marked as changed by
// hand. Without attribute data it does nothing.
void FillLong3(twTriSet* faces, int id, int value)
{
  auto* corners = static_cast<twLong3*>(faces->GetAttributeData(id));
  if (!corners)
    return;
  const int n = faces->GetNumElements();
  for (int f = 0; f < n; ++f)
    corners[f] = twLong3{{value, value, value}};
  faces->MarkChanged();
}

}  // namespace theInitPerFaceOutputTextureDetail

void theInitPerFaceOutputTextureFunc::SizeForVertices(twPointSet* setB, twPointSet* vertices)
{
  setB->CreateAttribute(474);
  const int count = vertices->GetNumElements();
  // With 5000 vertices and 200 live points the set is sized to 6000 slots; with 5000 or more live
  // points it is left as it is.
  if (setB->GetNumLiveElements() < count)
    setB->SetNumElements(static_cast<uint32_t>(count + 1000));
}

twPointSet* theInitPerFaceOutputTextureFunc::EnsureSetB(twApp* app, twTriMesh* mesh, int kind, float capacity)
{
  // An existing set is returned untouched, whatever its kind or capacity, so a caller that wants
  // it empty must clear it.
  if (twPointSet* existing = mesh->GetExtraPointSetB())
    return existing;
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  if (!points)
    return nullptr;
  const int index = points->GetNewObjectIndex();
  twPointSet* setB = points->CreatePointSet({index, kind, nullptr, nullptr});
  if (!setB)
    return nullptr;
  // The mesh refers to the set by its manager index, not by pointer, so the set must be created
  // under that index first.
  mesh->SetExtraPointSetB(index);
  setB->CreateAttribute(theInitPerFaceOutputTextureDetail::kUV);
  // The lower bound of 1 keeps a zero or negative capacity out of the unsigned conversion.
  setB->SetCapacityScaled(static_cast<uint32_t>(std::max(capacity, 1.0f)), 1.1f);
  setB->FillAttribute(theInitPerFaceOutputTextureDetail::kUV, 0);
  setB->SetLayerValue(theInitPerFaceOutputTextureDetail::kUV, 0);
  return setB;
}

void theInitPerFaceOutputTextureFunc::Apply(int /*objectIndex*/)
{
  using namespace theInitPerFaceOutputTextureDetail;
  if (!mesh)
    return;
  twTriSet* faces = mesh->GetTriSet();
  if (!faces)
    return;
  faces->CreateAttribute(kCornerUVsB);
  FillLong3(faces, kCornerUVsB, -1);
  faces->CreateAttribute(kPerimeter);
  faces->CreateAttribute(kLayer);
  const int n = faces->GetNumElements();
  for (int f = 0; f < n; ++f) {
    // A perimeter of 0 reads as "no triangle yet" in theSetFaceUVIndexFunc, so the first usable
    // layer is accepted whatever its size.
    faces->SetAttr15Value(f, 0.0f);
    faces->SetAttr12Value(f, static_cast<uint32_t>(-1));
  }
  faces->SetUserFlagBitAll(0, false);
  faces->SetUserFlagBitAll(1, false);

  twPointSet* setB = EnsureSetB(app, mesh, kind_, 100000.0f);
  // The face attributes are already reset at this point, so a failure here leaves all corners at
  // -1.
  if (!setB)
    return;
  setB->Clear();
  // Nor does a primitive of an earlier projection describe it any more.
  setB->RemoveAllClipPlanes();
  // EnsureSetB prepares the attribute and capacity only on a set it creates; an existing one needs
  // them set up here.
  setB->CreateAttribute(kUV);
  setB->SetCapacityScaled(100000, 1.1f);
  setB->FillAttribute(kUV, 0);
  setB->SetLayerValue(kUV, 0);
}
