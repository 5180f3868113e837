// Edge flips, breaks and collapses.
//
// Names used throughout: the edge runs a -> b (v0 -> v1) in F1, whose third
// vertex is x1, and b -> a in F2, whose third vertex is x2; a hole id may
// stand for a missing face.  An element "holds" the directed edge p -> q
// when its own boundary passes from p to q: a face (p, q, r) holds p -> q,
// a hole holds vertex i -> vertex i + 1 of its loop (the face beside that
// step holds i + 1 -> i, as hole records require).  The element across a
// face's edge p -> q holds q -> p.  Entries are repointed by the edge the
// element holds, never by searching for a face id: a face may border one
// hole along several edges, so an id alone does not say which entry.
//
// Every edit reads and checks first and writes afterwards, so a refusal
// leaves the mesh untouched.  After the write: neighbour entries are
// symmetric or name a hole that lists the face at that edge, hole loops
// stay aligned, first faces hold their vertex, interior marks match the
// fans, and the vertex face lists (while a topology operation keeps them)
// name exactly the faces of each vertex.  Cost: the faces around the edge
// and the rings of its ends; nothing scales with the mesh.

#include "twMeshEdgeEdits.h"

#include "twMeshTopology.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Corner UV indices of UV point sets A and B, each with its point set.
constexpr int kCornerFamilies[2] = {twTriSetImpl::kCornerUVsA, twTriSetImpl::kCornerUVsB};
constexpr int kUVAttributes[2] = {352, 474};

// The neighbour entry of a face for the edge it holds from -> to; -1 when
// the face lacks that edge.
int Across(twTriSetImpl& faces, int face, int from, int to)
{
  const int k = twTriSetImpl::EdgeCorner(faces.GetFaceVertices(face), from, to);
  return k < 0 ? -1 : faces.GetFaceNeighbours(face)[k];
}

// The step of a hole loop from -> to; the loop's length when absent.
size_t HoleStep(const twHole& hole, int from, int to)
{
  const size_t n = hole.vertices.size();
  if (hole.faces.size() != n)
    return n;
  for (size_t i = 0; i < n; ++i)
    if (hole.vertices[i] == from && hole.vertices[(i + 1) % n] == to)
      return i;
  return n;
}

// The element holding from -> to gets `value` as its neighbour there.
void Repoint(twTriSetImpl& faces, int element, int from, int to, int value)
{
  if (element >= 0) {
    const int k = twTriSetImpl::EdgeCorner(faces.GetFaceVertices(element), from, to);
    if (k >= 0)
      faces.GetFaceNeighbours(element)[k] = value;
    return;
  }
  if (twHole* hole = faces.GetHole(element)) {
    const size_t i = HoleStep(*hole, from, to);
    if (i < hole->faces.size())
      hole->faces[i] = value;
  }
}

void SetNeighbours(twTriSetImpl& faces, int face, int n0, int n1, int n2)
{
  int* e = faces.GetFaceNeighbours(face);
  e[0] = n0;
  e[1] = n1;
  e[2] = n2;
}

void SetTriple(twTriSetImpl& faces, int face, int v0, int v1, int v2)
{
  const int t[3] = {v0, v1, v2};
  faces.SetFaceVertices(face, t);
}

// A face whose shape changes or that goes away leaves its quad: both links
// of the pair are cleared, so the partner never names a face that is no
// longer its other half (or a slot handed out again).
void LeaveQuad(twTriSetImpl& faces, int face)
{
  if (!faces.HasAttribute(twTriSetImpl::kQuadLinks))
    return;
  const int link = faces.GetQuadLink(face);
  if (link == -1)
    return;
  const int partner = static_cast<int>(static_cast<uint32_t>(link) & twTriSetImpl::kQuadPartnerMask);
  if (partner != face && faces.IsElementUsed(partner)) {
    const int back = faces.GetQuadLink(partner);
    if (back != -1 && static_cast<int>(static_cast<uint32_t>(back) & twTriSetImpl::kQuadPartnerMask) == face)
      faces.ClearQuadLink(partner);
  }
  faces.ClearQuadLink(face);
}

// A pair lasts only while its two faces share an edge: a face that handed
// that edge to a new face leaves its quad.
void LeaveQuadIfApart(twTriSetImpl& faces, int face)
{
  if (!faces.HasAttribute(twTriSetImpl::kQuadLinks) || faces.GetQuadLink(face) == -1)
    return;
  const int partner = static_cast<int>(static_cast<uint32_t>(faces.GetQuadLink(face)) & twTriSetImpl::kQuadPartnerMask);
  const int* e = faces.GetFaceNeighbours(face);
  if (e[0] != partner && e[1] != partner && e[2] != partner)
    LeaveQuad(faces, face);
}

