#include "thePointCopyFunc.h"

#include "twApp.h"
#include "twAppearance.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace {

using twMeshTask::kFirstMap;
using twMeshTask::kFirstScratch;
using twMeshTask::kLastScratch;
using twMeshTask::kSecondMap;
using twVertexAttr::kConstrainedPoints;
using twVertexAttr::kPositions;
constexpr int kLastCopiedPointAttribute = 595;
constexpr int kUVSetA = 352;
constexpr int kUVSetB = 474;

using twMeshTask::Finite;

// The unit normal of the plane; a zero normal gives (0, 0, 1), as the
// normalisation of the vector types does.
twVec3f UnitNormal(const twPlane3f& plane)
{
  const twVec3d n(plane.normal);
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0) || !std::isfinite(length))
    return {0, 0, 1};
  return twVec3f(static_cast<float>(n.x / length), static_cast<float>(n.y / length),
                 static_cast<float>(n.z / length));
}

}  // namespace

// Nearest-point queries over a growing set of points on a uniform grid
// whose cells are a little wider than the search radius, so that a point
// strictly within the radius always lies in one of the 27 cells around the
// query.  Answers as the point set's closest-point search does (nearest
// strictly closer than the radius, distances squared in float) and breaks
// ties towards the lower element index, which the tree leaves open.  Cell
// keys wrap at 2^21 per axis: far cells that alias only share a bucket.
class thePointCopyFunc::WeldGrid {
public:
  explicit WeldGrid(float radius) : radius_(radius)
  {
    const double cell = static_cast<double>(radius) * (1.0 + 1e-3);
    inverse_ = cell > 0 && std::isfinite(cell) ? 1.0 / cell : 0.0;
    slots_.assign(1024, Slot{});
  }

  void Insert(const twVec3f& p, int index)
  {
    if (!Finite(p))
      return;
    if ((used_ + 1) * 2 > slots_.size())
      Grow();
    const uint64_t key = KeyOf(Cell(p.x), Cell(p.y), Cell(p.z));
    Slot& slot = Find(key);
    if (slot.head < 0) {
      slot.key = key;
      ++used_;
    }
    entries_.push_back(Entry{p, index, slot.head});
    slot.head = static_cast<int>(entries_.size()) - 1;
  }

  int Nearest(const twVec3f& p) const
  {
    if (!Finite(p) || !(radius_ > 0))
      return -1;
    const float limit = radius_ * radius_;
    float best = limit;
    int found = -1;
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (int64_t dz = -1; dz <= 1; ++dz)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          const Slot& slot = Find(KeyOf(cx + dx, cy + dy, cz + dz));
          for (int e = slot.head; e >= 0; e = entries_[e].next) {
            const Entry& q = entries_[e];
            const float ex = p.x - q.p.x, ey = p.y - q.p.y, ez = p.z - q.p.z;
            const float d = ex * ex + ey * ey + ez * ez;
            if (d < best || (d == best && found >= 0 && q.index < found)) {
              best = d;
              found = q.index;
            }
          }
        }
    return found;
  }

private:
  struct Slot {
    uint64_t key = 0;
    int head = -1;
  };
  struct Entry {
    twVec3f p;
    int index;
    int next;
  };

  int64_t Cell(float x) const
  {
    const double c = std::floor(static_cast<double>(x) * inverse_);
    return static_cast<int64_t>(std::clamp(c, -1e15, 1e15));
  }

  static uint64_t KeyOf(int64_t x, int64_t y, int64_t z)
  {
    constexpr uint64_t mask = (uint64_t(1) << 21) - 1;
    return (uint64_t(x) & mask) | ((uint64_t(y) & mask) << 21) | ((uint64_t(z) & mask) << 42);
  }

  static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20); }

  Slot& Find(uint64_t key) { return const_cast<Slot&>(static_cast<const WeldGrid*>(this)->Find(key)); }
  const Slot& Find(uint64_t key) const
  {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.head < 0 || slot.key == key)
        return slot;
    }
  }

  void Grow()
  {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.head >= 0)
        Find(slot.key) = slot;
  }

  float radius_;
  double inverse_ = 0;
  size_t used_ = 0;
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
};

