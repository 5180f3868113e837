// Deleting faces, stitching patches into holes, and the surgery steps of
// the cut along a face region.
//
// The method of the local repair: the faces around the region's border
// vertices (and around the rims of the holes the region merges with) are
// entered into the vertex face lists, every entry that named a deleted face
// or a merged hole becomes -1, and those vertices alone are put into fan
// order and linked again, exactly the stages a full build runs, but on the
// touched vertices only.  Linking writes only the edges that start at a
// vertex inside its fan, so afterwards the -1 entries are exactly the new
// boundary edges, and tracing them from the faces of the touched fans makes
// the new hole records.  The result is what a rebuild would find for the
// same faces; the cost is that of the region and the rims involved.
//
// Stitching a patch runs the same stages over the hole's vertices and the
// patch's new ones, and traces again from every face along the old hole as
// well as from the new faces: a stretch of the hole that the patch does not
// reach gets its hole record back even where no new face borders it.
//
// A vertex whose fan an edit cuts in two is split by the ordering into one
// vertex per fan, as a build would.  The copies are linked too: no list of
// the touched vertices names them, and no one else links the edges of new
// patch faces that start at them.
//
// When more than one hole lies within a ring of the region, or a fan there
// is broken, the deletion rebuilds the whole topology instead.

#include "twMeshCut.h"

#include "twBlockPool.h"
#include "twBox.h"
#include "twHole.h"
#include "twMeshHoleEdits.h"
#include "twMeshNeighbourhood.h"
#include "twMeshTopology.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// A patch point this close to a hole vertex in each coordinate is that
// vertex.
constexpr double kSamePoint = 1e-8;

bool Contains(const std::set<int>& set, int value) { return set.count(value) != 0; }

// The vertex face lists exist only while one operation runs, whichever way
// it leaves.
class FaceListScope {
public:
  explicit FaceListScope(twMeshTopology& topology) : topology_(topology) { topology_.CreateVertexFaceLists(); }
  ~FaceListScope() { Close(); }
  FaceListScope(const FaceListScope&) = delete;
  FaceListScope& operator=(const FaceListScope&) = delete;
  void Close()
  {
    if (open_)
      topology_.DeleteVertexFaceLists();
    open_ = false;
  }

private:
  twMeshTopology& topology_;
  bool open_ = true;
};

bool IsLiveFace(twTriSetImpl& faces, int f) { return f >= 0 && f < faces.GetNumElements() && faces.IsElementUsed(f); }

int FirstFace(twPointSet& vertices, int v) { return static_cast<int>(vertices.GetChannelValue(v)); }

bool SamePoint(const twVec3f& a, const twVec3f& b)
{
  return std::fabs(static_cast<double>(a.x) - b.x) < kSamePoint && std::fabs(static_cast<double>(a.y) - b.y) < kSamePoint &&
         std::fabs(static_cast<double>(a.z) - b.z) < kSamePoint;
}

// Outside the box, or on a side of it: deleting the point may shrink the
// box.  A flat box keeps its thickness of zero while any point is left.
bool BoundsBox(const twVec3f& p, const twBox3f& box)
{
  for (int i = 0; i < 3; ++i) {
    if (p[i] < box.min[i] || p[i] > box.max[i])
      return true;
    if (box.min[i] < box.max[i] && (p[i] == box.min[i] || p[i] == box.max[i]))
      return true;
  }
  return false;
}

}  // namespace

void twMeshCut::SetFirstFace(int vertex, int face)
{
  mesh_.VertexSet()->SetChannelValue(vertex, face < 0 ? twTriMeshImpl::kNoFirstFace : static_cast<uint32_t>(face));
}

