// Walks around a vertex.  Around v, the face across the edge that starts at
// v is the clockwise neighbour, the face across the edge that ends at v the
// counter-clockwise one; a hole id in a neighbour entry stands for the
// whole hole, whose records give the same two steps.  These queries run
// once per vertex over whole meshes, so the face arrays are read directly
// (one lookup per query, none per step) and only hole steps go through the
// face set's stepping operations.  Results go into the mesh's buffers,
// which are reused from call to call.

#include "twMeshNeighbourhood.h"

#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

// The face set's vertex and neighbour triples and element flags, read once
// per query.  Every face id is tested before it indexes an array: neighbour
// entries of a broken topology may name anything.
class twMeshNeighbourhood::FaceArrays {
public:
  explicit FaceArrays(twTriSetImpl* set)
      : set_(set),
        vertices_(set ? set->GetAttributeArrayLong(twTriSetImpl::kVertices) : nullptr),
        neighbours_(set ? set->GetAttributeArrayLong(twTriSetImpl::kNeighbours) : nullptr),
        flags_(set ? set->GetAttributeArrayUChar(0) : nullptr),
        // Without triples or flags no id is a face, so nothing reads them.
        count_(vertices_ && flags_ ? set->GetNumElements() : 0)
  {
  }

  bool HasVertices() const { return vertices_ && flags_; }
  int FaceCount() const { return count_; }
  bool HasTopology() const { return vertices_ && neighbours_ && flags_; }
  twTriSetImpl* Set() const { return set_; }

  bool IsLiveFace(int f) const { return f >= 0 && f < count_ && (flags_[f] & twIndexedSetImpl::kUsed); }
  const int32_t* Vertices(int f) const { return vertices_ + 3 * static_cast<size_t>(f); }
  const int32_t* Neighbours(int f) const { return neighbours_ + 3 * static_cast<size_t>(f); }

  // The corner of v in a live face, -1 when the face is dead or lacks v.
  int Corner(int f, int v) const
  {
    if (!IsLiveFace(f))
      return -1;
    const int32_t* t = Vertices(f);
    return t[0] == v ? 0 : t[1] == v ? 1 : t[2] == v ? 2 : -1;
  }

  // Clockwise step around v: the element across the edge starting at v.
  int StepFrom(int element, int v) const
  {
    if (element == -1)
      return -1;
    if (element < 0)
      return set_->GetNeighbourFromVertex(element, v);
    const int k = Corner(element, v);
    return k < 0 ? -1 : Neighbours(element)[k];
  }

  // Counter-clockwise step around v: the element across the edge ending at v.
  int StepTo(int element, int v) const
  {
    if (element == -1)
      return -1;
    if (element < 0)
      return set_->GetNeighbourToVertex(element, v);
    const int k = Corner(element, v);
    return k < 0 ? -1 : Neighbours(element)[(k + 2) % 3];
  }

  // The vertices after and before v in a face or on a hole; false when v
  // is not there.
  bool AdjacentVertices(int element, int v, int& next, int& prev) const
  {
    if (element == -1)
      return false;
    if (element < 0) {
      const int* pair = set_->GetAdjacentVertices(element, v);
      if (!pair)
        return false;
      next = pair[0];
      prev = pair[1];
      return true;
    }
    const int k = Corner(element, v);
    if (k < 0)
      return false;
    const int32_t* t = Vertices(element);
    next = t[(k + 1) % 3];
    prev = t[(k + 2) % 3];
    return true;
  }

private:
  twTriSetImpl* set_;
  const int32_t* vertices_;
  const int32_t* neighbours_;
  const uint8_t* flags_;
  int count_;
};

