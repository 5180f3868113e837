/*
 * Answers neighbourhood queries from a cache that fills itself on demand. List, Set and Fan share
 * Lookup, which finds the vertex's entry in a paged table and, on the first request, gathers the
 * ring into a scratch buffer and has Keep copy it to storage that stays put. Bind must come first,
 * as an unbound object answers with empty spans. A query writes the pages and the shared scratch
 * buffer, so one object must not be queried from two threads at once.
 */
#include "twVertexRings.h"

#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twTriMesh.h"
#include "twSortUnique.h"
#include "twTriSet.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBlockBytes = 1u << 20;
using twFaceAttr::kQuadLinks;
// Any of the top four bits marks the second face of a pair.
using twMeshTask::kQuadPartnerMask;

enum Kind { kList, kSet, kFan };

}  // namespace

twVertexRings::twVertexRings() = default;
twVertexRings::~twVertexRings() = default;

void twVertexRings::Bind(twTriMesh* mesh, twTriSet* faces, int vertexCount)
{
  const int faceCount = faces ? faces->GetNumElements() : 0;
  // Only the pointers and the two counts are compared. Faces changed in place with their count
  // unchanged look the same here, which is why such a caller needs Reset.
  if (mesh == mesh_ && faces == faces_ && vertexCount == vertexCount_ && faceCount == faceCount_)
    return;
  Reset();
  mesh_ = mesh;
  faces_ = faces;
  vertexCount_ = std::max(vertexCount, 0);
  faceCount_ = faceCount;
  quads_ = faces && faces->HasAttribute(kQuadLinks);
}

// The pages go together with the pool and the oversized blocks, because their entries point into
// that storage. Spans handed out earlier end here too.
void twVertexRings::Reset()
{
  list_.Clear();
  set_.Clear();
  fan_.Clear();
  pool_.reset();
  oversized_.clear();
  mesh_ = nullptr;
  faces_ = nullptr;
  vertexCount_ = 0;
  faceCount_ = 0;
  quads_ = false;
}

std::span<const int> twVertexRings::List(int vertex) { return Lookup(list_, vertex, kList); }
std::span<const int> twVertexRings::Set(int vertex) { return Lookup(set_, vertex, kSet); }
std::span<const int> twVertexRings::Fan(int vertex) { return Lookup(fan_, vertex, kFan); }

const int* twVertexRings::Keep(const int* values, size_t n)
{
  if (n == 0)
    return nullptr;
  if (!pool_)
    pool_ = std::make_unique<twBlockPool>(kBlockBytes);
  const size_t bytes = n * sizeof(int);
  // With four-byte ints a block holds 262144 of them. A longer ring, or one the pool returns null
  // for, gets an allocation of its own.
  void* at = bytes <= kBlockBytes ? pool_->Take(static_cast<uint32_t>(bytes)) : nullptr;
  if (!at) {
    oversized_.push_back(std::make_unique<int[]>(n));
    at = oversized_.back().get();
  }
  std::memcpy(at, values, bytes);
  return static_cast<const int*>(at);
}

std::span<const int> twVertexRings::Lookup(Cache& cache, int vertex, int kind)
{
  if (!mesh_ || vertex < 0 || vertex >= vertexCount_)
    return {};
  constexpr int kPageSize = 1 << kPageBits;
  // Rounded up to whole pages: 130 vertices give (130 + 63) >> 6 = 3 pages, and vertex 129 is slot
  // 1 of page 2.
  if (cache.pages.empty())
    cache.pages.resize((static_cast<size_t>(vertexCount_) + kPageSize - 1) >> kPageBits);
  std::unique_ptr<Entry[]>& page = cache.pages[static_cast<size_t>(vertex) >> kPageBits];
  if (!page) {
    page = std::make_unique<Entry[]>(kPageSize);
    // make_unique zeroes the entries, and a count of 0 would pass for a gathered, empty ring, so
    // each must be set to -1.
    std::fill_n(page.get(), kPageSize, Entry{nullptr, -1});
  }
  Entry& entry = page[vertex & (kPageSize - 1)];
  if (entry.count >= 0)
    return {entry.start, static_cast<size_t>(entry.count)};

  // The mesh's answers live in its buffers, which the next query reuses:
  // each is copied before anything else is asked.
  switch (kind) {
    case kList: {
      const std::vector<int>& ring = mesh_->GetVertexNeighbours(vertex);
      scratch_.assign(ring.begin(), ring.end());
      break;
    }
    case kFan: {
      const std::vector<int>& fan = mesh_->GetVertexFaces(vertex);
      scratch_.assign(fan.begin(), fan.end());
      break;
    }
    default: {
      const std::vector<int>& ring = mesh_->GetVertexNeighbours(vertex);
      scratch_.assign(ring.begin(), ring.end());
      // A vertex with an empty ring stays without neighbours, even if the faces carry quad links.
      if (!scratch_.empty() && quads_) {
        const auto* links = static_cast<const int32_t*>(faces_->GetAttributeData(kQuadLinks));
        const std::vector<int>& fan = mesh_->GetVertexFaces(vertex);
        for (const int f : fan) {
          if (f < 0 || f >= faceCount_ || links[f] == -1)
            continue;
          // The far corner of the quad is a neighbour across the diagonal.
          const int partner = static_cast<int>(static_cast<uint32_t>(links[f]) & kQuadPartnerMask);
          if (partner < 0 || partner >= faceCount_ || !faces_->IsElementUsed(partner))
            continue;
          const int* corners = faces_->GetFaceVertices(partner);
          for (int k = 0; k < 3; ++k)
            if (corners[k] != vertex)
              scratch_.push_back(corners[k]);
        }
      }
      // The partner also brings in corners the ring already has. For vertex 0 with face (0, 1, 2)
      // and partner (2, 1, 3), the loop adds 2, 1 and 3, of which only 3 is new.
      twSortUnique(scratch_);
      break;
    }
  }
  entry.start = Keep(scratch_.data(), scratch_.size());
  entry.count = static_cast<int32_t>(scratch_.size());
  return {entry.start, scratch_.size()};
}