const std::vector<int>& twMeshCut::WalkFan(int vertex)
{
  walk_.clear();
  twTriSetImpl* set = mesh_.FaceSet();
  twPointSet* points = mesh_.VertexSet();
  const auto corner = [&](int f) {
    if (!IsLiveFace(*set, f))
      return -1;
    const int* t = set->GetFaceVertices(f);
    return t[0] == vertex ? 0 : t[1] == vertex ? 1 : t[2] == vertex ? 2 : -1;
  };
  const auto broken = [&]() -> const std::vector<int>& {
    walk_.clear();
    mesh_.RequestRepair();
    return walk_;
  };
  // A deleted vertex, or one the edits left without faces, has an empty fan
  // and nothing to repair.
  if (!set || !points || vertex < 0 || vertex >= points->GetNumElements() || !points->IsElementUsed(vertex))
    return walk_;
  if (!set->HasAttribute(twTriSetImpl::kNeighbours) || !points->HasAttribute(twTriMeshImpl::kFirstFaces))
    return broken();
  const int first = FirstFace(*points, vertex);
  if (first == -1)
    return walk_;
  if (corner(first) < 0)
    return broken();
  // Clockwise across the edges starting at the vertex, as far as a hole.
  int hole = 0;
  for (int current = first, steps = 0;; ++steps) {
    if (steps == twMeshNeighbourhood::kMaxFanSteps)
      return broken();
    walk_.push_back(current);
    const int next = set->GetFaceNeighbours(current)[corner(current)];
    if (next == first)
      return walk_;
    if (next == -1)
      return broken();
    if (next < 0) {
      hole = next;
      break;
    }
    if (corner(next) < 0)
      return broken();
    current = next;
  }
  // The faces beyond the hole, reached counter-clockwise from the first
  // face; clockwise they follow the hole in the opposite order.
  const size_t beyond = walk_.size();
  for (int current = first, steps = 0;; ++steps) {
    if (steps == twMeshNeighbourhood::kMaxFanSteps)
      return broken();
    const int previous = set->GetFaceNeighbours(current)[(corner(current) + 2) % 3];
    if (previous == hole)
      break;
    if (previous < 0 || corner(previous) < 0)
      return broken();
    walk_.push_back(previous);
    current = previous;
  }
  std::reverse(walk_.begin() + static_cast<std::ptrdiff_t>(beyond), walk_.end());
  walk_.insert(walk_.begin() + static_cast<std::ptrdiff_t>(beyond), hole);
  return walk_;
}

// --- Classifications ---------------------------------------------------------------------------------

void twMeshCut::CollectFacesTouching(const std::set<int>& faces, const std::set<int>& holes, std::set<int>& out)
{
  twTriSetImpl* set = mesh_.FaceSet();
  if (!set)
    return;
  if (set->HasAttribute(twTriSetImpl::kNeighbours))
    for (int f : faces) {
      if (!IsLiveFace(*set, f))
        continue;
      const int* e = set->GetFaceNeighbours(f);
      for (int k = 0; k < 3; ++k)
        if (e[k] >= 0 && !Contains(faces, e[k]))
          out.insert(e[k]);
    }
  for (int h : holes)
    if (const twHole* record = h < 0 ? set->GetHole(h) : nullptr)
      for (int g : record->faces)
        if (g >= 0 && !Contains(faces, g))
          out.insert(g);
}

void twMeshCut::ClassifyVerticesByFaces(const std::set<int>& vertices, const std::set<int>& faces, const std::set<int>& holes, std::vector<int>& inner, std::vector<int>& border)
{
  for (int v : vertices) {
    const std::vector<int>& walk = WalkFan(v);
    const bool outside = std::any_of(walk.begin(), walk.end(),
                                     [&](int e) { return !Contains(faces, e) && !Contains(holes, e); });
    (outside ? border : inner).push_back(v);
  }
}

void twMeshCut::CollectElementVertices(const std::set<int>& elements, std::set<int>& out)
{
  twTriSetImpl* set = mesh_.FaceSet();
  if (!set || !set->HasAttribute(twTriSetImpl::kVertices))
    return;
  for (int element : elements) {
    if (element >= 0) {
      if (IsLiveFace(*set, element)) {
        const int* t = set->GetFaceVertices(element);
        out.insert(t, t + 3);
      }
    } else if (const twHole* record = set->GetHole(element)) {
      out.insert(record->vertices.begin(), record->vertices.end());
    }
  }
}

// --- Surgery steps -----------------------------------------------------------------------------------

void twMeshCut::ReanchorVertexFaces(const std::set<int>& region, const std::vector<int>& vertices)
{
  twPointSet* points = mesh_.VertexSet();
  if (!points)
    return;
  for (int v : vertices)
    if (Contains(region, FirstFace(*points, v)))
      for (int e : WalkFan(v))
        if (e >= 0 && !Contains(region, e)) {
          SetFirstFace(v, e);
          break;
        }
  // The walk runs clockwise and a face that precedes the list's first face
  // goes to the front: the lists come out counter-clockwise.
  twMeshTopology& topology = mesh_.Topology();
  for (int v : vertices)
    for (int e : WalkFan(v))
      if (e >= 0 && !Contains(region, e))
        topology.AddVertexFace(v, e);
}