// The corner UV indices of one family; the array is looked up at every
// access because adding a face may move it.
class CornerUVs {
public:
  CornerUVs(twTriMeshImpl& mesh, int family)
      : faces_(*mesh.FaceSet()),
        attribute_(kCornerFamilies[family]),
        uvAttribute_(kUVAttributes[family]),
        set_(family == 0 ? mesh.GetExtraPointSetA() : mesh.GetExtraPointSetB()),
        present_(faces_.HasAttribute(attribute_))
  {
  }

  bool Present() const { return present_; }

  // The UV index at the vertex's corner of the face, -1 when none.
  int At(int face, int vertex) const
  {
    if (!present_ || face < 0)
      return -1;
    const int k = twTriSetImpl::CornerOf(faces_.GetFaceVertices(face), vertex);
    return k < 0 ? -1 : faces_.GetAttributeArrayLong(attribute_)[3 * static_cast<size_t>(face) + k];
  }

  void Set(int face, int c0, int c1, int c2)
  {
    if (!present_)
      return;
    int32_t* corners = faces_.GetAttributeArrayLong(attribute_) + 3 * static_cast<size_t>(face);
    corners[0] = c0;
    corners[1] = c1;
    corners[2] = c2;
  }

  // A new UV point blended from two existing ones; -1 when either names no
  // point of the set.
  int Blend(int i0, int i1, float w0)
  {
    if (!set_ || !set_->HasAttribute(uvAttribute_))
      return -1;
    const int count = set_->GetNumElements();
    if (i0 < 0 || i1 < 0 || i0 >= count || i1 >= count)
      return -1;
    const int made = set_->AddElement();
    const int sources[2] = {i0, i1};
    const float weights[2] = {w0, 1.0f - w0};
    set_->BlendAttributes(made, 2, sources, weights);
    return made;
  }

private:
  twTriSetImpl& faces_;
  int attribute_;
  int uvAttribute_;
  twPointSet* set_;
  bool present_;
};

// The vertex face lists exist only while a topology operation runs; an
// edit made meanwhile keeps them exact.
class FaceLists {
public:
  FaceLists(twMeshTopology& topology, int probe) : topology_(topology), active_(topology.GetVertexFaceList(probe)) {}

  void Move(int face, int from, int to)
  {
    if (!active_)
      return;
    topology_.RemoveVertexFace(from, face);
    topology_.AddVertexFace(to, face);
  }
  void Add(int face, std::initializer_list<int> vertices)
  {
    if (active_)
      for (int v : vertices)
        topology_.AddVertexFace(v, face);
  }
  void Remove(int face, std::initializer_list<int> vertices)
  {
    if (active_)
      for (int v : vertices)
        topology_.RemoveVertexFace(v, face);
  }

private:
  twMeshTopology& topology_;
  bool active_;
};

}  // namespace

// --- Edge sides -----------------------------------------------------------------------------------

bool twMeshEdgeEdits::HasFan(int vertex)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces || vertex < 0 || vertex >= vertices->GetNumElements() || !vertices->IsElementUsed(vertex))
    return false;
  if (!vertices->HasAttribute(twTriMeshImpl::kFirstFaces + vertices->GetActiveChannel()) ||
      !faces->HasAttribute(twTriSetImpl::kVertices) || !faces->HasAttribute(twTriSetImpl::kNeighbours))
    return false;
  const int first = static_cast<int>(vertices->GetChannelValue(vertex));
  return first >= 0 && first < faces->GetNumElements() && faces->IsElementUsed(first) &&
         twTriSetImpl::CornerOf(faces->GetFaceVertices(first), vertex) >= 0;
}