thePointCopyFunc::thePointCopyFunc(twTriMesh* destination, twPointSet* destinationPoints, int mode, int maps)
    : destinationMesh(destination), destinationSet(destinationPoints), copyMode(mode), copyMaps(maps)
{
}

thePointCopyFunc::~thePointCopyFunc() = default;

void thePointCopyFunc::Begin()
{
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  source_ = vertexSet;
  sourceMesh_ = mesh;
  constraintMesh_ = nullptr;
  weldGrid_.reset();
  sourceDiagonal_ = 0.0f;
  if (!source_ || !destinationSet)
    return;

  sourceIsTexture_ = false;
  uvAttribute_ = -1;
  if (sourceMesh_) {
    if (source_ == sourceMesh_->GetExtraPointSetA()) {
      sourceIsTexture_ = true;
      uvAttribute_ = kUVSetA;
    } else if (source_ == sourceMesh_->GetExtraPointSetB()) {
      sourceIsTexture_ = true;
      uvAttribute_ = kUVSetB;
    }
  }
  // A mesh's vertices copied into a texture-coordinate set (their per-vertex
  // coordinates becoming corner coordinates) must not overwrite the vertex
  // map the faces are copied through: that copy is recorded as the second.
  intoTextureSet_ = !sourceIsTexture_ && destinationMesh && destinationSet != destinationMesh->GetPointSetSlot(0);
  hasPositions_ = source_->HasAttribute(kPositions);
  const bool sideMode = copyMode == kPositiveSide || copyMode == kNegativeSide;
  placement_ = sideMode && !sourceIsTexture_ && !intoTextureSet_ ? twMeshPlacement(sourceMesh_) : twMeshPlacement();
  storedPlane_ = placement_.Stored(plane);

  if (destinationSet->GetNumLiveElements() == 0 && !callerKeepsMaps)
    destinationSet->SetCapacityScaled(static_cast<uint32_t>(source_->GetNumElements()), 1.0f);
  // Scratch ids are the run's own; they are never carried into a copy.
  for (int id = 0; id <= kLastCopiedPointAttribute; ++id)
    if ((id < kFirstScratch || id > kLastScratch) && source_->HasAttribute(id) && !destinationSet->HasAttribute(id))
      destinationSet->CreateAttribute(id);

  for (const int map : {kFirstMap, kSecondMap}) {
    if (map == kSecondMap && copyMaps < 2 && !intoTextureSet_)
      continue;
    if (callerKeepsMaps && source_->HasAttribute(map))
      continue;
    source_->CreateAttribute(map);
    source_->FillAttribute(map, 0xFF);
  }

  if (!sourceIsTexture_ && sourceMesh_) {
    const int constraining = sourceMesh_->GetConstraintMeshId(kConstrainedPoints);
    if (constraining >= 0) {
      twSurfaceMgr* meshes = manager ? manager : (database_ ? database_->GetSurfaceMgr() : nullptr);
      constraintMesh_ = meshes ? meshes->GetMesh(constraining) : nullptr;
    }
  }

  if ((copyMode != kWeld && copyMode != kShell) || !hasPositions_)
    return;
  twVec3f lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max());
  twVec3f hi = -lo;
  bool any = false;
  int i = 0;
  for (source_->GetFirstElement(i); i < source_->GetNumElements(); source_->GetNextElement(i)) {
    const twVec3f& p = *source_->GetPoint(i);
    if (!Finite(p))
      continue;
    any = true;
    lo = twVec3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = twVec3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }

  if (copyMode == kShell && any) {
    const twVec3d span(hi - lo);
    sourceDiagonal_ = static_cast<float>(std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z));
  }

  if (copyMode == kWeld && destinationSet->HasAttribute(kPositions)) {
    weldGrid_ = std::make_unique<WeldGrid>(tolerance);
    // Only destination vertices within the tolerance of the source's box
    // can take one of its vertices; the vertices it adds enter as they come.
    const float reach = tolerance * 1.01f;
    const bool bounded = std::isfinite(reach);
    int j = 0;
    for (destinationSet->GetFirstElement(j); j < destinationSet->GetNumElements(); destinationSet->GetNextElement(j)) {
      const twVec3f& p = *destinationSet->GetPoint(j);
      if (bounded && (p.x < lo.x - reach || p.x > hi.x + reach || p.y < lo.y - reach || p.y > hi.y + reach ||
                      p.z < lo.z - reach || p.z > hi.z + reach))
        continue;
      weldGrid_->Insert(p, j);
    }
  }
}