bool twMeshCut::ReanchorVertex(int vertex, const std::set<int>& faces)
{
  twPointSet* points = mesh_.VertexSet();
  if (!points || !Contains(faces, FirstFace(*points, vertex)))
    return true;
  for (int e : WalkFan(vertex))
    if (e >= 0 && !Contains(faces, e)) {
      SetFirstFace(vertex, e);
      return true;
    }
  return false;
}

void twMeshCut::RelinkHoleVertices(const std::set<int>& holes)
{
  twTriSetImpl* set = mesh_.FaceSet();
  if (!set)
    return;
  twMeshTopology& topology = mesh_.Topology();
  for (int h : holes) {
    const twHole* record = h < 0 ? set->GetHole(h) : nullptr;
    if (!record)
      continue;
    for (int u : record->vertices) {
      const twPointListRecord* list = topology.GetVertexFaceList(u);
      if (!list || list->count != 0)
        continue;
      for (int e : WalkFan(u))
        if (e >= 0)
          topology.AddVertexFace(u, e);
    }
  }
}

void twMeshCut::DuplicateVerticesForFaces(const std::set<int>& region, const std::vector<int>& vertices, std::map<int, int>& newIndex)
{
  twTriSetImpl* set = mesh_.FaceSet();
  twPointSet* points = mesh_.VertexSet();
  if (!set || !points || !set->HasAttribute(twTriSetImpl::kNeighbours))
    return;
  std::set<int> outer;
  std::map<int, std::vector<int>> inside;  // copy -> its region faces
  std::vector<int> sides;                  // each duplicated vertex and its copy
  std::set<int> rims;                      // the holes through them
  std::vector<int> walk;
  for (int v : vertices) {
    walk = WalkFan(v);
    // A vertex that no region face holds (a far vertex of a merged hole's
    // rim) keeps its place: its copy would hold no face at all.
    if (std::none_of(walk.begin(), walk.end(), [&](int e) { return e >= 0 && Contains(region, e); }))
      continue;
    const int copy = points->DuplicateElement(v);
    SetFirstFace(copy, -1);
    newIndex[v] = copy;
    sides.insert(sides.end(), {v, copy});
    for (int e : walk)
      if (e < -1)
        rims.insert(e);
    // The cut opens the fan on both sides.
    points->ClearElementFlagBit(v, twTriMeshImpl::kInteriorBit);
    points->ClearElementFlagBit(copy, twTriMeshImpl::kInteriorBit);
    std::vector<int>& held = inside[copy];
    for (int e : walk) {
      if (e < 0)
        continue;
      if (Contains(region, e)) {
        SetFirstFace(copy, e);
        held.push_back(e);
      } else {
        outer.insert(e);
      }
    }
  }
  for (int g : outer) {
    int* e = set->GetFaceNeighbours(g);
    for (int k = 0; k < 3; ++k)
      if (e[k] >= 0 && Contains(region, e[k]))
        e[k] = -1;
  }
  twMeshTopology& topology = mesh_.Topology();
  for (auto& [copy, held] : inside) {
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (int f : held) {
      int t[3] = {0, 0, 0};
      std::copy_n(set->GetFaceVertices(f), 3, t);
      for (int& v : t)
        if (const auto it = newIndex.find(v); it != newIndex.end())
          v = it->second;
      set->SetFaceVertices(f, t);
      int* e = set->GetFaceNeighbours(f);
      for (int k = 0; k < 3; ++k)
        if (!(e[k] >= 0 && Contains(region, e[k])))
          e[k] = -1;
      topology.AddVertexFace(copy, f);
    }
  }
  // Where region and rest take turns around a vertex (regions meeting at a
  // corner, or a region between two stretches of a hole), one side keeps
  // several fans there.  Ordering splits them into one vertex per fan, as
  // a rebuild would, before the trace follows the lists; the links within
  // each fan stay as they are.
  topology.OrderVertexFans(sides);
  // A hole through a cut vertex runs on along the cut: the region either
  // borders it by an edge (and the caller retraces it) or lies inside the
  // vertex's fan, which the split just gave to two vertices.  Either way
  // the record no longer fits, so it is traced again with the cut.
  RelinkHoleVertices(rims);
  ClearHoleReferences(rims);
  for (int h : rims)
    mesh_.DeleteHole(h);
}

