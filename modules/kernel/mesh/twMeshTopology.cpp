// Building the topology of a triangle mesh from bare vertex triples.
//
// The method, stage by stage: every vertex gets the list of its faces
// (vertex attribute 72); the lists are put into fan order, counter-clockwise
// around the vertex, and a vertex carrying more than one fan (a bow-tie, two
// surfaces touching at a point) is split into one vertex per fan, so that
// afterwards every vertex has exactly one fan, closed or open.  Linking then
// writes, for each vertex, only the neighbour entries of the edges that start
// at it; an edge is written from its start vertex alone, so the entries left
// at -1 are exactly the boundary edges, the first edge of every open fan.
// Those are traced into hole records.
//
// Invariants after a build: no live face has a -1 entry; an entry is a face
// whose entry for the same edge names this face back, or the id of a hole
// whose lists hold this face at that edge; the first face of a vertex holds
// it (the one whose edge starting at the vertex lies on the hole when the
// vertex is on a boundary) and is -1 for a vertex without faces.
//
// Cost: one pass per stage over faces or vertices; the fan ordering rescans
// the pending faces of one vertex, quadratic only in its valence.  Nothing
// is allocated per vertex beyond the list store: the stages keep their
// scratch vectors between vertices.  A whole build counts the faces of every
// vertex first and packs the lists into one array (BuildPackedVertexFaceLists),
// and its per-vertex loops read the vertex flags and first faces as arrays:
// on a million faces the calls and scattered small pieces would otherwise
// cost more than the work.

#include "twMeshTopology.h"

#include "twApp.h"
#include "twBlockPool.h"
#include "twDataBaseMgr.h"
#include "twObjectMgr.h"
#include "twVec3.h"
#include "twPointSetImpl.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t kFirstHoleId = 0x80000000u;
constexpr int kCurveObjects = 0x13000000;
constexpr int kStepLimit = 1000000;

// The vertex after / before v in a face; neither tests that v is there.
inline int NextIn(const int* t, int v) { return t[0] == v ? t[1] : (t[1] == v ? t[2] : t[0]); }
inline int PrevIn(const int* t, int v) { return t[0] == v ? t[2] : (t[1] == v ? t[0] : t[1]); }
inline int CornerOf(const int* t, int v) { return t[0] == v ? 0 : (t[1] == v ? 1 : (t[2] == v ? 2 : -1)); }

inline uint64_t PairKey(uint32_t high, uint32_t low) { return (static_cast<uint64_t>(high) << 32) | low; }

// The vertex face lists go whatever way a build leaves, exceptions included:
// they must not outlive the operation that made them.
class ListStoreGuard {
public:
  explicit ListStoreGuard(twMeshTopology& topology) : topology_(topology) {}
  ~ListStoreGuard()
  {
    if (armed_)
      topology_.DeleteVertexFaceLists();
  }
  ListStoreGuard(const ListStoreGuard&) = delete;
  ListStoreGuard& operator=(const ListStoreGuard&) = delete;
  void Release() { armed_ = false; }

private:
  twMeshTopology& topology_;
  bool armed_ = true;
};

}  // namespace

// --- Context and list store -------------------------------------------------------------------

void twMeshTopology::Context::FetchVertexArrays() const
{
  vertexFlags = vertices ? vertices->GetAttributeArrayUChar(0) : nullptr;
  firstFaces = vertices ? static_cast<uint32_t*>(vertices->GetAttributeData(twTriMeshImpl::kFirstFaces)) : nullptr;
}

bool twMeshTopology::Context::Interior(int v) const { return vertexFlags[v] & (1u << twTriMeshImpl::kInteriorBit); }

void twMeshTopology::Context::SetInterior(int v, bool on) const
{
  constexpr uint8_t bit = 1u << twTriMeshImpl::kInteriorBit;
  vertexFlags[v] = on ? uint8_t(vertexFlags[v] | bit) : uint8_t(vertexFlags[v] & ~bit);
}

void twMeshTopology::Context::SetFirstFace(int v, int face) const
{
  if (firstFaces)
    firstFaces[v] = static_cast<uint32_t>(face);
  else
    vertices->SetChannelValue(v, static_cast<uint32_t>(face));
}

twMeshTopology::Context twMeshTopology::MakeContext()
{
  Context c;
  c.vertices = mesh_.VertexSet();
  c.store = dynamic_cast<twPointSetImpl*>(c.vertices);
  c.FetchVertexArrays();
  c.faces = mesh_.FaceSet();
  if (!c.faces)
    return c;
  c.tri = static_cast<int*>(c.faces->GetAttributeData(twTriSetImpl::kVertices));
  c.nbr = static_cast<int*>(c.faces->GetAttributeData(twTriSetImpl::kNeighbours));
  c.faceFlags = c.faces->GetAttributeArrayUChar(0);
  c.faceCount = c.tri && c.faceFlags ? c.faces->GetNumElements() : 0;
  return c;
}