bool thePointCopyFunc::Apply(int vertex)
{
  try {
    ApplyOne(vertex);
  } catch (...) {
    // One vertex that cannot be copied must not end the walk.
  }
  return true;
}

bool thePointCopyFunc::ApplyOne(int v)
{
  if (!source_ || !destinationSet)
    return false;
  const int map = intoTextureSet_ ? kSecondMap : kFirstMap;
  if (!hasPositions_) {
    // Texture coordinates and other sets without positions are copied as
    // they are, whatever the mode.
    CopyVertex(v, nullptr, map);
    return true;
  }

  const twVec3f p = *source_->GetPoint(v);
  const twVec3f n = UnitNormal(plane);
  // The side is judged by the plane as given; reflections and projections
  // use its unit normal, whatever length the caller's normal has.
  const float d = plane.SignedDistance(p);
  const float along = (p - plane.origin).Dot(n);
  const twVec3f projected = p - n * along;
  const twVec3f mirrored = p - n * (2.0f * along);

  switch (copyMode) {
    case kCopy:
      CopyVertex(v, nullptr, map);
      break;
    case kWeld: {
      const int found = weldGrid_ ? weldGrid_->Nearest(p) : -1;
      if (found >= 0) {
        source_->SetAttr12Value(v, static_cast<uint32_t>(found));
        ++welded_;
      } else {
        const int added = CopyVertex(v, nullptr, map);
        if (weldGrid_ && added >= 0)
          weldGrid_->Insert(p, added);
      }
      break;
    }
    case kMirror: {
      const int added = CopyVertex(v, &mirrored, map);
      if (reattach && added >= 0)
        ReattachVertex(added);
      break;
    }
    case kMirrorMerge:
      if (d < 0) {
        CopyVertex(v, nullptr, kFirstMap);
        CopyVertex(v, &mirrored, kSecondMap);
      }
      break;
    case kCap:
      if (d < 0) {
        CopyVertex(v, nullptr, kFirstMap);
        CopyVertex(v, &projected, kSecondMap);
      }
      break;
    case kShell:
      if (d < 0) {
        CopyVertex(v, nullptr, kFirstMap);
        const twVec3f shell = ShellPoint(v, p, projected);
        CopyVertex(v, &shell, kSecondMap);
      }
      break;
    case kPositiveSide:
    case kNegativeSide: {
      // Judged and copied where the mesh is placed (see the header).
      const float side = placement_.IsSet() ? storedPlane_.SignedDistance(p) : d;
      if (copyMode == kPositiveSide ? side >= 0 : side <= 0) {
        const twVec3f placed = placement_.Placed(p);
        CopyVertex(v, placement_.IsSet() ? &placed : nullptr, map);
      }
      break;
    }
    case kOffset: {
      const twVec3f moved = p + source_->GetNormal(v, 0) * tolerance;
      CopyVertex(v, &moved, map);
      break;
    }
    case kTranslate: {
      const twVec3f moved = p + translation;
      CopyVertex(v, &moved, map);
      break;
    }
    default:
      break;
  }
  return true;
}

int thePointCopyFunc::CopyVertex(int v, const twVec3f* position, int mapAttribute)
{
  const int added = destinationSet->AddElementFrom(source_, v);
  if (added < 0)
    return added;
  if (position && destinationSet->HasAttribute(kPositions))
    destinationSet->SetPointV(added, position);
  if (mapAttribute == kSecondMap)
    source_->SetAttr13Value(v, static_cast<uint32_t>(added));
  else
    source_->SetAttr12Value(v, static_cast<uint32_t>(added));
  return added;
}