bool twMeshEdgeEdits::FindSides(int a, int b, EdgeSides& sides)
{
  // A vertex without a fan would make the edge search ask for a repair of
  // a mesh that is not broken: such an edge simply does not exist.
  if (a == b || !HasFan(a) || !HasFan(b))
    return false;
  int pair[2];
  if (!mesh_.FindEdgeFaces(a, b, pair) || pair[0] == -1 || pair[1] == -1 || (pair[0] < 0 && pair[1] < 0))
    return false;
  twTriSetImpl& faces = *mesh_.FaceSet();
  sides = EdgeSides{a, b, pair[0], pair[1], -1, -1};
  if (sides.f1 >= 0) {
    const int* t = faces.GetFaceVertices(sides.f1);
    if (twTriSetImpl::EdgeCorner(t, a, b) < 0)
      return false;
    sides.x1 = twTriSetImpl::ThirdVertex(t, a, b);
  }
  if (sides.f2 >= 0) {
    const int* t = faces.GetFaceVertices(sides.f2);
    if (twTriSetImpl::EdgeCorner(t, b, a) < 0)
      return false;
    sides.x2 = twTriSetImpl::ThirdVertex(t, a, b);
  }
  return true;
}

// --- Flip -----------------------------------------------------------------------------------------

bool twMeshEdgeEdits::SwapEdge(const int edge[2])
{
  EdgeSides s;
  if (!edge || !FindSides(edge[0], edge[1], s) || s.f1 < 0 || s.f2 < 0 || s.f1 == s.f2 || s.x1 == s.x2)
    return false;
  twTriSetImpl& faces = *mesh_.FaceSet();
  const int v0 = s.a, v1 = s.b, f1 = s.f1, f2 = s.f2, x1 = s.x1, x2 = s.x2;
  const int e1 = Across(faces, f1, x1, v0);
  const int g1 = Across(faces, f1, v1, x1);
  const int e2 = Across(faces, f2, v0, x2);
  const int g2 = Across(faces, f2, x2, v1);
  // Four distinct outer elements, at most one of them a hole: otherwise an
  // end of the edge would be left with a single face or a pinched fan.
  const int outer[4] = {e1, g1, e2, g2};
  int holes = 0;
  for (int i = 0; i < 4; ++i) {
    if (outer[i] == -1 || outer[i] == f1 || outer[i] == f2)
      return false;
    holes += outer[i] < 0 ? 1 : 0;
    for (int j = i + 1; j < 4; ++j)
      if (outer[i] == outer[j])
        return false;
  }
  if (holes > 1)
    return false;
  // The new diagonal must not be an edge already: two faces would share it
  // with a third.
  const std::vector<int>& ring = mesh_.GetVertexNeighbours(x1);
  if (ring.empty() || std::find(ring.begin(), ring.end(), x2) != ring.end())
    return false;

  // Checked: from here on the flip happens.
  LeaveQuad(faces, f1);
  LeaveQuad(faces, f2);
  for (int family = 0; family < 2; ++family) {
    CornerUVs uv(mesh_, family);
    if (!uv.Present())
      continue;
    const int uv0 = uv.At(f1, v0), ux1 = uv.At(f1, x1), ux2 = uv.At(f2, x2), uv1 = uv.At(f2, v1);
    uv.Set(f1, uv0, ux2, ux1);
    uv.Set(f2, ux2, uv1, ux1);
  }
  SetTriple(faces, f1, v0, x2, x1);
  SetNeighbours(faces, f1, e2, f2, e1);
  SetTriple(faces, f2, x2, v1, x1);
  SetNeighbours(faces, f2, g2, g1, f1);
  Repoint(faces, e2, x2, v0, f1);
  Repoint(faces, g1, x1, v1, f2);

  twPointSet& vertices = *mesh_.VertexSet();
  vertices.SetChannelValue(v0, static_cast<uint32_t>(f1));
  vertices.SetChannelValue(x2, static_cast<uint32_t>(f1));
  vertices.SetChannelValue(v1, static_cast<uint32_t>(f2));
  vertices.SetChannelValue(x1, static_cast<uint32_t>(f2));

  FaceLists lists(mesh_.Topology(), v0);
  lists.Move(f1, v1, x2);
  lists.Move(f2, v0, x1);
  return true;
}

// --- Break ----------------------------------------------------------------------------------------