namespace {

// Where the walks around a vertex begin.
enum class FanStart {
  kNoSuchVertex,  // no vertex set, an index outside it, or a vertex without faces
  kBroken,        // the fan cannot be walked: the topology needs a repair
  kReady,
};

bool IsEdgePoint(const ConstrainedPoint& p) { return p.kind == 2; }

// The caller may hand back the very set a query fills: the input is then
// read from a copy taken before the result is emptied.
struct FreshResult {
  FreshResult(const std::set<int>& in, std::set<int>& result)
      : copy(&in == &result ? in : std::set<int>()), input(&in == &result ? copy : in)
  {
    result.clear();
  }
  const std::set<int> copy;
  const std::set<int>& input;
};

}  // namespace

class twMeshNeighbourhood::Walker : public FaceArrays {
public:
  explicit Walker(twTriMeshImpl& mesh) : FaceArrays(mesh.FaceSet()), vertices_(mesh.VertexSet())
  {
    if (!vertices_)
      return;
    vertexCount_ = vertices_->GetNumElements();
    vertexFlags_ = vertices_->GetAttributeArrayUChar(0);
    // The first faces live in vertex attribute 97, read through the active
    // channel as everywhere else.
    const int channel = twTriMeshImpl::kFirstFaces + vertices_->GetActiveChannel();
    if (vertices_->HasAttribute(channel))
      firstFaces_ = vertices_->GetAttributeArrayULong(channel);
  }

  twPointSet* VertexSet() const { return vertices_; }
  int VertexCount() const { return vertexCount_; }
  bool IsVertex(int v) const { return v >= 0 && v < vertexCount_; }

  // The vertex's first face when it is a live face holding the live vertex.
  FanStart Start(int vertex, int& start) const
  {
    start = -1;
    if (!IsVertex(vertex))
      return FanStart::kNoSuchVertex;
    if (!HasTopology() || !firstFaces_ || !vertexFlags_)
      return FanStart::kBroken;
    // A deleted vertex, or a live one whose first face is -1 (a vertex the
    // edits left without faces), has an empty fan: nothing to repair.
    if (!(vertexFlags_[vertex] & twIndexedSetImpl::kUsed) || static_cast<int>(firstFaces_[vertex]) == -1)
      return FanStart::kNoSuchVertex;
    start = static_cast<int>(firstFaces_[vertex]);
    return Corner(start, vertex) < 0 ? FanStart::kBroken : FanStart::kReady;
  }

private:
  twPointSet* vertices_;
  int vertexCount_ = 0;
  const uint8_t* vertexFlags_ = nullptr;
  const uint32_t* firstFaces_ = nullptr;
};

// --- Walks around a vertex ----------------------------------------------------------------------

namespace {

enum class FanWalk { kClosed, kNoSuchVertex, kBroken };

// Visits the elements (faces and holes) around the vertex from its first
// face, clockwise or counter-clockwise, until the walk is back at the start.
// A visit answering false, an unlinked step or a fan that never closes make
// the walk broken.
template <class Walker, class Visit>
FanWalk WalkFanFrom(const Walker& walker, int vertex, bool clockwise, Visit&& visit)
{
  int start = -1;
  const auto state = walker.Start(vertex, start);
  if (state == FanStart::kNoSuchVertex)
    return FanWalk::kNoSuchVertex;
  if (state != FanStart::kReady)
    return FanWalk::kBroken;
  int element = start;
  for (int step = 0; step < twMeshNeighbourhood::kMaxFanSteps; ++step) {
    if (!visit(element))
      return FanWalk::kBroken;
    element = clockwise ? walker.StepFrom(element, vertex) : walker.StepTo(element, vertex);
    if (element == start)
      return FanWalk::kClosed;
    if (element == -1)
      return FanWalk::kBroken;
  }
  return FanWalk::kBroken;
}

}  // namespace