void twMeshCut::ClearHoleReferences(const std::set<int>& holes)
{
  twTriSetImpl* set = mesh_.FaceSet();
  if (!set || !set->HasAttribute(twTriSetImpl::kNeighbours))
    return;
  for (int h : holes) {
    const twHole* record = h < 0 ? set->GetHole(h) : nullptr;
    if (!record)
      continue;
    for (int g : record->faces) {
      if (!IsLiveFace(*set, g))
        continue;
      int* e = set->GetFaceNeighbours(g);
      for (int k = 0; k < 3; ++k)
        if (e[k] == h)
          e[k] = -1;
    }
  }
}

void twMeshCut::UnlinkFromDeletedFaces(const std::set<int>& faces)
{
  twTriSetImpl* set = mesh_.FaceSet();
  if (!set || !set->HasAttribute(twTriSetImpl::kNeighbours))
    return;
  for (int f : faces) {
    if (!IsLiveFace(*set, f))
      continue;
    const int* e = set->GetFaceNeighbours(f);
    for (int k = 0; k < 3; ++k) {
      const int b = e[k];
      if (!IsLiveFace(*set, b) || Contains(faces, b))
        continue;
      int* across = set->GetFaceNeighbours(b);
      for (int j = 0; j < 3; ++j)
        if (across[j] == f)
          across[j] = -1;
    }
  }
}

void twMeshCut::DeleteFaceElements(const std::set<int>& faces)
{
  twTriSetImpl* set = mesh_.FaceSet();
  const bool quads = set->HasAttribute(twTriSetImpl::kQuadLinks);
  for (int f : faces) {
    if (quads) {
      // A surviving half of a quad would otherwise name a dead partner.
      const int link = set->GetQuadLink(f);
      const int partner = static_cast<int>(static_cast<uint32_t>(link) & twTriSetImpl::kQuadPartnerMask);
      if (link != -1 && !Contains(faces, partner) && IsLiveFace(*set, partner))
        set->ClearQuadLink(partner);
    }
    set->DeleteElement(f);
  }
}

twMeshCut::Refanned twMeshCut::OrderAndLinkFans(const std::vector<int>& vertices)
{
  twMeshTopology& topology = mesh_.Topology();
  twTriSetImpl* set = mesh_.FaceSet();
  Refanned result;
  for (int v : vertices)
    if (const twPointListRecord* list = topology.GetVertexFaceList(v))
      result.faces.insert(list->data, list->data + list->count);
  // A split moves faces to a copy of their vertex: the copies show as the
  // corners that changed.
  std::vector<std::array<int, 3>> before;
  before.reserve(result.faces.size());
  for (int f : result.faces) {
    const int* t = set->GetFaceVertices(f);
    before.push_back({t[0], t[1], t[2]});
  }
  topology.OrderVertexFans(vertices);
  size_t i = 0;
  for (int f : result.faces) {
    const int* t = set->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      if (t[k] != before[i][k])
        result.copies.push_back(t[k]);
    ++i;
  }
  std::sort(result.copies.begin(), result.copies.end());
  result.copies.erase(std::unique(result.copies.begin(), result.copies.end()), result.copies.end());
  topology.LinkVertexFans(vertices);
  topology.LinkVertexFans(result.copies);
  return result;
}

// --- Deleting faces ------------------------------------------------------------------------------------

int twMeshCut::DeleteFaces(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices)
{
  twTriSetImpl* set = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  if (!set || !vertices || !set->HasAttribute(twTriSetImpl::kVertices))
    return -1;
  std::set<int> live;
  for (int f : faces)
    if (IsLiveFace(*set, f))
      live.insert(live.end(), f);
  if (live.empty())
    return -1;
  // Without neighbour entries or first faces there is nothing to repair
  // locally: the rebuild makes the topology.
  if (!set->HasAttribute(twTriSetImpl::kNeighbours) || !vertices->HasAttribute(twTriMeshImpl::kFirstFaces))
    return DeleteFacesGlobally(live);
  const std::set<int> touched = TouchedHoles(live);
  if (touched.size() > 1 || Contains(touched, -1))
    return DeleteFacesGlobally(live);
  return DeleteFacesLocally(live, points, triangles, keepOrphanVertices, touched);
}

