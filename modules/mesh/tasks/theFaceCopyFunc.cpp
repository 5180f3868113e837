/*
 * Copies faces from the walked set into the destination set, renumbering corners through the maps
 * held on the source vertices. Begin creates the attributes the destination lacks and resets the
 * face map, Apply builds zero, one or two faces per source face, and End carries the quad pairing
 * over. The face map, scratch attribute 12 of the source faces, links the last two: Apply writes
 * the new index there and End reads it to find both halves of a pair. The vertex maps must
 * therefore be filled before the walk, and End must follow the last Apply.
 */
#include "theFaceCopyFunc.h"

#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstdint>

namespace {

using twMeshTask::kFirstMap;
using twMeshTask::kFirstScratch;
using twMeshTask::kLastScratch;
using twMeshTask::kSecondMap;
constexpr int kLastCopiedFaceAttribute = 41;
constexpr int kShortA = 4;
constexpr int kShortB = 5;
constexpr int kFaceValue = 32;
using twFaceAttr::kCornerUVs;
using twFaceAttr::kQuadLinks;
using twMeshTask::kSecondCornerUVs;
constexpr int kVertexUVsB = 474;
using twMeshTask::kQuadPartnerMask;

// Reads a map entry as a signed index. An entry still holding the 0xFF fill casts to -1, the same
// answer as for a null set, an index out of range or a missing attribute, so callers need to test
// only for a negative result.
int MapOf(twIndexedSet* set, int attribute, int element)
{
  if (!set || element < 0 || element >= set->GetNumElements() || !set->HasAttribute(attribute))
    return -1;
  return static_cast<int>(attribute == kFirstMap ? set->GetAttr12Value(element) : set->GetAttr13Value(element));
}

}  // namespace

theFaceCopyFunc::theFaceCopyFunc(twTriMesh* destination, twTriSet* destinationFaces, int mode)
    : destinationMesh(destination), destinationSet(destinationFaces), faceMode(mode)
{
}

void theFaceCopyFunc::Begin()
{
  lastFace_ = -1;
  lastCorners_[0] = lastCorners_[1] = lastCorners_[2] = -1;
  uvSetA_ = mesh ? mesh->GetExtraPointSetA() : nullptr;
  uvSetB_ = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!faceSet || !destinationSet)
    return;
  // Sized after the whole source only while the destination holds no live elements.
  if (destinationSet->GetNumLiveElements() == 0 && !callerKeepsMaps)
    destinationSet->SetCapacityScaled(static_cast<uint32_t>(faceSet->GetNumElements()), 1.0f);
  // Scratch ids are skipped because they hold this run's maps, which mean nothing in the
  // destination.
  for (int id = 0; id <= kLastCopiedFaceAttribute; ++id)
    if ((id < kFirstScratch || id > kLastScratch) && faceSet->HasAttribute(id) && !destinationSet->HasAttribute(id))
      destinationSet->CreateAttribute(id);
  // A map the caller already keeps may hold entries from earlier pieces, and refilling it would
  // lose them. If it does not exist yet it is still made below.
  if (callerKeepsMaps && faceSet->HasAttribute(kFirstMap))
    return;
  faceSet->CreateAttribute(kFirstMap);
  faceSet->FillAttribute(kFirstMap, 0xFF);
}

// Finds the three texture corner indices for a copied face. The result is false only when the
// destination lacks the attribute, and AddFace then writes nothing; otherwise it is true even if
// no source was found, and the corners are 0.
bool theFaceCopyFunc::CornerUVs(int face, int attribute, twPointSet* uvSet, bool viaVertexMap13, int (&out)[3])
{
  out[0] = out[1] = out[2] = 0;
  if (!destinationSet->HasAttribute(attribute))
    return false;
  // Corner indices name points of the texture set, so they go through that set's own map and not
  // through the vertex map.
  if (faceSet->HasAttribute(attribute) && uvSet && uvSet->HasAttribute(kFirstMap)) {
    const twLong3* corners = faceSet->GetValueLong3(attribute, face);
    for (int k = 0; k < 3; ++k) {
      // A corner whose point was not copied points at the first point
      // rather than outside the set.
      const int mapped = MapOf(uvSet, kFirstMap, corners->v[k]);
      out[k] = mapped >= 0 ? mapped : 0;
    }
    return true;
  }
  // Without corner indices in the source, per-vertex coordinates may have been copied into a
  // texture set; map 13 of the vertices then says where each one went.
  if (viaVertexMap13 && vertexSet && vertexSet->HasAttribute(kVertexUVsB) && vertexSet->HasAttribute(kSecondMap)) {
    const int* corners = faceSet->GetFaceVertices(face);
    for (int k = 0; k < 3; ++k) {
      const int mapped = MapOf(vertexSet, kSecondMap, corners[k]);
      out[k] = mapped >= 0 ? mapped : 0;
    }
  }
  return true;
}

