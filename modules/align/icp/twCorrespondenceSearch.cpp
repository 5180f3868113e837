/*
 * Pairs sampled points of a moving mesh or cloud with their closest points on a partner, and trims
 * the worst pairs by distance. Both public searches go through one template, which moves a sample
 * into world space, queries in the partner's own frame and stores the results in world space.
 * Workers only collect hits per chunk; the calling thread then applies the boundary rule and fills
 * the parallel arrays. TrimPairs works on those arrays afterwards and must keep them parallel.
 */
#include "twCorrespondenceSearch.h"

#include "twChunkWorkers.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace twCorrespondenceSearchDetail {

// The object's placement and the rigid inverse of it, with the identity
// flags the searches skip work by.
struct Frames {
  twXformf forward;
  twXformf back;
  bool forwardIdentity = true;
  bool backIdentity = true;
};

Frames FramesOf(twComplexObject* object)
{
  Frames f;
  object->GetTransform(f.forward.m, 0);
  f.forwardIdentity = f.forward.IsIdentity();
  // The rigid inverse is right only for rotation plus translation, so a placement that contains
  // scale would send queries to the wrong spot.
  twMat4f inverse = ToMat4f(f.forward);
  twMat4f::InvertRigid(inverse.m);
  f.back = ToXformf(inverse);
  f.backIdentity = f.back.IsIdentity();
  return f;
}

// Samples per chunk of the parallel search: small enough that a few
// thousand samples still spread over the workers, large enough that a
// chunk outweighs handing it out.
constexpr int kChunk = 1024;

// What a worker finds for one sample; the boundary rule is applied later,
// in the calling thread, because the mesh's fan walk is not safe to share.
struct Hit {
  int sample;
  int partner;
  twVec3f moving;
  twVec3f found;
  twVec3f normal;
};

// The common walk of both searches; `accept` holds the boundary rule.
template <class Accept>
void Search(float maxDistance, bool byNormal, bool withNormals, twPointSet* movingSet, twComplexObject* moving,
            twPointSet* partnerSet, twComplexObject* partner, const std::vector<int>& samples, twAlignPairs& pairs,
            int workers, Accept accept)
{
  // Old pairs are dropped before the inputs are checked, so a missing set or an empty sample list
  // yields an empty result and not the previous one.
  pairs.Clear();
  pairs.movingIndices.reserve(samples.size());
  pairs.partnerIndices.reserve(samples.size());
  pairs.moving.reserve(samples.size());
  pairs.partner.reserve(samples.size());
  if (withNormals)
    pairs.normals.reserve(samples.size());
  if (!movingSet || !partnerSet || samples.empty())
    return;
  const Frames m = FramesOf(moving);
  const Frames p = FramesOf(partner);
  // The partner's tree is built on first use; build it here, before any
  // worker queries it.
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  partnerSet->FindClosestPoint(origin, 0.0f, true, 255, 0);

  const int count = static_cast<int>(samples.size());
  // Rounds up so the last, partly filled chunk counts: 2500 samples give 3 chunks, the third
  // covering samples 2048 to 2499.
  const int chunks = (count + kChunk - 1) / kChunk;
  std::vector<std::vector<Hit>> found(static_cast<size_t>(chunks));
  twChunkWorkers::Run(chunks, workers, [&](int chunk) {
    std::vector<Hit>& hits = found[static_cast<size_t>(chunk)];
    const int end = std::min(count, (chunk + 1) * kChunk);
    hits.reserve(static_cast<size_t>(end - chunk * kChunk));
    for (int k = chunk * kChunk; k < end; ++k) {
      const int i = samples[static_cast<size_t>(k)];
      // The point is dereferenced unchecked, so samples must hold valid indices of the moving set.
      twVec3f point = *movingSet->GetPoint(i);
      twVec3f normal = byNormal ? movingSet->GetNormal(i, 0) : twVec3f(0, 0, 1);
      if (!m.forwardIdentity) {
        point = m.forward.TransformPoint(point);
        normal = m.forward.TransformVector(normal);
      }
      twVec3f query = point;
      twVec3f queryNormal = normal;
      if (!p.backIdentity) {
        // Only the query goes into the partner's frame; the world-space point is kept for the
        // pair. maxDistance needs no conversion because a rigid move preserves lengths.
        query = p.back.TransformPoint(point);
        queryNormal = p.back.TransformVector(normal);
      }
      const int j = byNormal
                        ? partnerSet->FindClosestPointByNormal(&query.x, &queryNormal.x, maxDistance, true, 255, 0)
                        : partnerSet->FindClosestPoint(&query.x, maxDistance, true, 255, 0);
      // A sample with no partner in range produces no hit, so there can be fewer pairs than
      // samples.
      if (j < 0)
        continue;
      Hit hit{i, j, point, *partnerSet->GetPoint(j), twVec3f(0, 0, 1)};
      if (!p.forwardIdentity)
        hit.found = p.forward.TransformPoint(hit.found);
      if (withNormals) {
        hit.normal = partnerSet->GetNormal(j, 0);
        if (!p.forwardIdentity)
          hit.normal = p.forward.TransformVector(hit.normal);
      }
      hits.push_back(hit);
    }
  });

  // Chunks are read in order and hits within a chunk follow the sample order, so the pairs come
  // out in sample order at any thread count.
  for (const std::vector<Hit>& hits : found)
    for (const Hit& hit : hits) {
      // A refused partner drops the sample altogether; no second-closest point is looked up.
      if (!accept(hit.partner))
        continue;
      pairs.movingIndices.push_back(hit.sample);
      pairs.partnerIndices.push_back(hit.partner);
      pairs.moving.push_back(hit.moving);
      pairs.partner.push_back(hit.found);
      if (withNormals)
        pairs.normals.push_back(hit.normal);
    }
}

}  // namespace twCorrespondenceSearchDetail