std::set<int> twMeshCut::TouchedHoles(const std::set<int>& faces)
{
  std::set<int> holes;
  mesh_.CollectFaceHoles(faces, holes);
  if (holes.size() > 1)
    return holes;
  std::set<int> own;
  CollectElementVertices(faces, own);
  std::set<int> seen;
  const auto look = [&](int v) {
    if (seen.insert(v).second)
      if (const int state = mesh_.GetVertexFanState(v); state != 0)
        holes.insert(state);
    return holes.size() <= 1;
  };
  std::vector<int> ring;
  for (int v : own) {
    if (!look(v))
      break;
    ring.clear();
    for (int f : WalkFan(v))
      if (f >= 0) {
        const int* t = mesh_.FaceSet()->GetFaceVertices(f);
        ring.insert(ring.end(), t, t + 3);
      }
    if (!std::all_of(ring.begin(), ring.end(), look))
      break;
  }
  return holes;
}

int twMeshCut::DeleteFacesGlobally(const std::set<int>& faces)
{
  twTriSetImpl* set = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  twMeshTopology& topology = mesh_.Topology();
  set->CreateAttribute(twTriSetImpl::kNeighbours);
  vertices->CreateAttribute(twTriMeshImpl::kFirstFaces);
  FaceListScope lists(topology);
  DeleteFaceElements(faces);
  // Every hole is traced anew under a new id: the records go (their curves
  // stay, as after a rebuild), and so does a selection naming the old ids.
  set->ClearHoleSelection();
  set->Holes().clear();
  topology.RebuildVertexFaceLists();
  topology.RepairVertexFans();
  topology.OrderAllVertexFans();
  topology.LinkAllVertexFans();
  topology.FindHoles();
  lists.Close();
  mesh_.UpdateNormals(true, true, true);
  vertices->ResetBoundingBox();
  return -1;
}

int twMeshCut::DeleteFacesLocally(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices, const std::set<int>& touched)
{
  twTriSetImpl* set = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  twMeshTopology& topology = mesh_.Topology();
  FaceListScope lists(topology);

  std::set<int> around;
  CollectElementVertices(faces, around);
  if (points && triangles) {
    // The deleted faces as a patch of their own, vertices numbered in
    // ascending order.
    const std::vector<int> numbered(around.begin(), around.end());
    const auto number = [&](int v) {
      return static_cast<int>(std::lower_bound(numbered.begin(), numbered.end(), v) - numbered.begin());
    };
    for (int v : numbered)
      points->push_back(*vertices->GetPoint(v));
    for (int f : faces) {
      const int* t = set->GetFaceVertices(f);
      triangles->push_back({number(t[0]), number(t[1]), number(t[2])});
    }
  }
  // The deleted faces' own vertices: only their fans change, and with them
  // their normals; the rims of merged holes keep their faces.
  const std::set<int> corners = around;
  CollectElementVertices(touched, around);
  std::vector<int> inner;
  std::vector<int> border;
  ClassifyVerticesByFaces(around, faces, touched, inner, border);
  ReanchorVertexFaces(faces, border);
  UnlinkFromDeletedFaces(faces);
  ClearHoleReferences(touched);
  DeleteFaceElements(faces);
  for (int h : touched)
    mesh_.DeleteHole(h);
  // The fans of the border vertices now end at the gap: their first and
  // last edges toward it stay -1, and the trace turns them into holes.
  const Refanned refanned = OrderAndLinkFans(border);
  const std::vector<int> made = topology.FindHolesAmong(refanned.faces);

  // The inner vertices lost their last face.  One whose first face still
  // lives sits on a fan the walks could not follow; the repair that walk
  // asked for decides about it.  Vertices left without faces by earlier
  // edits are not looked for: that would scan the whole set every time.
  twBox3f box;
  vertices->GetBoundingBox(box, 0);
  bool shrinks = false;
  for (int v : inner) {
    if (!vertices->IsElementUsed(v) || IsLiveFace(*set, FirstFace(*vertices, v)))
      continue;
    if (keepOrphanVertices) {
      SetFirstFace(v, -1);
      vertices->ClearElementFlagBit(v, twTriMeshImpl::kInteriorBit);
    } else {
      shrinks = shrinks || BoundsBox(*vertices->GetPoint(v), box);
      vertices->DeleteElement(v);
    }
  }
  lists.Close();

  std::vector<int> changed = refanned.copies;
  std::copy_if(border.begin(), border.end(), std::back_inserter(changed), [&](int v) { return Contains(corners, v); });
  if (!changed.empty())
    mesh_.UpdateNormalsAtVertices(changed);
  // Only a deleted vertex on the box's surface can make it smaller.
  if (shrinks || box.IsEmpty() || vertices->GetNumLiveElements() == 0)
    vertices->ResetBoundingBox();
  return made.size() == 1 ? made.front() : -1;
}