namespace {

// The elements round the vertex into `fan` (emptied first); false on a
// broken fan, with `fan` empty.
template <class Walker>
bool FanOf(const Walker& walker, int vertex, std::vector<int>& fan)
{
  fan.clear();
  const FanWalk walk = WalkFanFrom(walker, vertex, true, [&](int element) {
    fan.push_back(element);
    return true;
  });
  if (walk != FanWalk::kBroken)
    return true;
  fan.clear();
  return false;
}

// The vertices round the vertex into `ring` (emptied first), each once in
// the order of the counter-clockwise walk; false on a broken fan, with
// `ring` empty.  A vertex without faces has an empty ring.
template <class Walker>
bool RingOf(const Walker& walker, int vertex, std::vector<int>& ring)
{
  ring.clear();
  int start = -1;
  const FanStart state = walker.Start(vertex, start);
  if (state == FanStart::kNoSuchVertex)
    return true;
  if (state == FanStart::kReady) {
    int first = -1;
    int second = -1;
    walker.AdjacentVertices(start, vertex, first, second);
    ring.push_back(first);
    ring.push_back(second);
    int element = start;
    // The vertex's corner in the current face, found once per face: it
    // gives both the step on and the vertex to list.
    int corner = walker.Corner(start, vertex);
    for (int step = 0; step < twMeshNeighbourhood::kMaxFanSteps; ++step) {
      element = element >= 0 ? walker.Neighbours(element)[(corner + 2) % 3] : walker.StepTo(element, vertex);
      // Back at the start without closing the ring: the walk would only
      // go round again until the step limit.
      if (element == -1 || element == start)
        break;
      int prev = -1;
      if (element >= 0) {
        corner = walker.Corner(element, vertex);
        if (corner < 0)
          break;
        prev = walker.Vertices(element)[(corner + 2) % 3];
      } else {
        int next = -1;
        if (!walker.AdjacentVertices(element, vertex, next, prev))
          break;
      }
      if (prev == first)
        return true;
      ring.push_back(prev);
    }
  }
  ring.clear();
  return false;
}

}  // namespace

namespace twMeshNeighbourhoodDetail {

// The fan of a vertex with the far corners of its quads: every neighbour
// is handed to `add` as the walk meets it (repeats included).
template <class Walker, class Add>
FanWalk WalkNeighbours2(const Walker& walker, int vertex, Add&& add)
{
  twTriSetImpl* set = walker.Set();
  const int32_t* links =
      set && set->HasAttribute(twTriSetImpl::kQuadLinks) ? set->GetAttributeArrayLong(twTriSetImpl::kQuadLinks) : nullptr;
  return WalkFanFrom(walker, vertex, false, [&](int element) {
    int next = -1;
    int prev = -1;
    if (!walker.AdjacentVertices(element, vertex, next, prev))
      return false;
    add(next);
    add(prev);
    if (links && element >= 0 && links[element] != -1) {
      // The far corner of the quad is a neighbour across the diagonal.
      const int partner = static_cast<int>(static_cast<uint32_t>(links[element]) & twTriSetImpl::kQuadPartnerMask);
      if (walker.IsLiveFace(partner))
        for (int k = 0; k < 3; ++k)
          if (const int w = walker.Vertices(partner)[k]; w != vertex)
            add(w);
    }
    return true;
  });
}

}  // namespace twMeshNeighbourhoodDetail

const std::vector<int>& twMeshNeighbourhood::FacesAround(const Walker& walker, int vertex)
{
  std::vector<int>& result = mesh_.FaceBuffer();
  if (!FanOf(walker, vertex, result))
    mesh_.RequestRepair();
  return result;
}

const std::vector<int>& twMeshNeighbourhood::NeighboursAround(const Walker& walker, int vertex)
{
  std::vector<int>& result = mesh_.NeighbourBuffer();
  if (!RingOf(walker, vertex, result))
    mesh_.RequestRepair();
  return result;
}

twMeshNeighbourhood::FanReader::FanReader(twTriMeshImpl& mesh) : walker_(std::make_unique<Walker>(mesh)) {}

twMeshNeighbourhood::FanReader::~FanReader() = default;

bool twMeshNeighbourhood::FanReader::Neighbours(int vertex, std::vector<int>& ring) const
{
  return RingOf(*walker_, vertex, ring);
}

bool twMeshNeighbourhood::FanReader::Faces(int vertex, std::vector<int>& fan) const
{
  return FanOf(*walker_, vertex, fan);
}