twPointListRecord* twMeshTopology::List(const Context& c, int vertex)
{
  if (!c.store || vertex < 0)
    return nullptr;
  // A build adds vertices only by splitting fans, a few: lists past the
  // packed ones come in chunks of the least size.
  if (buildLists_.Exists())
    return buildLists_.Record(vertex, 0);
  return c.store->GetListRecord(vertex);
}

void twMeshTopology::CreateVertexFaceLists()
{
  longLists_.clear();
  if (twPointSet* vertices = mesh_.VertexSet())
    vertices->CreateAttribute(twTriMeshImpl::kFaceLists);
}

void twMeshTopology::DeleteVertexFaceLists()
{
  if (twPointSet* vertices = mesh_.VertexSet())
    vertices->DeleteAttribute(twTriMeshImpl::kFaceLists);
  buildLists_.Release();
  longLists_.clear();
}

twPointListRecord* twMeshTopology::GetVertexFaceList(int vertex)
{
  const Context c = MakeContext();
  if (!c.vertices || vertex < 0 || vertex >= c.vertices->GetNumElements())
    return nullptr;
  return List(c, vertex);
}

void twMeshTopology::Grow(twPointListRecord& list, int needed)
{
  const int capacity = std::max(needed, std::max(list.capacity, 5) * 2);
  const uint32_t bytes = static_cast<uint32_t>(capacity) * sizeof(int32_t);
  int32_t* data = nullptr;
  if (list.pool && bytes <= list.pool->GetBlockSize())
    data = static_cast<int32_t*>(list.pool->Take(bytes));
  if (!data) {
    longLists_.push_back(std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(capacity)));
    data = longLists_.back().get();
  }
  if (list.count > 0)
    std::memcpy(data, list.data, static_cast<size_t>(list.count) * sizeof(int32_t));
  list.data = data;
  list.capacity = capacity;
}

void twMeshTopology::Push(twPointListRecord& list, int face)
{
  if (list.count >= list.capacity || !list.data)
    Grow(list, list.count + 1);
  list.data[list.count++] = face;
}

void twMeshTopology::PushFront(twPointListRecord& list, int face)
{
  if (list.count >= list.capacity || !list.data)
    Grow(list, list.count + 1);
  std::memmove(list.data + 1, list.data, static_cast<size_t>(list.count) * sizeof(int32_t));
  list.data[0] = face;
  ++list.count;
}

void twMeshTopology::Assign(twPointListRecord& list, const std::vector<int>& faces)
{
  const int n = static_cast<int>(faces.size());
  if (n > list.capacity || !list.data) {
    list.count = 0;
    Grow(list, n);
  }
  if (n > 0)
    std::memcpy(list.data, faces.data(), static_cast<size_t>(n) * sizeof(int32_t));
  list.count = n;
}

// --- Face lists -----------------------------------------------------------------------------------

bool twMeshTopology::GoesFirst(const Context& c, const twPointListRecord& list, int vertex, int face) const
{
  // Kept roughly in fan order from the start, so that ordering a regular
  // vertex later attaches every face on the first scan.
  return list.count > 0 && NextIn(c.Tri(list.data[0]), vertex) == PrevIn(c.Tri(face), vertex);
}

void twMeshTopology::AddFace(const Context& c, int vertex, int face)
{
  twPointListRecord* list = List(c, vertex);
  if (!list)
    return;
  for (int i = 0; i < list->count; ++i)
    if (list->data[i] == face)
      return;
  if (GoesFirst(c, *list, vertex, face))
    PushFront(*list, face);
  else
    Push(*list, face);
}

void twMeshTopology::BuildPackedVertexFaceLists(const Context& c)
{
  // Counted first, so that every list gets exactly its room.  The build
  // deleted the faces with a corner that is no live vertex or with a
  // repeated corner before this runs; the checks only keep a stray index
  // from writing outside the lists.
  const int vertexCount = c.vertices->GetNumElements();
  const auto corner = [vertexCount](int v) { return static_cast<uint32_t>(v) < static_cast<uint32_t>(vertexCount); };
  const auto valid = [&](const int* t) {
    return corner(t[0]) && corner(t[1]) && corner(t[2]) && t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
  };
  twLargeArray<int32_t> counts(static_cast<size_t>(vertexCount));
  counts.resize(static_cast<size_t>(vertexCount));
  for (int f = 0; f < c.faceCount; ++f) {
    const int* t = c.Tri(f);
    if ((c.faceFlags[f] & 0x01) && valid(t)) {
      ++counts[static_cast<size_t>(t[0])];
      ++counts[static_cast<size_t>(t[1])];
      ++counts[static_cast<size_t>(t[2])];
    }
  }
  buildLists_.BuildPacked(std::span<const int32_t>(counts.data(), counts.size()));
  if (vertexCount == 0)
    return;

  // Filled through a small state per vertex rather than the 24-byte
  // records, which this pass would otherwise visit in random order: where
  // the vertex's list starts and ends in the packed array (a chunk's lists
  // lie end to end from the first), and the vertex after it in its front
  // face, which is all the fan-order rule of GoesFirst reads.
  struct Filling {
    uint32_t start;
    uint32_t end;
    int frontNext;
  };
  twLargeArray<Filling> filling(static_cast<size_t>(vertexCount));
  uint32_t start = 0;
  for (int v = 0; v < vertexCount; ++v) {
    filling.push_back({start, start, -1});
    start += static_cast<uint32_t>(counts[static_cast<size_t>(v)]);
  }
  twPointListRecord* lists = buildLists_.Record(0, vertexCount);
  int32_t* packed = lists[0].data;
  for (int f = 0; f < c.faceCount; ++f) {
    const int* t = c.Tri(f);
    if (!(c.faceFlags[f] & 0x01) || !valid(t))
      continue;
    for (int k = 0; k < 3; ++k) {
      Filling& list = filling[static_cast<size_t>(t[k])];
      const int next = t[k == 2 ? 0 : k + 1];
      const int prev = t[k == 0 ? 2 : k - 1];
      if (list.end > list.start && list.frontNext == prev) {
        std::memmove(packed + list.start + 1, packed + list.start, (list.end - list.start) * sizeof(int32_t));
        packed[list.start] = f;
        list.frontNext = next;
      } else {
        if (list.end == list.start)
          list.frontNext = next;
        packed[list.end] = f;
      }
      ++list.end;
    }
  }
  for (int v = 0; v < vertexCount; ++v)
    lists[v].count = static_cast<int32_t>(filling[static_cast<size_t>(v)].end - filling[static_cast<size_t>(v)].start);
}