bool thePointCopyFunc::SourceVertexWithin(const twVec3f& p, float radius) const
{
  return source_->FindClosestPoint(&p.x, radius, false, 255, 0) >= 0;
}

twVec3f thePointCopyFunc::ShellPoint(int v, const twVec3f& /*p*/, const twVec3f& q)
{
  const float t = tolerance;
  // A thickness that gives no step stays on the plane; refusing it is the
  // task's business, looping on it is never the functor's.
  if (!(t > 0) || !std::isfinite(t) || !Finite(q))
    return q;
  if (SourceVertexWithin(q, t))
    return q;
  if (sourceMesh_) {
    for (int neighbour : sourceMesh_->GetVertexNeighbours(v))
      if (plane.SignedDistance(*source_->GetPoint(neighbour)) >= 0)
        return q;

    // Where the surface itself comes within t of q (between its vertices),
    // the copy stays on the plane too.
    int start = source_->FindClosestPoint(&q.x, 10.0f * t, false, 255, 0);
    if (start < 0)
      start = v;
    ConstrainedPointEx seed;
    seed.point.kind = 1;
    seed.point.meshId = sourceMesh_->GetIndex();
    seed.point.element = start;
    const twVec3f& at = *source_->GetPoint(start);
    seed.position[0] = at.x;
    seed.position[1] = at.y;
    seed.position[2] = at.z;
    ConstrainedPoint found;
    twVec3f s;
    if (sourceMesh_->FindSurfacePoint({seed}, &found, &q, true, false) &&
        sourceMesh_->GetSurfacePointPosition(found, s, 0) && Finite(s)) {
      const twVec3d gap(s - q);
      if (std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) <= t)
        return q;
    }
  }

  // March down from the plane until the surface is within t, never further
  // than the source's extent: a surface that does not come back within t
  // leaves the copy on the plane.
  const twVec3f down = -UnitNormal(plane);
  const float step = 0.5f * t;
  const double limit = static_cast<double>(sourceDiagonal_) + t;
  twVec3f outer = q;
  twVec3f inner = q;
  bool reached = false;
  for (double travelled = step; travelled <= limit + step; travelled += step) {
    const twVec3f next = q + down * static_cast<float>(travelled);
    if (SourceVertexWithin(next, t)) {
      inner = next;
      reached = true;
      break;
    }
    outer = next;
  }
  if (!reached)
    return q;

  const float factor = secondFactor > 0 && std::isfinite(secondFactor) ? secondFactor : 0.01f;
  const double close = static_cast<double>(factor) * t;
  for (int round = 0; round < 64; ++round) {
    const twVec3d gap(inner - outer);
    if (std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) < close)
      break;
    const twVec3f middle = (inner + outer) * 0.5f;
    if (SourceVertexWithin(middle, t))
      inner = middle;
    else
      outer = middle;
  }
  return outer;
}

void thePointCopyFunc::ReattachVertex(int added)
{
  if (!constraintMesh_ || !database_)
    return;
  const twVec3f at = *destinationSet->GetPoint(added);
  ConstrainedPoint surface = constraintMesh_->GetClosestSurfacePoint(&at, 1e20f, false);
  if (surface.kind == 255)
    return;
  if (destinationSet->HasAttribute(kConstrainedPoints))
    destinationSet->SetAttr32Value(added, &surface);
  float exact[3];
  if (database_->GetPickPosition(&surface, exact, 0, true)) {
    const twVec3f moved(exact[0], exact[1], exact[2]);
    destinationSet->SetPointV(added, &moved);
  }
}

void thePointCopyFunc::End()
{
  if (!source_ || !destinationSet)
    return;
  if (sourceIsTexture_)
    CopyTexturePointSetExtras();
  else if (!intoTextureSet_)
    CopyVertexSetExtras();
}