std::vector<int> twMeshNeighbourhood::FanReader::FacesTouching(const std::vector<uint8_t>& marked) const
{
  std::vector<int> faces;
  if (!walker_->HasVertices())
    return faces;
  const auto isMarked = [&](int v) { return static_cast<size_t>(v) < marked.size() && marked[v]; };
  const int count = walker_->FaceCount();
  for (int f = 0; f < count; ++f) {
    if (!walker_->IsLiveFace(f))
      continue;
    const int32_t* t = walker_->Vertices(f);
    if (isMarked(t[0]) || isMarked(t[1]) || isMarked(t[2]))
      faces.push_back(f);
  }
  return faces;
}

const std::vector<int>& twMeshNeighbourhood::GetVertexFaces(int vertex)
{
  return FacesAround(Walker(mesh_), vertex);
}

const std::vector<int>& twMeshNeighbourhood::GetVertexNeighbours(int vertex)
{
  return NeighboursAround(Walker(mesh_), vertex);
}

const std::set<int>& twMeshNeighbourhood::GetVertexNeighbours2(int vertex)
{
  std::set<int>& result = mesh_.VertexResultSet();
  result.clear();
  const FanWalk walk = twMeshNeighbourhoodDetail::WalkNeighbours2(Walker(mesh_), vertex,
                                                                  [&](int w) { result.insert(w); });
  if (walk == FanWalk::kBroken) {
    result.clear();
    mesh_.RequestRepair();
  }
  return result;
}