int twMeshEdgeEdits::BreakEdge(const int edge[2], float t)
{
  EdgeSides s;
  if (!edge || !FindSides(edge[0], edge[1], s))
    return -1;
  twTriSetImpl& faces = *mesh_.FaceSet();
  twPointSet& vertices = *mesh_.VertexSet();
  const int v0 = s.a, v1 = s.b, f1 = s.f1, f2 = s.f2, x1 = s.x1, x2 = s.x2;

  // Where the hole sides list the edge: the hole holds v0 -> v1 on the F1
  // side, v1 -> v0 on the F2 side.
  size_t step1 = 0, step2 = 0;
  if (f1 < 0) {
    const twHole* hole = faces.GetHole(f1);
    if (!hole || (step1 = HoleStep(*hole, v0, v1)) >= hole->vertices.size())
      return -1;
  }
  if (f2 < 0) {
    const twHole* hole = faces.GetHole(f2);
    if (!hole || (step2 = HoleStep(*hole, v1, v0)) >= hole->vertices.size())
      return -1;
  }
  const int outer1a = f1 >= 0 ? Across(faces, f1, x1, v0) : 0;
  const int outer1b = f1 >= 0 ? Across(faces, f1, v1, x1) : 0;
  const int outer2a = f2 >= 0 ? Across(faces, f2, v0, x2) : 0;
  const int outer2b = f2 >= 0 ? Across(faces, f2, x2, v1) : 0;
  if (outer1a == -1 || outer1b == -1 || outer2a == -1 || outer2b == -1)
    return -1;
  // Two faces on the same three vertices are each other's outer
  // neighbours: their halves would name faces that no longer hold the
  // edges between them.
  if (f1 >= 0 && f2 >= 0)
    for (const int outer : {outer1a, outer1b, outer2a, outer2b})
      if (outer == f1 || outer == f2)
        return -1;

  // The corner UVs before any face changes; the new point at M is blended
  // from the UV points at the edge's ends in F1 (F2 on a hole side) and
  // serves both sides.  Across a texture seam the ends of F2 name points
  // of another chart, and F2's side blends its own point from them: a
  // point of F1's chart would stretch its halves across the texture.
  struct Corners {
    int atV0 = -1, atV1 = -1, atX = -1;
    bool SameEnds(const Corners& o) const { return atV0 == o.atV0 && atV1 == o.atV1; }
  };
  Corners side1[2], side2[2];
  int atM1[2] = {-1, -1}, atM2[2] = {-1, -1};
  for (int family = 0; family < 2; ++family) {
    CornerUVs uv(mesh_, family);
    if (!uv.Present())
      continue;
    side1[family] = {uv.At(f1, v0), uv.At(f1, v1), uv.At(f1, x1)};
    side2[family] = {uv.At(f2, v0), uv.At(f2, v1), uv.At(f2, x2)};
    if (f1 >= 0)
      atM1[family] = uv.Blend(side1[family].atV0, side1[family].atV1, t);
    if (f2 >= 0)
      atM2[family] = f1 >= 0 && side2[family].SameEnds(side1[family])
                         ? atM1[family]
                         : uv.Blend(side2[family].atV0, side2[family].atV1, t);
  }

  const int m = vertices.AddElement();
  const int sources[2] = {v0, v1};
  const float weights[2] = {t, 1.0f - t};
  vertices.BlendAttributes(m, 2, sources, weights);
  if (f1 >= 0 && f2 >= 0)
    vertices.SetElementFlagBit(m, twTriMeshImpl::kInteriorBit);
  else
    vertices.ClearElementFlagBit(m, twTriMeshImpl::kInteriorBit);

  const int c = f1 >= 0 ? faces.AddElement() : -1;
  const int d = f2 >= 0 ? faces.AddElement() : -1;
  FaceLists lists(mesh_.Topology(), v0);
  if (f1 >= 0) {
    SetTriple(faces, f1, x1, v0, m);
    SetNeighbours(faces, f1, outer1a, f2, c);
    SetTriple(faces, c, x1, m, v1);
    SetNeighbours(faces, c, f1, d >= 0 ? d : f2, outer1b);
    Repoint(faces, outer1b, x1, v1, c);
    vertices.SetChannelValue(v1, static_cast<uint32_t>(c));
    lists.Move(f1, v1, m);
    lists.Add(c, {x1, m, v1});
  }
  if (f2 >= 0) {
    SetTriple(faces, f2, v0, x2, m);
    SetNeighbours(faces, f2, outer2a, d, f1);
    SetTriple(faces, d, v1, m, x2);
    SetNeighbours(faces, d, c >= 0 ? c : f1, f2, outer2b);
    Repoint(faces, outer2b, v1, x2, d);
    vertices.SetChannelValue(v1, static_cast<uint32_t>(d));
    lists.Move(f2, v1, m);
    lists.Add(d, {v1, m, x2});
  }
  for (const int f : {f1, f2})
    if (f >= 0)
      LeaveQuadIfApart(faces, f);
  // A hole side: M joins the loop between the edge's ends, and the loop's
  // faces follow the two halves of the edge.
  if (f1 < 0) {
    twHole& hole = *faces.GetHole(f1);
    hole.vertices.insert(hole.vertices.begin() + static_cast<std::ptrdiff_t>(step1 + 1), m);
    hole.faces.insert(hole.faces.begin() + static_cast<std::ptrdiff_t>(step1 + 1), d);
  }
  if (f2 < 0) {
    twHole& hole = *faces.GetHole(f2);
    hole.vertices.insert(hole.vertices.begin() + static_cast<std::ptrdiff_t>(step2 + 1), m);
    hole.faces.insert(hole.faces.begin() + static_cast<std::ptrdiff_t>(step2), c);
  }
  vertices.SetChannelValue(m, static_cast<uint32_t>(f1 >= 0 ? f1 : f2));

  for (int family = 0; family < 2; ++family) {
    CornerUVs uv(mesh_, family);
    if (!uv.Present())
      continue;
    const Corners& a = side1[family];
    const Corners& b = side2[family];
    if (f1 >= 0) {
      uv.Set(f1, a.atX, a.atV0, atM1[family]);
      uv.Set(c, a.atX, atM1[family], a.atV1);
    }
    if (f2 >= 0) {
      uv.Set(f2, b.atV0, b.atX, atM2[family]);
      uv.Set(d, b.atV1, atM2[family], b.atX);
    }
  }
  return m;
}