int theFaceCopyFunc::AddFace(int face, int a, int b, int c, const int (&uvA)[3], bool hasA, const int (&uvB)[3],
                             bool hasB)
{
  // On failure nothing has been written, and the negative index goes back so that Apply leaves the
  // face map alone.
  const int added = destinationSet->AddElement();
  if (added < 0)
    return added;
  const int corners[3] = {a, b, c};
  destinationSet->SetFaceVertices(added, corners);
  if (destinationSet->HasAttribute(kShortA) && faceSet->HasAttribute(kShortA))
    destinationSet->SetValueUShort(kShortA, added, faceSet->GetValueUShort(kShortA, face));
  if (destinationSet->HasAttribute(kShortB) && faceSet->HasAttribute(kShortB))
    destinationSet->SetValueUShort(kShortB, added, faceSet->GetValueUShort(kShortB, face));
  if (destinationSet->HasAttribute(kFaceValue) && faceSet->HasAttribute(kFaceValue)) {
    int value = 0;
    faceSet->GetFaceAttr32(&value, face);
    destinationSet->SetFaceAttr32(added, &value);
  }
  // A new element comes back zeroed, which as a quad link would name face
  // 0; End pairs the copies that have partners.
  if (destinationSet->HasAttribute(kQuadLinks))
    destinationSet->ClearQuadLink(added);
  if (hasA)
    destinationSet->SetValueLong3(kCornerUVs, added, twLong3{{uvA[0], uvA[1], uvA[2]}});
  if (hasB)
    destinationSet->SetValueLong3(kSecondCornerUVs, added, twLong3{{uvB[0], uvB[1], uvB[2]}});
  lastFace_ = added;
  lastCorners_[0] = a;
  lastCorners_[1] = b;
  lastCorners_[2] = c;
  return added;
}

void theFaceCopyFunc::Apply(int face)
{
  if (!faceSet || !destinationSet || !vertexSet || face < 0)
    return;
  const int* stored = faceSet->GetFaceVertices(face);
  const int corner[3] = {stored[0], stored[1], stored[2]};
  int first[3], second[3];
  for (int k = 0; k < 3; ++k) {
    first[k] = MapOf(vertexSet, kFirstMap, corner[k]);
    second[k] = MapOf(vertexSet, kSecondMap, corner[k]);
  }
  int uvA[3], uvB[3];
  const bool hasA = CornerUVs(face, kCornerUVs, uvSetA_, false, uvA);
  const bool hasB = CornerUVs(face, kSecondCornerUVs, uvSetB_, true, uvB);
  // Texture corners must turn together with the face corners, or a reversed face would show its
  // image with corners 0 and 2 swapped.
  const int reversedA[3] = {uvA[2], uvA[1], uvA[0]};
  const int reversedB[3] = {uvB[2], uvB[1], uvB[0]};
  const bool allFirst = first[0] >= 0 && first[1] >= 0 && first[2] >= 0;
  const bool allSecond = second[0] >= 0 && second[1] >= 0 && second[2] >= 0;

  int made = -1;
  switch (faceMode) {
    case 0:
    case 4:
    case 5:
      if (allFirst)
        made = AddFace(face, first[0], first[1], first[2], uvA, hasA, uvB, hasB);
      break;
    case 1:
      if (allFirst)
        made = AddFace(face, first[2], first[1], first[0], reversedA, hasA, reversedB, hasB);
      break;
    case 2: {
      int copied = 0, missing = -1;
      for (int k = 0; k < 3; ++k) {
        if (first[k] >= 0)
          ++copied;
        else
          missing = k;
      }
      if (copied == 3) {
        // Only this first copy reaches the face map. The reversed twin below goes unrecorded, so
        // End pairs quads among the first copies alone.
        made = AddFace(face, first[0], first[1], first[2], uvA, hasA, uvB, hasB);
        if (allSecond)
          AddFace(face, second[2], second[1], second[0], reversedA, hasA, reversedB, hasB);
      } else if (copied == 2) {
        // The two copied corners in cyclic order, the uncopied one last: the
        // strip joins their first copies to their second ones.
        const int a = (missing + 1) % 3, b = (missing + 2) % 3;
        // The strip needs second copies of both corners; without them the face is dropped.
        if (second[a] < 0 || second[b] < 0)
          break;
        // With corner 0 uncopied, a is 1 and b is 2, giving the triangles (first1, first2,
        // second2) and (first1, second2, second1). In both, second2 takes the texture corner of
        // the uncopied corner, so the two agree along their shared diagonal.
        const int stripA[3] = {uvA[a], uvA[b], uvA[missing]};
        const int stripB[3] = {uvA[a], uvA[missing], uvA[b]};
        const int none[3] = {0, 0, 0};
        made = AddFace(face, first[a], first[b], second[b], stripA, hasA, none, hasB);
        AddFace(face, first[a], second[b], second[a], stripB, hasA, none, hasB);
      }
      break;
    }
    default:
      break;
  }
  // A face that produced nothing keeps its old entry, which is -1 after a fresh fill.
  if (made >= 0)
    faceSet->SetAttr12Value(face, static_cast<uint32_t>(made));
}

void theFaceCopyFunc::End()
{
  if (!faceSet || !destinationSet)
    return;
  if (faceSet->HasAttribute(kQuadLinks) && destinationSet->HasAttribute(kQuadLinks) &&
      faceSet->HasAttribute(kFirstMap)) {
    const int count = faceSet->GetNumElements();
    for (int f = 0; f < count; ++f) {
      if (!faceSet->IsElementUsed(f))
        continue;
      const int copy = MapOf(faceSet, kFirstMap, f);
      if (copy < 0)
        continue;
      const int link = faceSet->GetQuadLink(f);
      // Tested before the mask, since -1 taken as unsigned is the largest value and would pass for
      // a partner link.
      if (link == -1) {
        destinationSet->ClearQuadLink(copy);
      } else if (static_cast<uint32_t>(link) > kQuadPartnerMask) {
        // The low bits hold the partner's source index, which has to go through the face map as
        // well. If the partner was not copied, the copy stays unpaired, as AddFace left it.
        const int partner = static_cast<int>(static_cast<uint32_t>(link) & kQuadPartnerMask);
        const int partnerCopy = MapOf(faceSet, kFirstMap, partner);
        if (partnerCopy >= 0)
          destinationSet->SetQuadPartners(partnerCopy, copy);
      }
    }
  }
  // Deleted last, because the pairing above reads it.
  if (!callerKeepsMaps)
    faceSet->DeleteAttribute(kFirstMap);
}