void twMeshTopology::AddVertexFace(int vertex, int face)
{
  const Context c = MakeContext();
  if (c.tri && face >= 0 && face < c.faceCount)
    AddFace(c, vertex, face);
}

void twMeshTopology::RemoveVertexFace(int vertex, int face)
{
  const Context c = MakeContext();
  twPointListRecord* list = List(c, vertex);
  if (!list)
    return;
  for (int i = 0; i < list->count; ++i)
    if (list->data[i] == face) {
      std::memmove(list->data + i, list->data + i + 1, static_cast<size_t>(list->count - i - 1) * sizeof(int32_t));
      --list->count;
      return;
    }
}

void twMeshTopology::RebuildVertexFaceLists()
{
  const Context c = MakeContext();
  if (!c.store || !c.tri)
    return;
  for (int f = 0; f < c.faceCount; ++f) {
    if (!(c.faceFlags[f] & 0x01))
      continue;
    const int* t = c.Tri(f);
    if (t[0] == -1 || t[1] == -1 || t[2] == -1)
      continue;
    AddFace(c, t[0], f);
    AddFace(c, t[1], f);
    AddFace(c, t[2], f);
  }
}

// --- Invalid faces ----------------------------------------------------------------------------------

int twMeshTopology::DeleteInvalidFaces()
{
  const Context c = MakeContext();
  if (!c.faces)
    return 0;
  const int faceCount = c.faces->GetNumElements();
  const uint8_t* vertexFlags = c.vertices ? c.vertices->GetAttributeArrayUChar(0) : nullptr;
  const int vertexCount = vertexFlags ? c.vertices->GetNumElements() : 0;
  const auto live = [&](int v) { return v >= 0 && v < vertexCount && (vertexFlags[v] & 0x01); };
  faces_.clear();
  for (int f = 0; f < faceCount; ++f) {
    if (!c.faces->IsElementUsed(f))
      continue;
    const int* t = c.tri ? c.Tri(f) : nullptr;
    if (!t || !live(t[0]) || !live(t[1]) || !live(t[2]) || t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
      faces_.push_back(f);
  }
  for (int f : faces_)
    c.faces->DeleteElement(f);
  return static_cast<int>(faces_.size());
}

int twMeshTopology::DeleteFacesWithMissingVertex()
{
  const Context c = MakeContext();
  if (!c.tri)
    return 0;
  faces_.clear();
  for (int f = 0; f < c.faceCount; ++f) {
    if (!(c.faceFlags[f] & 0x01))
      continue;
    const int* t = c.Tri(f);
    if (t[0] == -1 || t[1] == -1 || t[2] == -1)
      faces_.push_back(f);
  }
  for (int f : faces_)
    c.faces->DeleteElement(f);
  return static_cast<int>(faces_.size());
}

// --- Repair of repeated faces and edges ----------------------------------------------------------

bool twMeshTopology::MarkRepeatedKeys()
{
  std::sort(keyed_.begin(), keyed_.end());
  dup_.assign(keyed_.size(), 0);
  bool any = false;
  // Sorted by (key, position): of equal keys the earliest comes first and stays.
  for (size_t i = 1; i < keyed_.size(); ++i)
    if (keyed_[i].first == keyed_[i - 1].first) {
      dup_[static_cast<size_t>(keyed_[i].second)] = 1;
      any = true;
    }
  return any;
}

void twMeshTopology::RemoveDuplicateFacesAt(const Context& c, int vertex)
{
  twPointListRecord* list = List(c, vertex);
  faces_.assign(list->data, list->data + list->count);
  keyed_.clear();
  for (size_t i = 0; i < faces_.size(); ++i) {
    const int* t = c.Tri(faces_[i]);
    keyed_.emplace_back(PairKey(static_cast<uint32_t>(NextIn(t, vertex)), static_cast<uint32_t>(PrevIn(t, vertex))),
                        static_cast<int>(i));
  }
  MarkRepeatedKeys();
  list->count = 0;
  for (size_t i = 0; i < faces_.size(); ++i) {
    const int f = faces_[i];
    if (!dup_[i]) {
      Push(*list, f);
      continue;
    }
    const int* t = c.Tri(f);
    for (int k = 0; k < 3; ++k)
      if (t[k] != vertex)
        RemoveVertexFace(t[k], f);
    c.faces->DeleteElement(f);
  }
}

void twMeshTopology::RemoveRepeatedEdgesAt(const Context& c, int vertex)
{
  twPointListRecord* list = List(c, vertex);
  faces_.assign(list->data, list->data + list->count);
  keyed_.clear();
  for (size_t i = 0; i < faces_.size(); ++i)
    keyed_.emplace_back(static_cast<uint32_t>(NextIn(c.Tri(faces_[i]), vertex)), static_cast<int>(i));
  MarkRepeatedKeys();
  for (size_t i = 0; i < faces_.size(); ++i) {
    if (!dup_[i])
      continue;
    const int f = faces_[i];
    const int* t = c.Tri(f);
    for (int k = 0; k < 3; ++k)
      RemoveVertexFace(t[k], f);
    c.faces->DeleteElement(f);
  }
}

bool twMeshTopology::RepeatsAnEdge(const Context& c, int vertex, const twPointListRecord& list)
{
  constexpr int kFew = 32;
  if (list.count > kFew) {
    keyed_.clear();
    for (int i = 0; i < list.count; ++i)
      keyed_.emplace_back(static_cast<uint32_t>(NextIn(c.Tri(list.data[i]), vertex)), i);
    return MarkRepeatedKeys();
  }
  int next[kFew];
  for (int i = 0; i < list.count; ++i) {
    next[i] = NextIn(c.Tri(list.data[i]), vertex);
    for (int j = 0; j < i; ++j)
      if (next[j] == next[i])
        return true;
  }
  return false;
}

void twMeshTopology::RepairVertexFans()
{
  const Context c = MakeContext();
  if (!c.store || !c.tri)
    return;
  const int vertexCount = c.vertices->GetNumElements();
  bool repaired = false;
  for (int v = 0; v < vertexCount; ++v) {
    if (!c.VertexUsed(v))
      continue;
    twPointListRecord* list = List(c, v);
    if (list->count == 0) {
      c.vertices->DeleteElement(v);
      continue;
    }
    // A repeated face repeats its edge too: a fan without a repeated edge
    // (nearly every one) has nothing to repair.
    if (list->count < 2 || !RepeatsAnEdge(c, v, *list))
      continue;
    repaired = true;
    keyed_.clear();
    for (int i = 0; i < list->count; ++i) {
      const int* t = c.Tri(list->data[i]);
      keyed_.emplace_back(PairKey(static_cast<uint32_t>(NextIn(t, v)), static_cast<uint32_t>(PrevIn(t, v))), i);
    }
    if (MarkRepeatedKeys()) {
      RemoveDuplicateFacesAt(c, v);
      continue;
    }
    keyed_.clear();
    for (int i = 0; i < list->count; ++i)
      keyed_.emplace_back(static_cast<uint32_t>(NextIn(c.Tri(list->data[i]), v)), i);
    if (MarkRepeatedKeys())
      RemoveRepeatedEdgesAt(c, v);
  }
  // Vertices whose last face went in the repair of a later vertex.
  if (!repaired)
    return;
  for (int v = 0; v < vertexCount; ++v)
    if (c.VertexUsed(v) && List(c, v)->count == 0)
      c.vertices->DeleteElement(v);
}

// --- Fan ordering and splitting ---------------------------------------------------------------------

int twMeshTopology::SplitFan(const Context& c, int vertex, const std::vector<int>& faces)
{
  const int copy = c.vertices->DuplicateElement(vertex);
  c.FetchVertexArrays();
  madeVertices_.push_back(copy);
  twPointListRecord* list = List(c, copy);
  // The index may be one handed out again after a deletion: its old list
  // is no list of the copy.
  if (list)
    list->count = 0;
  for (int f : faces) {
    int* t = c.Tri(f);
    const int k = CornerOf(t, vertex);
    if (k >= 0)
      t[k] = copy;
    if (list)
      Push(*list, f);
  }
  return copy;
}

int twMeshTopology::SplitFanToNewVertex(int vertex, const std::vector<int>& faces)
{
  const Context c = MakeContext();
  if (!c.vertices || !c.tri || !c.vertices->IsElementUsed(vertex))
    return -1;
  return SplitFan(c, vertex, faces);
}

int twMeshTopology::OrderFanOnce(const Context& c, int vertex)
{
  twPointListRecord* list = List(c, vertex);
  if (!list || list->count == 0)
    return -1;
  // Each face's neighbours of the vertex are read once; a split below only
  // renames the vertex in faces that have left the pending ones.
  pending_.clear();
  for (int i = 0; i < list->count; ++i) {
    const int f = list->data[i];
    const int* t = c.Tri(f);
    pending_.push_back({f, NextIn(t, vertex), PrevIn(t, vertex)});
  }
  list->count = 0;
  c.SetInterior(vertex, false);
  // The pending faces are pending_[first..]: on a fan listed in order the
  // face that attaches is the first one, which then leaves without a move.
  size_t first = 0;

  // The chain is chainFront_ reversed, then chainBack_: both ends grow
  // without moving the faces between them.
  chainFront_.clear();
  chainBack_.clear();
  setAside_.clear();
  const auto front = [this]() -> const FanFace& { return chainFront_.empty() ? chainBack_.front() : chainFront_.back(); };
  const auto back = [this]() -> const FanFace& { return chainBack_.empty() ? chainFront_.front() : chainBack_.back(); };
  const auto chainEmpty = [this] { return chainFront_.empty() && chainBack_.empty(); };
  const auto pendingEmpty = [&] { return first == pending_.size(); };
  const auto startChain = [&] { chainBack_.push_back(pending_[first++]); };
  const auto takeChain = [this] {
    chain_.clear();
    for (auto it = chainFront_.rbegin(); it != chainFront_.rend(); ++it)
      chain_.push_back(it->face);
    for (const FanFace& r : chainBack_)
      chain_.push_back(r.face);
    chainFront_.clear();
    chainBack_.clear();
  };

  startChain();
  while (!pendingEmpty()) {
    bool attached = false;
    const int frontNext = front().next;
    const int backPrev = back().prev;
    for (size_t i = first; i < pending_.size(); ++i) {
      const FanFace r = pending_[i];
      if (r.prev == frontNext)
        chainFront_.push_back(r);
      else if (r.next == backPrev)
        chainBack_.push_back(r);
      else
        continue;
      // Out of the pending ones, which keep their order.
      std::move_backward(pending_.begin() + static_cast<std::ptrdiff_t>(first),
                         pending_.begin() + static_cast<std::ptrdiff_t>(i), pending_.begin() + static_cast<std::ptrdiff_t>(i + 1));
      ++first;
      attached = true;
      break;
    }
    if (!attached) {
      // An open fan with nothing left to attach: it waits while the rest
      // of the faces form their fans.
      takeChain();
      setAside_.insert(setAside_.end(), chain_.begin(), chain_.end());
      startChain();
      continue;
    }
    if (back().prev != front().next)
      continue;
    if (pendingEmpty() && setAside_.empty()) {
      takeChain();
      c.SetInterior(vertex, true);
      c.SetFirstFace(vertex, chain_.front());
      Assign(*list, chain_);
      return -1;
    }
    // A closed fan among other faces: it becomes a vertex of its own.
    takeChain();
    const int copy = SplitFan(c, vertex, chain_);
    c.SetInterior(copy, true);
    c.SetFirstFace(copy, chain_.front());
    if (!pendingEmpty())
      startChain();
  }

  if (!chainEmpty()) {
    // The last open fan stays with the vertex; the fans set aside move to a
    // copy, which is ordered next (and split further if need be).
    takeChain();
    Assign(*list, chain_);
    c.SetFirstFace(vertex, chain_.front());
    if (setAside_.empty())
      return -1;
    return SplitFan(c, vertex, setAside_);
  }
  if (setAside_.empty())
    return -1;
  Assign(*list, setAside_);
  return vertex;
}

void twMeshTopology::OrderVertexFan(int vertex)
{
  const Context c = MakeContext();
  if (!c.store || !c.tri)
    return;
  while (vertex >= 0)
    vertex = OrderFanOnce(c, vertex);
}

void twMeshTopology::OrderVertexFans(const std::set<int>& vertices)
{
  for (int v : vertices)
    OrderVertexFan(v);
}

void twMeshTopology::OrderVertexFans(const std::vector<int>& vertices)
{
  for (int v : vertices)
    OrderVertexFan(v);
}

void twMeshTopology::OrderAllVertexFans()
{
  const Context c = MakeContext();
  if (!c.store || !c.tri)
    return;
  // The vertices used when the ordering starts.  A copy made by a split is
  // ordered by the split that made it; it takes a new index past these or
  // the index of a vertex deleted earlier, which the walk then passes over.
  const int vertexCount = c.vertices->GetNumElements();
  std::vector<bool> copyAt;
  for (int v = 0; v < vertexCount; ++v) {
    if (!c.VertexUsed(v) || (!copyAt.empty() && copyAt[static_cast<size_t>(v)]))
      continue;
    if (List(c, v)->count == 0) {
      // A vertex without faces (kept by mode 1) must not keep a first face
      // from before, or a fan-state query would walk a fan it is not in.
      c.SetFirstFace(v, -1);
      c.SetInterior(v, false);
      continue;
    }
    const size_t made = madeVertices_.size();
    for (int next = v; next >= 0;)
      next = OrderFanOnce(c, next);
    for (size_t k = made; k < madeVertices_.size(); ++k)
      if (madeVertices_[k] < vertexCount) {
        copyAt.resize(static_cast<size_t>(vertexCount));
        copyAt[static_cast<size_t>(madeVertices_[k])] = true;
      }
  }
}

// --- Linking ------------------------------------------------------------------------------------------

void twMeshTopology::LinkFan(const Context& c, int vertex, bool closed)
{
  const twPointListRecord* list = List(c, vertex);
  if (!list || list->count == 0)
    return;
  const int n = list->count;
  const int* fan = list->data;
  for (int i = 1; i < n; ++i) {
    const int k = CornerOf(c.Tri(fan[i]), vertex);
    if (k >= 0)
      c.Nbr(fan[i])[k] = fan[i - 1];
  }
  if (closed) {
    const int k = CornerOf(c.Tri(fan[0]), vertex);
    if (k >= 0)
      c.Nbr(fan[0])[k] = fan[n - 1];
  }
}

void twMeshTopology::LinkVertexFan(int vertex, bool closed)
{
  const Context c = MakeContext();
  if (c.nbr)
    LinkFan(c, vertex, closed);
}

void twMeshTopology::LinkVertexFans(const std::set<int>& vertices)
{
  const Context c = MakeContext();
  if (!c.nbr || !c.vertices)
    return;
  for (int v : vertices)
    LinkFan(c, v, c.vertices->TestElementFlagBit(v, twTriMeshImpl::kInteriorBit));
}

void twMeshTopology::LinkVertexFans(const std::vector<int>& vertices)
{
  const Context c = MakeContext();
  if (!c.nbr || !c.vertices)
    return;
  for (int v : vertices)
    LinkFan(c, v, c.vertices->TestElementFlagBit(v, twTriMeshImpl::kInteriorBit));
}

void twMeshTopology::LinkAllVertexFans()
{
  const Context c = MakeContext();
  if (!c.nbr || !c.store)
    return;
  for (int f = 0; f < c.faceCount; ++f)
    if (c.faceFlags[f] & 0x01) {
      int* e = c.Nbr(f);
      e[0] = e[1] = e[2] = -1;
    }
  const int vertexCount = c.vertices->GetNumElements();
  for (int v = 0; v < vertexCount; ++v)
    if (c.VertexUsed(v))
      LinkFan(c, v, c.Interior(v));
}

// --- Holes ----------------------------------------------------------------------------------------------

int twMeshTopology::NextHoleId(uint32_t& cursor)
{
  // The face set's rule (the first id from the smallest up without a
  // record), found in one step: every id below the cursor is taken, because
  // the cursor sits just past the id handed out last.
  const twTriSetImpl::HoleMap& holes = mesh_.FaceSet()->Holes();
  auto it = holes.lower_bound(cursor);
  while (it != holes.end() && it->first == cursor) {
    ++cursor;
    ++it;
  }
  return static_cast<int>(cursor++);
}

bool twMeshTopology::NextBoundaryEdge(const Context& c, int vertex, int fromFace, int& face, int& corner)
{
  if (const twPointListRecord* list = List(c, vertex)) {
    for (int i = 0; i < list->count; ++i) {
      const int d = list->data[i];
      if (!c.FaceLive(d))
        continue;
      const int j = CornerOf(c.Tri(d), vertex);
      if (j >= 0 && c.Nbr(d)[j] == -1) {
        face = d;
        corner = j;
        return true;
      }
    }
    return false;
  }
  // Without the lists: step back through the fan from the face whose edge
  // ends at the vertex to the first face, whose edge starting there is open.
  int current = fromFace;
  for (int steps = 0; steps <= c.faceCount; ++steps) {
    const int j = CornerOf(c.Tri(current), vertex);
    if (j < 0)
      return false;
    const int across = c.Nbr(current)[j];
    if (across == -1) {
      face = current;
      corner = j;
      return true;
    }
    if (across < 0 || across == fromFace || !c.FaceLive(across))
      return false;
    current = across;
  }
  return false;
}

void twMeshTopology::TraceHoleFrom(const Context& c, int hole, int face, int corner)
{
  twHole& record = c.faces->Holes()[static_cast<uint32_t>(hole)];
  // Every step turns one -1 entry into the hole id and only -1 entries are
  // followed, so the walk ends.
  for (;;) {
    const int* t = c.Tri(face);
    c.Nbr(face)[corner] = hole;
    record.vertices.push_front(t[corner]);
    record.faces.push_front(face);
    const int q = t[(corner + 1) % 3];
    if (!NextBoundaryEdge(c, q, face, face, corner))
      return;
  }
}

void twMeshTopology::TraceHole(int hole, int face, int corner)
{
  const Context c = MakeContext();
  if (!c.nbr || !c.FaceLive(face) || corner < 0 || corner > 2 || hole >= 0)
    return;
  TraceHoleFrom(c, hole, face, corner);
}

void twMeshTopology::FindHolesIn(const Context& c, const std::vector<int>& faces, bool all)
{
  std::vector<int>& found = mesh_.FaceBuffer();
  found.clear();
  if (!c.nbr)
    return;
  uint32_t cursor = kFirstHoleId;
  const auto search = [&](int f) {
    for (int k = 0; k < 3; ++k) {
      if (c.Nbr(f)[k] != -1)
        continue;
      const int id = NextHoleId(cursor);
      found.push_back(id);
      TraceHoleFrom(c, id, f, k);
      // The trace put the face of its last edge first; the list starts with
      // the face along the edge from vertex 0 to vertex 1.
      twHole& record = c.faces->Holes()[static_cast<uint32_t>(id)];
      record.faces.push_back(record.faces.front());
      record.faces.pop_front();
    }
  };
  if (all) {
    for (int f = 0; f < c.faceCount; ++f)
      if (c.faceFlags[f] & 0x01)
        search(f);
  } else {
    for (int f : faces)
      if (c.FaceLive(f))
        search(f);
  }
}

const std::vector<int>& twMeshTopology::FindHoles()
{
  const Context c = MakeContext();
  FindHolesIn(c, {}, true);
  return mesh_.FaceBuffer();
}

const std::vector<int>& twMeshTopology::FindHolesAmong(const std::set<int>& faces)
{
  const Context c = MakeContext();
  const std::vector<int> ascending(faces.begin(), faces.end());
  FindHolesIn(c, ascending, false);
  return mesh_.FaceBuffer();
}

void twMeshTopology::CollectFaceHoles(const std::set<int>& faces, std::set<int>& out)
{
  twTriSetImpl* set = mesh_.FaceSet();
  if (!set || !set->HasAttribute(twTriSetImpl::kNeighbours))
    return;
  const int count = set->GetNumElements();
  for (int f : faces) {
    if (f < 0 || f >= count)
      continue;
    const int* e = set->GetFaceNeighbours(f);
    for (int k = 0; k < 3; ++k)
      if (e[k] < 0)
        out.insert(e[k]);
  }
}

int twMeshTopology::GetVertexFanState(int vertex)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces || !vertices->IsElementUsed(vertex) ||
      !vertices->HasAttribute(twTriMeshImpl::kFirstFaces))
    return -1;
  const int start = static_cast<int>(vertices->GetChannelValue(vertex));
  if (start < 0)
    return start;
  const auto broken = [this] {
    mesh_.RequestRepair();
    return -1;
  };
  if (!faces->HasAttribute(twTriSetImpl::kNeighbours) || !faces->IsElementUsed(start))
    return broken();
  int current = start;
  for (int steps = 0; steps < kStepLimit; ++steps) {
    const int next = faces->GetNeighbourFromVertex(current, vertex);
    if (next == -1)
      return broken();
    if (next < 0)
      return next;
    if (next == start)
      return 0;
    // An entry naming a face that is gone would send the walk through
    // memory that belongs to no face.
    if (!faces->IsElementUsed(next))
      return broken();
    current = next;
  }
  return -1;
}