void twMeshNeighbourhood::CollectVertexNeighbours2(int vertex, std::vector<int>& out)
{
  // The walk of GetVertexNeighbours2, gathered unordered and sorted once.
  out.clear();
  const FanWalk walk = twMeshNeighbourhoodDetail::WalkNeighbours2(Walker(mesh_), vertex,
                                                                  [&](int w) { out.push_back(w); });
  if (walk == FanWalk::kBroken) {
    out.clear();
    mesh_.RequestRepair();
    return;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::vector<std::pair<int, int>> twMeshNeighbourhood::GetVertexEdges(int vertex)
{
  const std::vector<int>& ring = GetVertexNeighbours(vertex);
  std::vector<std::pair<int, int>> edges;
  edges.reserve(ring.size());
  for (int n : ring)
    edges.emplace_back(std::min(vertex, n), std::max(vertex, n));
  return edges;
}

// --- Edges and surface points -------------------------------------------------------------------

bool twMeshNeighbourhood::EdgeFaces(const Walker& walker, int p, int q, int out[2])
{
  out[0] = -1;
  out[1] = -1;
  for (int f : FacesAround(walker, p)) {
    const int k = walker.Corner(f, p);
    if (k < 0)
      continue;
    const int32_t* t = walker.Vertices(f);
    if (t[(k + 1) % 3] == q) {
      out[0] = f;
      out[1] = walker.Neighbours(f)[k];
      break;
    }
    if (t[(k + 2) % 3] == q) {
      out[0] = walker.Neighbours(f)[(k + 2) % 3];
      out[1] = f;
      break;
    }
  }
  if (out[0] != -1 && out[1] != -1)
    return true;
  out[0] = -1;
  out[1] = -1;
  return false;
}

bool twMeshNeighbourhood::FindEdgeFaces(int p, int q, int out[2])
{
  return EdgeFaces(Walker(mesh_), p, q, out);
}

int twMeshNeighbourhood::GetThirdVertex(int face, int a, int b)
{
  const FaceArrays faces(mesh_.FaceSet());
  if (!faces.HasVertices() || !faces.IsLiveFace(face))
    return -1;
  return twTriSetImpl::ThirdVertex(faces.Vertices(face), a, b);
}

int twMeshNeighbourhood::GetCommonFace(const ConstrainedPoint& a, const ConstrainedPoint& b)
{
  if (!IsEdgePoint(a) || !IsEdgePoint(b))
    return -1;
  const Walker walker(mesh_);
  int fa[2];
  int fb[2];
  EdgeFaces(walker, a.element, a.edge.vertex, fa);
  EdgeFaces(walker, b.element, b.edge.vertex, fb);
  // A failed search leaves (-1, -1), which a found pair never contains.
  for (int f : fa)
    if (f != -1 && (f == fb[0] || f == fb[1]))
      return f;
  return -1;
}

bool twMeshNeighbourhood::AreSurfacePointsAdjacent(const ConstrainedPoint& a, const ConstrainedPoint& b)
{
  // The relation is symmetric: order the pair by type.
  const ConstrainedPoint& x = a.kind <= b.kind ? a : b;
  const ConstrainedPoint& y = a.kind <= b.kind ? b : a;
  if (x.kind < ConstrainedPoint::kVertex || y.kind > ConstrainedPoint::kFace)
    return false;
  if (x.kind == ConstrainedPoint::kVertex && y.kind == ConstrainedPoint::kVertex)
    return false;
  if (x.kind == ConstrainedPoint::kVertex && y.kind == ConstrainedPoint::kEdge)
    return x.element == y.element || x.element == y.edge.vertex;
  if (x.kind == ConstrainedPoint::kFace)
    return x.element == y.element;
  const Walker walker(mesh_);
  if (x.kind == ConstrainedPoint::kVertex)  // and a face point
    return walker.HasVertices() && walker.Corner(y.element, x.element) >= 0;
  int fx[2];
  EdgeFaces(walker, x.element, x.edge.vertex, fx);
  if (y.kind == ConstrainedPoint::kFace)
    return y.element >= 0 && (y.element == fx[0] || y.element == fx[1]);
  int fy[2];
  EdgeFaces(walker, y.element, y.edge.vertex, fy);
  for (int f : fx)
    if (f >= 0 && (f == fy[0] || f == fy[1]))
      return true;
  return false;
}

std::vector<int> twMeshNeighbourhood::ChainEdges(const std::deque<std::pair<int, int>>& edges)
{
  std::vector<int> chain;
  if (edges.empty())
    return chain;
  chain.reserve(edges.size() + 1);
  for (size_t i = 0; i < edges.size(); ++i)
    std::printf("Edge %d (%d %d)\n", static_cast<int>(i), edges[i].first, edges[i].second);
  // Each edge gives the vertex it does not share with the next one.
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const auto& [a, b] = edges[i];
    const auto& next = edges[i + 1];
    chain.push_back(next.first == a || next.second == a ? b : a);
  }
  const auto& [a, b] = edges.back();
  // A single edge has no edge before it: it runs as given.
  const bool forward =
      edges.size() == 1 || a == edges[edges.size() - 2].first || a == edges[edges.size() - 2].second;
  chain.push_back(forward ? a : b);
  chain.push_back(forward ? b : a);
  return chain;
}

// --- Collections ----------------------------------------------------------------------------------

const std::set<int>& twMeshNeighbourhood::CollectFaceVertices(const std::set<int>& faces)
{
  std::set<int>& result = mesh_.VertexResultSet();
  const FreshResult fresh(faces, result);
  const FaceArrays arrays(mesh_.FaceSet());
  if (!arrays.HasVertices())
    return result;
  for (int f : fresh.input)
    if (arrays.IsLiveFace(f))
      result.insert(arrays.Vertices(f), arrays.Vertices(f) + 3);
  return result;
}

// Marks in a byte per vertex rather than an ordered set: a selection of a
// million faces has half a million corners.  Fewer corners than the mesh
// has bytes of marks (a brush's footprint, every step of a stroke) go
// through a bit set over their own stretch of indices instead: sorting
// them cost more than the rest of the paint step on a large scan, and the
// marks would make the walk cost the mesh, not what is selected.
std::vector<int> twMeshNeighbourhood::FaceVerticesOf(const twElementSet& faces)
{
  std::vector<int> result;
  const FaceArrays arrays(mesh_.FaceSet());
  twPointSet* vertices = mesh_.VertexSet();
  if (!arrays.HasVertices() || !vertices)
    return result;
  const int count = vertices->GetNumElements();
  if (faces.size() * 3 * sizeof(int) < static_cast<size_t>(std::max(count, 0))) {
    std::vector<int> corners;
    corners.reserve(faces.size() * 3);
    faces.ForEach([&](int f) {
      if (!arrays.IsLiveFace(f))
        return;
      for (int k = 0; k < 3; ++k)
        if (const int v = arrays.Vertices(f)[k]; v >= 0 && v < count)
          corners.push_back(v);
    });
    twElementSet unique;
    unique.InsertList(corners);
    result.reserve(unique.size());
    unique.ForEach([&](int v) { result.push_back(v); });
    return result;
  }
  std::vector<uint8_t> corner(std::max(count, 0), 0);
  faces.ForEach([&](int f) {
    if (!arrays.IsLiveFace(f))
      return;
    for (int k = 0; k < 3; ++k)
      if (const int v = arrays.Vertices(f)[k]; v >= 0 && v < count)
        corner[v] = 1;
  });
  for (int v = 0; v < count; ++v)
    if (corner[v])
      result.push_back(v);
  return result;
}

const std::set<int>& twMeshNeighbourhood::CollectFacesOfVertices(const std::set<int>& vertices)
{
  std::set<int>& result = mesh_.FaceResultSet();
  const FreshResult fresh(vertices, result);
  const Walker walker(mesh_);
  for (int v : fresh.input)
    for (int element : FacesAround(walker, v))
      result.insert(element);
  return result;
}

const std::set<int>& twMeshNeighbourhood::CollectSurfacePointFaces(const ConstrainedPoint& p)
{
  std::set<int>& result = mesh_.FaceResultSet();
  result.clear();
  if (p.kind == 1) {
    for (int element : FacesAround(Walker(mesh_), p.element))
      result.insert(element);
  } else if (p.kind == 2) {
    // A missing edge has no faces; its (-1, -1) is not an element.
    int pair[2];
    if (EdgeFaces(Walker(mesh_), p.element, p.edge.vertex, pair))
      result.insert(pair, pair + 2);
  } else if (p.kind == 3 && p.element >= 0) {
    result.insert(p.element);
  }
  return result;
}

// --- Growth -----------------------------------------------------------------------------------------

void twMeshNeighbourhood::GrowVertexSet(std::set<int>& vertices, int rings)
{
  if (rings == 0 || vertices.empty())
    return;
  const Walker walker(mesh_);
  if (rings < 0 || rings > kMaxOrderedRings) {
    GrowVertexSetMarked(walker, vertices, rings);
    return;
  }
  std::set<int> front = vertices;
  std::set<int> next;
  for (int ring = 0; ring < rings && !front.empty(); ++ring) {
    next.clear();
    for (int v : front) {
      const std::vector<int>& around = NeighboursAround(walker, v);
      if (around.empty()) {
        vertices.clear();
        return;
      }
      for (int n : around)
        if (vertices.insert(n).second)
          next.insert(n);
    }
    front.swap(next);
  }
}

void twMeshNeighbourhood::GrowVertexSetMarked(const Walker& walker, std::set<int>& vertices, int rings)
{
  const int count = walker.VertexCount();
  if (marks_.size() < static_cast<size_t>(count))
    marks_.resize(static_cast<size_t>(count), 0);
  // Whatever ends the growth (done, given up, an exception), exactly the
  // vertices this call marked are unmarked again.
  struct Unmark {
    std::vector<uint8_t>& marks;
    std::vector<int>& marked;
    ~Unmark()
    {
      for (int v : marked)
        marks[v] = 0;
      marked.clear();
    }
  } unmark{marks_, marked_};

  front_.clear();
  marked_.clear();
  for (int v : vertices) {
    // An index outside the mesh stays in the front: it has no neighbours,
    // which gives up below as in the ordered growth.
    front_.push_back(v);
    if (walker.IsVertex(v)) {
      marks_[v] = 1;
      marked_.push_back(v);
    }
  }
  const size_t seeds = marked_.size();

  for (int ring = 0; (rings < 0 || ring < rings) && !front_.empty(); ++ring) {
    nextFront_.clear();
    nextFront_.reserve(1000);
    for (int v : front_) {
      const std::vector<int>& around = NeighboursAround(walker, v);
      if (around.empty()) {
        vertices.clear();
        return;
      }
      for (int n : around)
        if (walker.IsVertex(n) && !marks_[n]) {
          marks_[n] = 1;
          marked_.push_back(n);
          nextFront_.push_back(n);
        }
    }
    front_.swap(nextFront_);
  }

  // Sorted, each new vertex goes in at a hint instead of after a search.
  std::sort(marked_.begin() + static_cast<std::ptrdiff_t>(seeds), marked_.end());
  auto hint = vertices.begin();
  for (size_t i = seeds; i < marked_.size(); ++i)
    hint = std::next(vertices.insert(hint, marked_[i]));
}

void twMeshNeighbourhood::GrowVertexSetExcluding(const std::set<int>& excluded, std::set<int>& vertices, int rings)
{
  // `rings` counts the seed ring too: n grows n - 1 rings, n <= 0 grows
  // until nothing new is found.
  if (rings == 1 || vertices.empty())
    return;
  const Walker walker(mesh_);
  const bool unlimited = rings <= 0;
  std::set<int> front = vertices;
  std::set<int> next;
  for (int ring = 1; unlimited || ring < rings; ++ring) {
    next.clear();
    for (int v : front) {
      const std::vector<int>& around = NeighboursAround(walker, v);
      if (around.empty()) {
        vertices.clear();
        return;
      }
      for (int n : around)
        if (!excluded.count(n) && vertices.insert(n).second)
          next.insert(n);
    }
    if (next.empty())
      return;
    front.swap(next);
  }
}

std::vector<int> twMeshNeighbourhood::GrowVertexRegion(const std::set<int>& seeds)
{
  // Face user bit 0 marks a barrier (set by the caller), face user bit 1 a
  // face the flood has crossed; vertex user bit 1 a vertex met, bit 0 a seed.
  constexpr int kBarrier = 0;
  constexpr int kCrossed = 1;
  constexpr int kSeed = 0;
  constexpr int kMet = 1;
  std::vector<int> region;
  const Walker walker(mesh_);
  twPointSet* points = walker.VertexSet();
  twTriSetImpl* faces = walker.Set();
  if (!points || !faces)
    return region;

  std::vector<int> front;
  for (int v : seeds) {
    if (!walker.IsVertex(v))
      continue;
    region.push_back(v);
    points->SetUserFlagBit(v, kSeed);
    points->SetUserFlagBit(v, kMet);
    front.push_back(v);
  }

  std::vector<int> next;
  while (!front.empty()) {
    next.clear();
    for (int v : front) {
      for (int f : FacesAround(walker, v))
        if (f >= 0 && !faces->TestUserFlagBit(f, kBarrier))
          faces->SetUserFlagBit(f, kCrossed);
      // The faces of each neighbour go to the face buffer, not to the
      // neighbour buffer this loop reads.
      for (int q : NeighboursAround(walker, v)) {
        if (!walker.IsVertex(q) || points->TestUserFlagBit(q, kMet))
          continue;
        points->SetUserFlagBit(q, kMet);
        // A vertex reached only through barriers stays behind them.
        bool crossed = false;
        bool barrier = false;
        for (int f : FacesAround(walker, q)) {
          if (f < 0)
            continue;
          crossed = crossed || faces->TestUserFlagBit(f, kCrossed);
          barrier = barrier || faces->TestUserFlagBit(f, kBarrier);
        }
        if (!crossed && barrier)
          continue;
        next.push_back(q);
        region.push_back(q);
      }
    }
    front.swap(next);
  }
  return region;
}