// --- Collapse -------------------------------------------------------------------------------------

int twMeshEdgeEdits::CollapseEdge(int a, int b, const twVec3f& position)
{
  EdgeSides s;
  if (!FindSides(a, b, s) || s.f1 < 0 || s.f2 < 0 || s.f1 == s.f2)
    return -1;
  const int stateA = mesh_.GetVertexFanState(a);
  const int stateB = mesh_.GetVertexFanState(b);
  // Both ends on a boundary would pinch the surface into one vertex.
  if (stateA == -1 || stateB == -1 || (stateA != 0 && stateB != 0))
    return -1;
  const bool interior = stateA == 0 && stateB == 0;
  twTriSetImpl& faces = *mesh_.FaceSet();
  twPointSet& vertices = *mesh_.VertexSet();
  const int f1 = s.f1, f2 = s.f2, x1 = s.x1, x2 = s.x2;

  // Enough faces that no end and no apex is left with a fold of two.
  facesA_ = mesh_.GetVertexFaces(a);
  facesB_ = mesh_.GetVertexFaces(b);
  const size_t endMinimum = interior ? 4 : 3;
  if (facesA_.size() < endMinimum || facesB_.size() < endMinimum || mesh_.GetVertexFaces(x1).size() < 4 ||
      mesh_.GetVertexFaces(x2).size() < 4)
    return -1;

  // The four faces around the edge must be real and distinct from the two
  // that disappear.
  const int n1a = Across(faces, f1, x1, a);
  const int n1b = Across(faces, f1, b, x1);
  const int n2a = Across(faces, f2, a, x2);
  const int n2b = Across(faces, f2, x2, b);
  if (n1a < 0 || n1b < 0 || n2a < 0 || n2b < 0 || f1 == n2a || f1 == n2b || f2 == n1a || f2 == n1b)
    return -1;

  // The link condition: a vertex next to both ends other than the apexes
  // would give the merged vertex a doubled edge and a surface that is no
  // longer a manifold.
  ringA_ = mesh_.GetVertexNeighbours(a);
  ringB_ = mesh_.GetVertexNeighbours(b);
  if (ringA_.empty() || ringB_.empty())
    return -1;
  for (int w : ringA_)
    if (w != x1 && w != x2 && std::find(ringB_.begin(), ringB_.end(), w) != ringB_.end())
      return -1;

  // First faces outside the two faces that go, found before anything is
  // written so that a refusal here changes nothing either.
  const auto keeps = [&](int face) { return face >= 0 && face != f1 && face != f2; };
  const auto newFirstFace = [&](int v, const std::vector<int>& around) {
    const int current = static_cast<int>(vertices.GetChannelValue(v));
    if (keeps(current))
      return current;
    for (int face : around)
      if (keeps(face))
        return face;
    return -1;
  };
  const int firstX1 = newFirstFace(x1, mesh_.GetVertexFaces(x1));
  const int firstX2 = newFirstFace(x2, mesh_.GetVertexFaces(x2));
  int firstA = newFirstFace(a, facesA_);
  if (firstA < 0)
    firstA = n2b;
  if (firstX1 < 0 || firstX2 < 0)
    return -1;

  // Checked: from here on the collapse happens.
  FaceLists lists(mesh_.Topology(), a);
  LeaveQuad(faces, f1);
  LeaveQuad(faces, f2);
  Repoint(faces, n1a, a, x1, n1b);
  Repoint(faces, n1b, x1, b, n1a);
  Repoint(faces, n2a, x2, a, n2b);
  Repoint(faces, n2b, b, x2, n2a);
  for (int element : facesB_) {
    if (element == f1 || element == f2)
      continue;
    if (element >= 0) {
      int t[3] = {0, 0, 0};
      std::copy_n(faces.GetFaceVertices(element), 3, t);
      if (const int k = twTriSetImpl::CornerOf(t, b); k >= 0) {
        t[k] = a;
        faces.SetFaceVertices(element, t);
        lists.Move(element, b, a);
      }
    } else if (twHole* hole = faces.GetHole(element)) {
      std::replace(hole->vertices.begin(), hole->vertices.end(), b, a);
    }
  }
  vertices.SetChannelValue(x1, static_cast<uint32_t>(firstX1));
  vertices.SetChannelValue(x2, static_cast<uint32_t>(firstX2));
  vertices.SetChannelValue(a, static_cast<uint32_t>(firstA));
  if (interior)
    vertices.SetElementFlagBit(a, twTriMeshImpl::kInteriorBit);
  else
    vertices.ClearElementFlagBit(a, twTriMeshImpl::kInteriorBit);

  // a takes b's attributes in the proportion in which `position` divides
  // the edge, then `position` itself.
  const twVec3f pa = *vertices.GetPoint(a);
  const twVec3f pb = *vertices.GetPoint(b);
  const double length = twVec3d(pb.x - pa.x, pb.y - pa.y, pb.z - pa.z).Length();
  const double moved = twVec3d(position.x - pa.x, position.y - pa.y, position.z - pa.z).Length();
  const float t = length > 1e-16 ? static_cast<float>(moved / length) : 0.5f;
  const int sources[2] = {a, b};
  const float weights[2] = {1.0f - t, t};
  vertices.BlendAttributes(a, 2, sources, weights);
  vertices.SetPointXYZ(a, position.x, position.y, position.z);

  lists.Remove(f1, {a, b, x1});
  lists.Remove(f2, {a, b, x2});
  faces.DeleteElement(f1);
  faces.DeleteElement(f2);
  vertices.DeleteElement(b);
  return a;
}