double twMeshTopology::GetHolePerimeter(int hole)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  const twHole* record = faces ? faces->GetHole(hole) : nullptr;
  if (!vertices || !record)
    return 0.0;
  const size_t n = std::min(record->faces.size(), record->vertices.size());
  if (n == 0)
    return 0.0;
  const auto length = [&](int a, int b) {
    const twVec3f& p = *vertices->GetPoint(a);
    const twVec3f& q = *vertices->GetPoint(b);
    const long double dx = static_cast<long double>(p.x) - q.x;
    const long double dy = static_cast<long double>(p.y) - q.y;
    const long double dz = static_cast<long double>(p.z) - q.z;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
  };
  double sum = 0.0;
  for (size_t i = 1; i < n; ++i)
    sum += length(record->vertices[i - 1], record->vertices[i]);
  sum += length(record->vertices[0], record->vertices[n - 1]);
  return sum;
}

double twMeshTopology::GetHoleCornerAngle(int hole, int index, bool useVertexNormal)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  const twHole* record = faces ? faces->GetHole(hole) : nullptr;
  if (!vertices || !record)
    return 0.0;
  const int n = static_cast<int>(record->vertices.size());
  if (n < 2 || index < 0 || index >= n)
    return 0.0;
  int previous = index - 1;
  int next = index + 1;
  if (index == 0) {
    previous = n - 1;
    next = 1;
  } else if (index == n - 1) {
    previous = n - 2;
    next = 0;
  }
  const int corner = record->vertices[static_cast<size_t>(index)];
  const twVec3d p(*vertices->GetPoint(corner));
  const twVec3d u = twVec3d(*vertices->GetPoint(record->vertices[static_cast<size_t>(previous)])) - p;
  const twVec3d w = twVec3d(*vertices->GetPoint(record->vertices[static_cast<size_t>(next)])) - p;
  const double lengths = u.Length() * w.Length();
  if (u.Length() <= 1e-8 || w.Length() <= 1e-8)
    return 180.0;
  // The angle from its sine and cosine together, in double: a corner on
  // the chord of its neighbours (a midpoint an ear just added) stays
  // straight, where a frame built on two nearly opposite sides in float
  // lost its second axis and read the angle off a fixed world axis.
  const twVec3d normal = u.Cross(w);
  const double sine = normal.Length();
  const double cosine = u.Dot(w);
  if (sine <= 1e-8 * lengths)
    return cosine >= 0.0 ? 0.0 : 180.0;
  const double angle = std::atan2(sine, cosine) * 57.29577951308232;
  if (useVertexNormal && twVec3d(vertices->GetNormal(corner, 0)).Dot(normal) > 0.0)
    return 360.0 - angle;
  return angle;
}