// --- Stitching a patch -------------------------------------------------------------------------------

void twMeshCut::ReplaceHoleWithPatch(int hole, const std::vector<twVec3f>& points, const twTriangleList& triangles)
{
  twTriSetImpl* set = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  if (!set || !vertices || !set->HasAttribute(twTriSetImpl::kVertices) || !set->HasAttribute(twTriSetImpl::kNeighbours) ||
      !vertices->HasAttribute(twTriMeshImpl::kFirstFaces))
    return;
  const twHole* record = set->GetHole(hole);
  if (!record || record->vertices.empty() || record->vertices.size() != record->faces.size())
    return;
  const std::vector<int> rim(record->vertices.begin(), record->vertices.end());
  const std::set<int> along(record->faces.begin(), record->faces.end());

  // Every patch point is a hole vertex at its place or a new vertex; a new
  // one is found again by later points at the same place.  Decided before
  // anything changes, so that a patch that does not fit is refused whole.
  struct Place {
    twVec3f position;
    int vertex;  // -1 until a new vertex is made for it
  };
  std::vector<Place> places;
  std::multimap<uint32_t, int> byKey;  // low 32 bits of the position hash -> place
  const auto keyOf = [](const twVec3f& p) { return static_cast<uint32_t>(static_cast<uint64_t>(p.Hash())); };
  const auto enter = [&](const twVec3f& p, int vertex) {
    places.push_back({p, vertex});
    byKey.emplace(keyOf(p), static_cast<int>(places.size()) - 1);
    return static_cast<int>(places.size()) - 1;
  };
  for (int u : rim)
    enter(*vertices->GetPoint(u), u);
  std::vector<int> placeOf(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    int found = -1;
    for (auto [it, end] = byKey.equal_range(keyOf(points[i])); it != end && found < 0; ++it)
      if (SamePoint(places[static_cast<size_t>(it->second)].position, points[i]))
        found = it->second;
    placeOf[i] = found >= 0 ? found : enter(points[i], -1);
  }
  const int pointCount = static_cast<int>(points.size());
  for (const auto& t : triangles) {
    if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= pointCount || t[1] >= pointCount || t[2] >= pointCount)
      return;
    const int a = placeOf[t[0]], b = placeOf[t[1]], c = placeOf[t[2]];
    if (a == b || b == c || a == c)
      return;
  }

  twMeshTopology& topology = mesh_.Topology();
  FaceListScope lists(topology);
  for (int u : rim) {
    const std::vector<int>& walk = WalkFan(u);
    // A fan that cannot be walked cannot be stitched to.
    if (walk.empty())
      return;
    for (int e : walk)
      if (e >= 0)
        topology.AddVertexFace(u, e);
  }
  ClearHoleReferences({hole});
  mesh_.DeleteHole(hole);

  std::vector<int> touched = rim;
  for (Place& place : places)
    if (place.vertex < 0) {
      place.vertex = vertices->AddElement();
      vertices->SetPointV(place.vertex, &place.position);
      SetFirstFace(place.vertex, -1);
      touched.push_back(place.vertex);
    }
  std::set<int> made;
  for (const auto& t : triangles) {
    const int v[3] = {places[static_cast<size_t>(placeOf[t[0]])].vertex, places[static_cast<size_t>(placeOf[t[1]])].vertex,
                      places[static_cast<size_t>(placeOf[t[2]])].vertex};
    const int f = set->AddElement();
    set->SetFaceVertices(f, v);
    set->ClearNeighbourEntries(f);
    made.insert(f);
    for (int corner : v)
      topology.AddVertexFace(corner, f);
  }

  const Refanned refanned = OrderAndLinkFans(touched);
  // The stretches of the old hole that the patch does not reach are traced
  // again too, also a loop of old faces only that no new face borders.
  std::set<int> open = made;
  for (int g : along)
    if (IsLiveFace(*set, g))
      open.insert(g);
  topology.FindHolesAmong(open);
  lists.Close();

  mesh_.HoleEdits().AssignCornerUVs(made);
  if (!made.empty())
    mesh_.UpdateNormalsAt(made);
  if (!refanned.copies.empty())
    mesh_.UpdateNormalsAtVertices(refanned.copies);
  set->SelectElementSet(made, true);
}