void thePointCopyFunc::CopyTexturePointSetExtras()
{
  // An existing set keeps its own image and parameters: they describe the
  // coordinates it already holds.
  if (!destinationIsNew)
    return;
  if (source_->HasAttribute(uvAttribute_) && destinationSet->HasAttribute(uvAttribute_))
    for (int selector = 0; selector < 2; ++selector)
      if (const void* value = source_->GetAttributeParam(uvAttribute_, selector))
        destinationSet->SetAttributeParam(uvAttribute_, selector, value);
  twAppearance* from = source_->GetAppearance();
  twAppearance* to = destinationSet->GetAppearance();
  if (from && to)
    to->SetTextureId(0, from->GetTextureId(0));
  const int planes = source_->GetNumClipPlanes();
  for (int k = 0; k < planes; ++k) {
    const twPlane3d clip = source_->GetClipPlane(k);
    const int id = source_->GetClipPlaneId(k);
    if (k < destinationSet->GetNumClipPlanes())
      destinationSet->SetClipPlane(k, id, &clip);
    else
      destinationSet->AddClipPlane(id, &clip);
  }
}

void thePointCopyFunc::CopyVertexSetExtras()
{
  // Seams name vertices: they follow the copy, and an edge whose end was
  // not copied is no edge of the copy.
  if (sourceMesh_ && destinationMesh && sourceMesh_ != destinationMesh && source_->HasAttribute(kFirstMap)) {
    const std::map<int, int> seams = sourceMesh_->GetTextureSeamEdges();
    if (!seams.empty()) {
      std::map<int, int> mapped = destinationMesh->GetTextureSeamEdges();
      const int count = source_->GetNumElements();
      for (const auto& [a, b] : seams) {
        if (a < 0 || b < 0 || a >= count || b >= count)
          continue;
        const int ma = static_cast<int>(source_->GetAttr12Value(a));
        const int mb = static_cast<int>(source_->GetAttr12Value(b));
        if (ma >= 0 && mb >= 0 && ma != mb)
          mapped.emplace(ma, mb);
      }
      destinationMesh->SetTextureSeamEdges(mapped);
    }
  }

  // A mesh that existed before the copy keeps its own look, frames and
  // alignment; only a mesh made for the copy takes the source's.
  if (!destinationIsNew)
    return;
  destinationSet->SetKind(source_->GetKind());
  if (sourceMesh_ && destinationMesh && sourceMesh_ != destinationMesh) {
    twAppearance* from = sourceMesh_->GetAppearance();
    twAppearance* to = destinationMesh->GetAppearance();
    if (from && to)
      to->Assign(*from);
  }
  twVec3f vector;
  source_->GetVector(vector, 0);
  destinationSet->SetVector(0, vector);
  float m[16];
  source_->GetMatrix(m, 0);
  destinationSet->SetMatrix(0, m);
  // Both bases keep a transform: the keyed one places the geometry, the
  // alignment one records where the scan was aligned to.
  twXformf placement;
  static_cast<twComplexObject*>(source_)->GetTransform(placement.m, 0);
  twXformf alignment;
  static_cast<twAlignmentField*>(source_)->GetTransform(alignment.m);
  if (placement_.IsSet()) {
    // The copies hold placed positions: the placement is spent on them.
    const twXformf identity;
    static_cast<twComplexObject*>(destinationSet)->SetTransform(0, identity.m);
    static_cast<twAlignmentField*>(destinationSet)->SetTransform((placement * alignment).m);
  } else {
    static_cast<twComplexObject*>(destinationSet)->SetTransform(0, placement.m);
    static_cast<twAlignmentField*>(destinationSet)->SetTransform(alignment.m);
  }

  const bool reflect = copyMode >= kMirror && copyMode <= kShell;
  const twVec3f n = UnitNormal(plane);
  const int landmarks = source_->GetNumLandmarks();
  for (int i = 0; i < landmarks; ++i) {
    double l[3];
    source_->GetLandmark(l, i);
    if (reflect) {
      // As a vector: the reflection of origin + landmark, less the origin.
      const twVec3f vec(static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2]));
      const twVec3f r = vec - n * (2.0f * vec.Dot(n));
      l[0] = r.x, l[1] = r.y, l[2] = r.z;
    }
    destinationSet->SetLandmark(i, l[0], l[1], l[2], false);
  }
}