void twMeshTopology::DeleteCurveObject(int id)
{
  // No module provides the curve manager; without it the id is only dropped.
  twApp* app = mesh_.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twObjectMgr* curves = database ? database->GetObjectMgr(kCurveObjects) : nullptr;
  if (curves)
    curves->DeleteObject(id, false);
}

void twMeshTopology::DeleteHole(int hole)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  twHole* record = faces ? faces->GetHole(hole) : nullptr;
  if (!record)
    return;
  if (record->curveObjectId != -1) {
    DeleteCurveObject(record->curveObjectId);
    record->curveObjectId = -1;
  }
  faces->EraseHole(hole);
  faces->DeselectHole(hole);
}

void twMeshTopology::ClearHoles()
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces)
    return;
  for (auto& [id, record] : faces->Holes())
    if (record.curveObjectId != -1) {
      DeleteCurveObject(record.curveObjectId);
      record.curveObjectId = -1;
    }
  faces->Holes().clear();
  faces->ClearHoleSelection();
}

// --- The build ------------------------------------------------------------------------------------------

bool twMeshTopology::BuildTopology(int mode, int progressFrom, int progressTo)
{
  twApp* app = mesh_.GetApp();
  const auto report = [app](int position) {
    if (app)
      app->SetProgress(position);
  };
  report(progressFrom);
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces || !dynamic_cast<twPointSetImpl*>(vertices))
    return true;
  faces->CreateAttribute(twTriSetImpl::kVertices);
  madeVertices_.clear();

  if (DeleteInvalidFaces() > 0)
    mode = 0;
  vertices->CreateAttribute(twTriMeshImpl::kFirstFaces);
  faces->CreateAttribute(twTriSetImpl::kNeighbours);
  longLists_.clear();
  ListStoreGuard guard(*this);

  const int step = (progressTo - progressFrom) / 8;
  const auto advance = [&] {
    if (step != 0) {
      progressFrom += step;
      report(progressFrom);
    }
  };
  advance();
  BuildPackedVertexFaceLists(MakeContext());
  advance();
  if (mode == -1 || mode == 0)
    RepairVertexFans();
  advance();
  OrderAllVertexFans();
  advance();
  LinkAllVertexFans();
  DeleteFacesWithMissingVertex();
  advance();

  // Every hole gets a new id.  The selection follows a hole whose signature
  // (count, smallest vertex) exactly one new hole has; vertex indices are
  // the caller's until the compaction below, so old and new signatures are
  // compared in one numbering.  A hole that cannot be told apart is
  // deselected, never left naming an id that now means another hole.
  std::vector<twHoleSignature> selected;
  for (int id : faces->GetSelectedHoles())
    if (faces->GetHole(id))
      selected.push_back(faces->GetHoleSignature(id));
  faces->ClearHoleSelection();
  faces->Holes().clear();

  FindHoles();

  if (!selected.empty()) {
    std::sort(madeVertices_.begin(), madeVertices_.end());
    std::map<std::pair<int, uint32_t>, std::pair<int, int>> byKey;  // -> (hole, how many)
    for (const auto& [key, record] : faces->Holes()) {
      const int id = static_cast<int>(key);
      const twHoleSignature s = faces->GetHoleSignature(id);
      // A vertex made by splitting may carry the index of one deleted in
      // this build: no old signature can mean it.
      if (std::binary_search(madeVertices_.begin(), madeVertices_.end(), static_cast<int>(s.smallest)))
        continue;
      auto& entry = byKey[{s.count, s.smallest}];
      entry.first = id;
      ++entry.second;
    }
    for (const twHoleSignature& s : selected) {
      const auto it = byKey.find({s.count, s.smallest});
      if (it != byKey.end() && it->second.second == 1)
        faces->SelectHole(it->second.first);
    }
  }

  guard.Release();
  DeleteVertexFaceLists();
  if (step != 0)
    report(progressFrom + step);

  if (mode == -1 || mode == 0 || mode == 1) {
    mesh_.Compact(false);
    vertices->CreateAttribute(twTriMeshImpl::kNormals);
    vertices->FillAttribute(twTriMeshImpl::kNormals, 0);
    mesh_.UpdateNormals(true, true, true);
  }
  vertices->ResetBoundingBox();
  if (step != 0)
    report(progressTo);
  return true;
}