int twMeshEdgeEdits::CollapseEdgeEx(int a, int b, const twVec3f& position, float minSpread, float minNormalDot)
{
  if (a == b || !HasFan(a) || !HasFan(b) || mesh_.GetVertexFanState(a) != 0 || mesh_.GetVertexFanState(b) != 0)
    return -1;
  facesA_ = mesh_.GetVertexFaces(a);
  facesB_ = mesh_.GetVertexFaces(b);

  // The mean direction of the faces around both ends, and how far the
  // faces spread from it.
  twVec3f mean(0.0f, 0.0f, 0.0f);
  for (const std::vector<int>* around : {&facesA_, &facesB_})
    for (int face : *around)
      if (face >= 0)
        mean += mesh_.GetFaceNormal(face);
  mean.Normalize();
  float spread = 1e20f;
  for (const std::vector<int>* around : {&facesA_, &facesB_})
    for (int face : *around)
      if (face >= 0)
        spread = std::min(spread, mean.Dot(mesh_.GetFaceNormal(face)));
  if (spread < minSpread)
    return -1;

  // The faces the merged vertex would have at `position`, one ring edge
  // at a time, must not turn away from the mean.  A triangle of no area
  // has no direction and counts as turned away.
  twPointSet& vertices = *mesh_.VertexSet();
  const auto faithful = [&](const std::vector<int>& ring, int other) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
      const int p = ring[i];
      const int q = ring[(i + 1) % n];
      if (p == other || q == other)
        continue;
      const twVec3f cross = (*vertices.GetPoint(p) - position).Cross(*vertices.GetPoint(q) - position);
      const float length = cross.Length();
      const float dot = length > 0.0f ? mean.Dot(cross) / length : 0.0f;
      if (!(dot >= minNormalDot))
        return false;
    }
    return true;
  };
  ringA_ = mesh_.GetVertexNeighbours(a);
  ringB_ = mesh_.GetVertexNeighbours(b);
  if (ringA_.empty() || ringB_.empty() || !faithful(ringA_, b) || !faithful(ringB_, a))
    return -1;
  return CollapseEdge(a, b, position);
}
