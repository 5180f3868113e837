/*
 * Puts one new vertex on each edge it receives and records it in a shared table that the face
 * split reads later. Begin fetches the UV sets, then Apply works out the weight, blends the
 * vertex, sets its flags, fills the table entry and constrains the position. AddUVPoints finishes
 * the entry with one or two UV points per set. The same weight serves vertex and UVs, so both sit
 * at the same ratio along the edge.
 */
#include "theInsertPointAndPerFaceTextureOnEdgeFunc.h"

#include "twApp.h"
#include "twPointSet.h"
#include "twSubdividePlacement.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <bit>

namespace theInsertPointDetail {

constexpr int kEdgePointBit = 4;
constexpr int kSeamBit = 6;
// Two faces whose own UVs of the edge differ by more than this (squared)
// lie on a texture seam.
constexpr double kSameUV = 1e-8;

}  // namespace theInsertPointDetail

float theInsertPointAndPerFaceTextureOnEdgeFunc::LowerWeight(const std::map<twEdgeKey, int>& tags, int lo, int hi)
{
  auto it = tags.find(twEdgeKey::AsGiven(lo, hi));
  if (it != tags.end())
    return std::bit_cast<float>(it->second);
  it = tags.find(twEdgeKey::AsGiven(hi, lo));
  if (it != tags.end())
    return 1.0f - std::bit_cast<float>(it->second);
  return 0.5f;
}

void theInsertPointAndPerFaceTextureOnEdgeFunc::Begin() { uvSets_.Fetch(mesh, faceSet); }

void theInsertPointAndPerFaceTextureOnEdgeFunc::Apply(int first, int second, float)
{
  using namespace theInsertPointDetail;
  // Selected edges arrive as they were stored; the table and the face
  // split know an edge by (smaller, larger).
  const int lo = first < second ? first : second;
  const int hi = first < second ? second : first;
  if (lo == hi || !vertexSet || !vertexSet->IsElementUsed(lo) || !vertexSet->IsElementUsed(hi))
    return;
  twEdgePoint& entry = (*table_)[twEdgeKey(lo, hi)];
  // The lookup creates an entry with point -1 for a new edge. A point already there means the edge
  // came before, perhaps the other way round, and a second vertex would leave the first one
  // orphaned.
  if (entry.point >= 0)
    return;

  const float wLo = LowerWeight(tags_, lo, hi);
  const int p = vertexSet->AddElement();
  const int sources[2] = {lo, hi};
  const float weights[2] = {wLo, 1.0f - wLo};
  vertexSet->BlendAttributes(p, 2, sources, weights);
  if (vertexSet->IsElementLocked(lo) && vertexSet->IsElementLocked(hi))
    vertexSet->SetElementLocked(p, true);
  vertexSet->SetElementFlagBit(p, kEdgePointBit);
  // The mark passes on to the new vertex so that both halves of a split seam edge still have two
  // seam ends.
  if (vertexSet->TestElementFlagBit(lo, kSeamBit) && vertexSet->TestElementFlagBit(hi, kSeamBit))
    vertexSet->SetElementFlagBit(p, kSeamBit);
  entry.point = p;
  entry.loWeight = wLo;

  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  const twSubdividePlacement placement(database, manager, vertexSet);
  if (placement.IsConstrained()) {
    const int seeds[2] = {first, second};
    placement.Place(p, seeds, 2, second);
  }
  AddUVPoints(lo, hi, wLo, entry);
}

void theInsertPointAndPerFaceTextureOnEdgeFunc::AddUVPoints(int lo, int hi, float wLo, twEdgePoint& entry)
{
  using namespace theInsertPointDetail;
  int faces[2] = {-1, -1};
  mesh->FindEdgeFaces(lo, hi, faces);
  for (int set = 0; set < twSubdivideUVSets::kSets; ++set) {
    if (!uvSets_.Has(set))
      continue;
    twVec2f firstUV(0.0f, 0.0f);
    bool haveFirst = false;
    for (const int f : faces) {
      // A slot left at -1 has no face, as on a border edge.
      if (f < 0 || !faceSet->IsElementUsed(f))
        continue;
      const int cLo = faceSet->GetCornerIndex(f, lo);
      const int cHi = faceSet->GetCornerIndex(f, hi);
      if (cLo < 0 || cHi < 0)
        continue;
      const twLong3 corners = uvSets_.Corners(set, f);
      // Each UV follows the vertex it belongs to, whichever way the face
      // runs the edge.
      const int sources[2] = {corners[cLo], corners[cHi]};
      const float weights[2] = {wLo, 1.0f - wLo};
      const twVec2f uv = wLo * uvSets_.UV(set, sources[0]) + (1.0f - wLo) * uvSets_.UV(set, sources[1]);
      if (!haveFirst) {
        // Slot 0 goes to the first face that has both corners, which need not be faces[0].
        entry.uv[set][0] = uvSets_.Blend(set, 2, sources, weights);
        firstUV = uv;
        haveFirst = true;
      } else {
        const twVec2f d = uv - firstUV;
        // The limit is on the squared distance, so UVs more than 0.0001 apart get their own point:
        // a gap of 0.001 gives 1e-6, which is above 1e-8. Otherwise slot 1 stays -1 and both faces
        // share slot 0.
        if (double(d.x) * d.x + double(d.y) * d.y > kSameUV)
          entry.uv[set][1] = uvSets_.Blend(set, 2, sources, weights);
      }
    }
  }
}