bool twCorrespondenceSearch::BoxesOverlap(const twBox3f& a, const twBox3f& b)
{
  // Boxes that merely touch count as overlapping: a maximum of 1 against a minimum of 1 is not
  // less, so no axis separates them.
  return !(a.max.x < b.min.x || a.max.y < b.min.y || a.max.z < b.min.z || b.max.x < a.min.x ||
           b.max.y < a.min.y || b.max.z < a.min.z);
}

void twCorrespondenceSearch::FindMeshCorrespondences(float maxDistance, bool allowBoundary, bool ignoreNormal,
                                                     twTriMesh* moving, twTriMesh* partner,
                                                     const std::vector<int>& samples, twAlignPairs& pairs,
                                                     bool withNormals, int workers)
{
  twPointSet* movingSet = moving ? moving->GetPointSetSlot(0) : nullptr;
  twPointSet* partnerSet = partner ? partner->GetPointSetSlot(0) : nullptr;
  // ignoreNormal affects the search alone; withNormals separately decides whether partner normals
  // are stored. The lambda may use partner unchecked because it runs only for hits, which need a
  // partner set.
  twCorrespondenceSearchDetail::Search(maxDistance, !ignoreNormal, withNormals, movingSet, moving, partnerSet,
                                       partner, samples, pairs, workers, [&](int j) {
                                         return allowBoundary || partner->GetVertexFanState(j) == 0;
                                       });
}

void twCorrespondenceSearch::FindCloudCorrespondences(float maxDistance, twPointSet* moving, twPointSet* partner,
                                                      const std::vector<int>& samples, twAlignPairs& pairs,
                                                      bool withNormals, int workers)
{
  // One flag serves both purposes here: withNormals makes the search compare normals and also
  // stores the partner's normals.
  twCorrespondenceSearchDetail::Search(maxDistance, withNormals, withNormals, moving, moving, partner, partner,
                                       samples, pairs, workers, [](int) { return true; });
}

// Returns the largest distance kept. With a trim of 0 the pairs stay untouched and 1e33 stands for
// no limit; with no pairs the result is 0.
float twCorrespondenceSearch::TrimPairs(int trimPercent, twAlignPairs& pairs, bool withNormals)
{
  if (trimPercent == 0)
    return 1e33f;
  const int n = pairs.Count();
  if (n == 0)
    return 0.0f;
  std::vector<double> squared(n);
  for (int i = 0; i < n; ++i) {
    const twVec3f d = pairs.partner[i] - pairs.moving[i];
    squared[i] = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
  }
  // The selection below reorders its input, so it works on a copy while squared stays parallel to
  // the pairs.
  std::vector<double> a = squared;
  const double f = (100 - trimPercent) * 0.01;
  // Position of the last distance to keep: 10 pairs trimmed by 20 percent give 9.5 * 0.8 = 7.6, so
  // k is 7 and the eighth smallest distance is the limit. At 100 percent k is 0 and the closest
  // pair survives.
  int k = static_cast<int>((n - 0.5) * f);
  // A percentage above 100 would aim before the first pair.
  k = std::max(0, std::min(k, n - 1));
  // Hoare's FIND: afterwards a[k] is the k-th smallest value.
  int left = 0, right = n - 1;
  while (left < right) {
    const double x = a[k];
    int i = left, j = right;
    do {
      while (a[i] < x)
        ++i;
      while (x < a[j])
        --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Only the side that contains k is split again. If k lies between j and i, both bounds move
    // past each other and the loop ends.
    if (j < k)
      left = i;
    if (k < i)
      right = j;
  }
  const double t = a[k];
  // The optional arrays are compacted only when they match the pair count, so one left empty is
  // not indexed. movingIndices has no such test and must be as long as moving.
  const bool partnerIndices = static_cast<int>(pairs.partnerIndices.size()) == n;
  const bool normals = withNormals && static_cast<int>(pairs.normals.size()) == n;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // Ties with the limit stay, so more pairs than planned can remain: squares 1, 4, 4, 9 trimmed
    // by 50 percent give k = 1 and a limit of 4, which keeps three. The negated test also drops a
    // NaN distance.
    if (!(squared[i] <= t))
      continue;
    // Compacts in place and keeps the order; kept never runs ahead of i, so no pair is overwritten
    // before it has been read.
    pairs.movingIndices[kept] = pairs.movingIndices[i];
    if (partnerIndices)
      pairs.partnerIndices[kept] = pairs.partnerIndices[i];
    pairs.moving[kept] = pairs.moving[i];
    pairs.partner[kept] = pairs.partner[i];
    if (normals)
      pairs.normals[kept] = pairs.normals[i];
    ++kept;
  }
  pairs.movingIndices.resize(kept);
  if (partnerIndices)
    pairs.partnerIndices.resize(kept);
  pairs.moving.resize(kept);
  pairs.partner.resize(kept);
  if (normals)
    pairs.normals.resize(kept);
  return static_cast<float>(std::sqrt(t));
}
