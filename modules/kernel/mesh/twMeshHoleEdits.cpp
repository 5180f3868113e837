// Edits of one hole, or of one vertex that becomes a hole.
//
// A hole record lists its vertices counter-clockwise around the hole and,
// aligned with them, the face along each edge: face i has the edge from
// vertex i + 1 to vertex i, and its entry for that edge is the hole id.
// Each edit rewrites exactly the entries of the edges it changes, keeps the
// lists aligned, and erases the record when the hole closes, so the result
// is what a rebuild from the vertex triples would find; nothing is walked
// beyond the fans of the vertices it touches.
//
// The rebuild is the measure for three things the edits must not produce:
// an edge with a third face (an ear or a diagonal along an existing edge),
// a vertex welded onto a neighbour of its own, and a vertex met twice along
// one hole.  The rebuild would split such vertices or keep such faces
// apart, so the edits refuse them instead and change nothing.
//
// Interior marks follow the fans: a vertex whose fan the edit closes is
// marked interior, a vertex a new hole opens is not, and a vertex left
// without faces has no first face.

#include "twMeshHoleEdits.h"

#include "twHole.h"
#include "twMeshCut.h"
#include "twMeshMeasures.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {

// Coordinates of UV point set A.
constexpr int kCornerCoordinates = 352;
// Corner coordinates further apart than this lie on different charts.
constexpr float kSeamGap = 0.1f;
// An ear whose chord spans this many tolerances twice gets a midpoint.
constexpr double kEarSpan = 1.2;

}  // namespace

// --- Helpers ----------------------------------------------------------------------------------------

bool twMeshHoleEdits::IsWellFormed(const twHole& hole)
{
  return !hole.vertices.empty() && hole.vertices.size() == hole.faces.size();
}

twMeshHoleEdits::Corner twMeshHoleEdits::CornerOf(const twHole& hole, int index)
{
  const int n = static_cast<int>(hole.vertices.size());
  Corner c;
  c.index = index;
  c.prev = index == 0 ? n - 1 : index - 1;
  c.next = index == n - 1 ? 0 : index + 1;
  c.p = hole.vertices[static_cast<size_t>(c.prev)];
  c.i = hole.vertices[static_cast<size_t>(index)];
  c.n = hole.vertices[static_cast<size_t>(c.next)];
  c.facePrev = hole.faces[static_cast<size_t>(c.prev)];
  c.faceIndex = hole.faces[static_cast<size_t>(index)];
  return c;
}

bool twMeshHoleEdits::HasArea(int a, int b, int c) { return twMeshMeasures::FaceHasArea(*mesh_.VertexSet(), a, b, c); }

int twMeshHoleEdits::FacesOnEdge(int a, int b)
{
  // A fan that cannot be walked cannot count them: as many as refuse.
  if (!FacesAround(a, scratch_))
    return 3;
  twTriSetImpl* faces = mesh_.FaceSet();
  return static_cast<int>(
      std::count_if(scratch_.begin(), scratch_.end(), [&](int f) { return faces->GetCornerIndex(f, b) >= 0; }));
}

bool twMeshHoleEdits::SidesOfCornerHaveOneFace(int p, int i, int n)
{
  // Both sides meet at i: one walk round its fan counts them.
  if (!FacesAround(i, scratch_))
    return false;
  twTriSetImpl* faces = mesh_.FaceSet();
  int onP = 0, onN = 0;
  for (const int f : scratch_) {
    onP += faces->GetCornerIndex(f, p) >= 0;
    onN += faces->GetCornerIndex(f, n) >= 0;
  }
  return onP == 1 && onN == 1;
}

bool twMeshHoleEdits::SidesHaveOneFace(const std::vector<int>& loop)
{
  const size_t n = loop.size();
  for (size_t k = 0; k < n; ++k)
    if (FacesOnEdge(loop[k], loop[(k + 1) % n]) != 1)
      return false;
  return true;
}

bool twMeshHoleEdits::HasFirstFace(int vertex)
{
  twPointSet* vertices = mesh_.VertexSet();
  return vertices && vertex >= 0 && vertex < vertices->GetNumElements() && vertices->IsElementUsed(vertex) &&
         vertices->HasAttribute(twTriMeshImpl::kFirstFaces) && static_cast<int>(vertices->GetChannelValue(vertex)) >= 0;
}

bool twMeshHoleEdits::FacesAround(int vertex, std::vector<int>& out)
{
  out.clear();
  for (int e : mesh_.Cut().WalkFan(vertex))
    if (e >= 0)
      out.push_back(e);
  return !out.empty();
}

std::vector<int> twMeshHoleEdits::AdjacentVertices(int vertex)
{
  std::vector<int> adjacent;
  if (!FacesAround(vertex, scratch_))
    return adjacent;
  twTriSetImpl* faces = mesh_.FaceSet();
  for (int f : scratch_) {
    const int* t = faces->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      if (t[k] != vertex)
        adjacent.push_back(t[k]);
  }
  std::sort(adjacent.begin(), adjacent.end());
  adjacent.erase(std::unique(adjacent.begin(), adjacent.end()), adjacent.end());
  return adjacent;
}

bool twMeshHoleEdits::HasEdge(int a, int b)
{
  // A fan that cannot be walked cannot prove the edge absent.
  if (!FacesAround(a, scratch_))
    return true;
  twTriSetImpl* faces = mesh_.FaceSet();
  for (int f : scratch_)
    if (faces->GetCornerIndex(f, b) >= 0)
      return true;
  return false;
}

int twMeshHoleEdits::AddFace(int a, int b, int c)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  const int face = faces->AddElement();
  const int triple[3] = {a, b, c};
  faces->SetFaceVertices(face, triple);
  return face;
}

void twMeshHoleEdits::SetNeighbours(int face, int ab, int bc, int ca)
{
  int* e = mesh_.FaceSet()->GetFaceNeighbours(face);
  e[0] = ab;
  e[1] = bc;
  e[2] = ca;
}

void twMeshHoleEdits::SetEdgeNeighbour(int face, int from, int to, int value)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  const int k = twTriSetImpl::EdgeCorner(faces->GetFaceVertices(face), from, to);
  if (k >= 0)
    faces->GetFaceNeighbours(face)[k] = value;
}

void twMeshHoleEdits::RefreshInteriorMark(int vertex)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!vertices->IsElementUsed(vertex))
    return;
  if (mesh_.GetVertexFanState(vertex) == 0)
    vertices->SetElementFlagBit(vertex, twTriMeshImpl::kInteriorBit);
  else
    vertices->ClearElementFlagBit(vertex, twTriMeshImpl::kInteriorBit);
}

void twMeshHoleEdits::SetFirstFace(int vertex, int face)
{
  mesh_.VertexSet()->SetChannelValue(vertex, face < 0 ? twTriMeshImpl::kNoFirstFace : static_cast<uint32_t>(face));
}

void twMeshHoleEdits::FinishFill(const std::vector<int>& made, const std::vector<int>& rim, bool updateNormals)
{
  for (int v : rim)
    RefreshInteriorMark(v);
  const std::set<int> madeSet(made.begin(), made.end());
  mesh_.FaceSet()->SelectElementSet(madeSet, true);
  AssignCornerUVs(madeSet);
  if (updateNormals)
    mesh_.UpdateNormalsAt(made);
}

// --- Cutting a vertex out -------------------------------------------------------------------------

void twMeshHoleEdits::PrintRefusal(int vertex, const std::vector<int>& fan)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  for (int f : fan) {
    if (f < 0)
      continue;
    const int* t = faces->GetFaceVertices(f);
    std::printf("Interior face: %d\n", f);
    std::printf("Face Index %d %d %d\n", t[0], t[1], t[2]);
  }
  for (int f : fan)
    if (f >= 0)
      std::printf("Neighbor face: %d\n", faces->GetOppositeNeighbour(f, vertex));
  for (int f : fan)
    if (f >= 0)
      if (const int* pair = faces->GetAdjacentVertices(f, vertex))
        std::printf("Hole vertex %d\n", pair[0]);
}

int twMeshHoleEdits::CutVertexToHole(int vertex)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  // Without faces there is nothing to open: the hole would have no edge.
  if (!faces || !faces->HasAttribute(twTriSetImpl::kNeighbours) || !HasFirstFace(vertex))
    return -1;
  const std::vector<int> fan = mesh_.Cut().WalkFan(vertex);
  if (fan.empty())
    return -1;
  const std::set<int> cut(fan.begin(), fan.end());

  // Only an interior vertex whose neighbours are interior, whose faces do
  // not touch across their outer edges and whose ring passes every
  // neighbour once: then the ring is one simple loop, a hole of its own.
  bool accepted = true;
  for (int f : fan)
    if (f < 0 || cut.count(faces->GetOppositeNeighbour(f, vertex)))
      accepted = false;
  if (accepted) {
    std::vector<int> ring = mesh_.GetVertexNeighbours(vertex);
    for (int u : ring)
      if (mesh_.GetVertexFanState(u) != 0)
        accepted = false;
    std::sort(ring.begin(), ring.end());
    if (ring.size() != fan.size() || std::adjacent_find(ring.begin(), ring.end()) != ring.end())
      accepted = false;
  }
  if (!accepted) {
    PrintRefusal(vertex, fan);
    return -1;
  }

  // The fan runs clockwise; prepending turns it into the counter-clockwise
  // ring with face i along the edge from vertex i to vertex i + 1.
  const int hole = faces->NewHoleId();
  for (int f : fan) {
    faces->PrependHoleVertex(hole, faces->NextVertexInFace(f, vertex));
    faces->PrependHoleFace(hole, faces->GetOppositeNeighbour(f, vertex));
  }
  const twHole& record = *faces->GetHole(hole);
  for (int u : record.vertices) {
    if (!cut.count(static_cast<int>(vertices->GetChannelValue(u))))
      continue;
    for (int g : mesh_.GetVertexFaces(u))
      if (g >= 0 && !cut.count(g)) {
        SetFirstFace(u, g);
        break;
      }
  }
  for (int g : record.faces) {
    int* e = faces->GetFaceNeighbours(g);
    for (int k = 0; k < 3; ++k)
      if (e[k] >= 0 && cut.count(e[k]))
        e[k] = hole;
  }
  mesh_.Cut().DeleteFaceElements(cut);
  vertices->DeleteElement(vertex);
  for (int u : record.vertices)
    vertices->ClearElementFlagBit(u, twTriMeshImpl::kInteriorBit);
  return hole;
}

bool twMeshHoleEdits::RemoveVertex(int vertex)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || !HasFirstFace(vertex))
    return false;
  const std::vector<int> entries = mesh_.Cut().WalkFan(vertex);
  if (entries.empty())
    return false;
  // On a hole the ring holds the hole's vertices: not interior, and a long
  // hole need not be walked around to find that out.
  const bool onHole = std::any_of(entries.begin(), entries.end(), [](int e) { return e < 0; });
  const bool ringInterior = !onHole && mesh_.IsVertexRingInterior(vertex);
  if (entries.size() == 2 && !ringInterior) {
    // A corner with one face (and its hole), or a pair of faces: they go.
    std::set<int> doomed;
    for (int e : entries)
      if (e >= 0)
        doomed.insert(e);
    mesh_.DeleteFaces(doomed, nullptr, nullptr, false);
    return std::none_of(doomed.begin(), doomed.end(), [&](int f) { return faces->IsElementUsed(f); });
  }
  if (!ringInterior)
    return false;
  const int hole = CutVertexToHole(vertex);
  if (hole == -1)
    return false;
  // Three or four edges close; a larger hole stays open.
  FillHole(hole, false);
  return true;
}

// --- Ears and zips --------------------------------------------------------------------------------

std::set<int> twMeshHoleEdits::AddHoleEar(int hole, int index, bool updateNormals)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  twHole* record = faces && vertices ? faces->GetHole(hole) : nullptr;
  if (!record || !IsWellFormed(*record) || index < 0 || index >= static_cast<int>(record->faces.size()))
    return {};
  const int n = static_cast<int>(record->faces.size());
  if (n == 3) {
    FillHole(hole, false);
    return {};
  }
  if (n < 3)
    return {};
  const Corner c = CornerOf(*record, index);
  // A corner on the line of its neighbours (a spike where the boundary
  // runs back along itself, or a straight corner) has no ear: it would be
  // a face without area.  Nor has a four-sided hole an ear that leaves the
  // other three corners on one line.
  if (!HasArea(c.p, c.i, c.n))
    return {};
  if (n == 4 && !HasArea(c.p, c.n, record->vertices[static_cast<size_t>((c.next + 1) % n)]))
    return {};
  // The two sides the ear leans on must have their one face each: where a
  // side is an edge of more faces (three faces on one edge, as a scan can
  // bring in), the ear would be one more there, or the double of a face.
  if (!SidesOfCornerHaveOneFace(c.p, c.i, c.n))
    return {};
  const float chord = (*vertices->GetPoint(c.n) - *vertices->GetPoint(c.p)).Length();
  // Asked only where it decides: without a stored tolerance the mesh
  // measures (and keeps) its mean edge length, and a shorter hole must not
  // pay for that, nor keep it when the ear is refused.
  const float tolerance = n >= 6 ? mesh_.GetTolerance() : 0.0f;
  // floor(chord / 1.2 t) >= 2, compared without an integer that a tiny
  // tolerance would overflow.
  const bool midpoint = n >= 6 && tolerance > 0.0f && std::isfinite(tolerance) &&
                        static_cast<double>(chord) / (static_cast<double>(tolerance) * kEarSpan) >= 2.0;

  std::vector<int> made;
  std::set<int> added;
  if (!midpoint) {
    // With P-N already an edge (a spike face, or the mesh folding back),
    // the ear would be that edge's third face.
    if (HasEdge(c.p, c.n))
      return {};
    const int ear = AddFace(c.p, c.i, c.n);
    SetNeighbours(ear, c.facePrev, c.faceIndex, hole);
    SetEdgeNeighbour(c.facePrev, c.i, c.p, ear);
    SetEdgeNeighbour(c.faceIndex, c.n, c.i, ear);
    record->faces[static_cast<size_t>(c.prev)] = ear;
    record->faces.erase(record->faces.begin() + c.index);
    record->vertices.erase(record->vertices.begin() + c.index);
    made = {ear};
  } else {
    const int m = vertices->AddElement();
    const int sources[2] = {c.p, c.n};
    const float weights[2] = {0.5f, 0.5f};
    vertices->BlendAttributes(m, 2, sources, weights);
    // Stored again through the setter, which keeps the box and the point
    // search in step with the new vertex.
    const twVec3f middle = *vertices->GetPoint(m);
    vertices->SetPointV(m, &middle);
    const int first = AddFace(c.p, c.i, m);
    const int second = AddFace(m, c.i, c.n);
    SetNeighbours(first, c.facePrev, second, hole);
    SetNeighbours(second, first, c.faceIndex, hole);
    SetFirstFace(m, first);
    SetEdgeNeighbour(c.facePrev, c.i, c.p, first);
    SetEdgeNeighbour(c.faceIndex, c.n, c.i, second);
    record->faces[static_cast<size_t>(c.prev)] = first;
    record->faces[static_cast<size_t>(c.index)] = second;
    record->vertices[static_cast<size_t>(c.index)] = m;
    made = {first, second};
    added = {m};
  }
  FinishFill(made, {c.i}, updateNormals);
  return added;
}

void twMeshHoleEdits::ZipHoleCorner(int hole, int index, int /*unused*/, bool updateNormals)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  twHole* record = faces && vertices ? faces->GetHole(hole) : nullptr;
  if (!record || !IsWellFormed(*record) || index < 0 || index >= static_cast<int>(record->faces.size()))
    return;
  // Fewer than four edges would leave a hole of one edge, or none at all.
  const int n = static_cast<int>(record->faces.size());
  if (n < 4)
    return;
  const Corner c = CornerOf(*record, index);
  if (c.p == c.n)
    return;
  // N takes P's place in all its faces.  P and N must not share an edge or
  // a neighbour other than I, or the weld would make one edge twice; on a
  // four-edge hole they share the fourth corner, where the two remaining
  // hole edges become one edge and the hole closes.
  const int fourth = n == 4 ? record->vertices[static_cast<size_t>((c.next + 1) % n)] : -1;
  const std::vector<int> aroundP = AdjacentVertices(c.p);
  const std::vector<int> aroundN = AdjacentVertices(c.n);
  if (aroundP.empty() || aroundN.empty() || std::binary_search(aroundP.begin(), aroundP.end(), c.n))
    return;
  for (int y : aroundN)
    if (y != c.i && y != fourth && std::binary_search(aroundP.begin(), aroundP.end(), y))
      return;
  std::vector<int> welded;
  if (!FacesAround(c.n, welded))
    return;

  SetEdgeNeighbour(c.facePrev, c.i, c.p, c.faceIndex);
  SetEdgeNeighbour(c.faceIndex, c.n, c.i, c.facePrev);
  for (int f : welded) {
    int t[3] = {0, 0, 0};
    std::copy_n(faces->GetFaceVertices(f), 3, t);
    for (int& v : t)
      if (v == c.n)
        v = c.p;
    faces->SetFaceVertices(f, t);
  }
  // The lists lose I and N and the faces along P-I and I-N; P's entry
  // becomes the face along N's old edge, which now runs to P.  They are
  // laid out anew from the vertex after N, so that no wrap-around of the
  // erased positions can shift one list against the other.
  std::deque<int> ring, along;
  for (int k = (c.next + 1) % n; k != c.prev; k = (k + 1) % n) {
    ring.push_back(record->vertices[static_cast<size_t>(k)]);
    along.push_back(record->faces[static_cast<size_t>(k)]);
  }
  ring.push_back(c.p);
  along.push_back(record->faces[static_cast<size_t>(c.next)]);
  record->vertices.swap(ring);
  record->faces.swap(along);
  SetFirstFace(c.n, -1);
  vertices->ClearElementFlagBit(c.n, twTriMeshImpl::kInteriorBit);

  std::vector<int> rim = {c.i, c.p};
  if (record->faces.size() == 2) {
    // Two faces along one edge, each way round: neighbours, not a hole.
    const int a = record->vertices[0], b = record->vertices[1];
    const int alongBA = record->faces[0], alongAB = record->faces[1];
    SetEdgeNeighbour(alongBA, b, a, alongAB);
    SetEdgeNeighbour(alongAB, a, b, alongBA);
    mesh_.DeleteHole(hole);
    rim.push_back(fourth);
  }
  for (int v : rim)
    RefreshInteriorMark(v);
  const std::set<int> zipped = {c.facePrev, c.faceIndex};
  AssignCornerUVs(zipped);
  if (updateNormals)
    mesh_.UpdateNormalsAt(zipped);
}

// --- Fills ------------------------------------------------------------------------------------------

void twMeshHoleEdits::FillHoleWithCentreVertex(int hole)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  twPointSet* vertices = mesh_.VertexSet();
  const twHole* record = faces && vertices ? faces->GetHole(hole) : nullptr;
  if (!record || !IsWellFormed(*record))
    return;
  const int n = static_cast<int>(record->faces.size());
  if (n == 3) {
    FillHole(hole, false);
    return;
  }
  if (n < 3)
    return;
  const std::vector<int> ring(record->vertices.begin(), record->vertices.end());
  const std::vector<int> along(record->faces.begin(), record->faces.end());

  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (int v : ring)
    sum += *vertices->GetPoint(v);
  const twVec3f centroid = sum * (1.0f / static_cast<float>(n));
  const int centre = vertices->AddElement();
  vertices->SetPointV(centre, &centroid);

  std::vector<int> fan(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    fan[i] = AddFace(centre, ring[i], ring[(i + 1) % n]);
  for (int i = 0; i < n; ++i) {
    SetNeighbours(fan[i], fan[(i + n - 1) % n], along[i], fan[(i + 1) % n]);
    SetEdgeNeighbour(along[i], ring[(i + 1) % n], ring[i], fan[i]);
  }
  SetFirstFace(centre, fan[0]);
  vertices->SetElementFlagBit(centre, twTriMeshImpl::kInteriorBit);
  mesh_.DeleteHole(hole);
  FinishFill(fan, ring, true);
}

bool twMeshHoleEdits::FillThreeEdges(int hole, std::vector<int>& made)
{
  const twHole& record = *mesh_.FaceSet()->GetHole(hole);
  const int v[3] = {record.vertices[0], record.vertices[1], record.vertices[2]};
  const int f[3] = {record.faces[0], record.faces[1], record.faces[2]};
  // One face three times is a lone triangle, whose back is no gap to close.
  if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
    return false;
  // Three corners on one line bound a crack, not a gap a face could cover;
  // a side that more faces share would get one more.
  if (!HasArea(v[0], v[1], v[2]) || !SidesHaveOneFace({v[0], v[1], v[2]}))
    return false;
  const int face = AddFace(v[0], v[1], v[2]);
  SetNeighbours(face, f[0], f[1], f[2]);
  for (int k = 0; k < 3; ++k)
    SetEdgeNeighbour(f[k], v[(k + 1) % 3], v[k], face);
  mesh_.DeleteHole(hole);
  made = {face};
  return true;
}

bool twMeshHoleEdits::FillFourEdges(int hole, std::vector<int>& made)
{
  const twHole& record = *mesh_.FaceSet()->GetHole(hole);
  const int v[4] = {record.vertices[0], record.vertices[1], record.vertices[2], record.vertices[3]};
  const int f[4] = {record.faces[0], record.faces[1], record.faces[2], record.faces[3]};
  // The diagonal leaves the sharpest corner (the first of equals).
  int sharpest = -1;
  double smallest = 360.0;
  for (int k = 0; k < 4; ++k) {
    const double angle = mesh_.GetHoleCornerAngle(hole, k, true);
    if (angle < smallest) {
      smallest = angle;
      sharpest = k;
    }
  }
  bool fromFirst = sharpest == 0 || sharpest == 2;
  // A diagonal that is already an edge elsewhere would get a third face,
  // and one that cuts off a straight corner a face without area.
  const auto usable = [&](bool first) {
    return first ? HasArea(v[0], v[1], v[2]) && HasArea(v[0], v[2], v[3]) && !HasEdge(v[0], v[2])
                 : HasArea(v[0], v[1], v[3]) && HasArea(v[1], v[2], v[3]) && !HasEdge(v[1], v[3]);
  };
  if (!SidesHaveOneFace({v[0], v[1], v[2], v[3]}))
    return false;
  if (!usable(fromFirst)) {
    fromFirst = !fromFirst;
    if (!usable(fromFirst))
      return false;
  }
  int a = -1, b = -1;
  if (fromFirst) {
    a = AddFace(v[0], v[1], v[2]);
    b = AddFace(v[0], v[2], v[3]);
    SetNeighbours(a, f[0], f[1], b);
    SetNeighbours(b, a, f[2], f[3]);
    SetEdgeNeighbour(f[0], v[1], v[0], a);
    SetEdgeNeighbour(f[1], v[2], v[1], a);
    SetEdgeNeighbour(f[2], v[3], v[2], b);
    SetEdgeNeighbour(f[3], v[0], v[3], b);
  } else {
    a = AddFace(v[0], v[1], v[3]);
    b = AddFace(v[1], v[2], v[3]);
    SetNeighbours(a, f[0], b, f[3]);
    SetNeighbours(b, f[1], f[2], a);
    SetEdgeNeighbour(f[0], v[1], v[0], a);
    SetEdgeNeighbour(f[1], v[2], v[1], b);
    SetEdgeNeighbour(f[2], v[3], v[2], b);
    SetEdgeNeighbour(f[3], v[0], v[3], a);
  }
  mesh_.DeleteHole(hole);
  made = {a, b};
  return true;
}

void twMeshHoleEdits::RemoveSpike(int hole, bool keepOrphanVertices)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  const twHole& record = *faces->GetHole(hole);
  int spike = -1;
  for (int f : record.faces) {
    const int* e = faces->GetFaceNeighbours(f);
    if ((e[0] == hole) + (e[1] == hole) + (e[2] == hole) == 2) {
      spike = f;
      break;
    }
  }
  if (spike < 0)
    return;
  const std::set<int> along(record.faces.begin(), record.faces.end());
  const int* e = faces->GetFaceNeighbours(spike);
  bool anchored = false;
  for (int k = 0; k < 3; ++k)
    anchored = anchored || (e[k] >= 0 && !along.count(e[k]));
  if (!anchored) {
    mesh_.DeleteFaces(along, nullptr, nullptr, false);
    return;
  }
  // Without the spike the hole is the triangle under it.
  const int opened = mesh_.DeleteFaces({spike}, nullptr, nullptr, keepOrphanVertices);
  if (opened != -1)
    FillHole(opened, false);
}

void twMeshHoleEdits::FillHole(int hole, bool keepOrphanVertices)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  const twHole* record = faces && mesh_.VertexSet() ? faces->GetHole(hole) : nullptr;
  if (!record || !IsWellFormed(*record))
    return;
  const std::vector<int> rim(record->vertices.begin(), record->vertices.end());
  std::vector<int> made;
  if (rim.size() == 3) {
    if (!FillThreeEdges(hole, made))
      return;
  } else if (rim.size() == 4) {
    std::vector<int> distinct(record->faces.begin(), record->faces.end());
    std::sort(distinct.begin(), distinct.end());
    const auto count = std::unique(distinct.begin(), distinct.end()) - distinct.begin();
    if (count == 3)
      RemoveSpike(hole, keepOrphanVertices);
    if (count != 4 || !FillFourEdges(hole, made))
      return;
  } else {
    return;
  }
  FinishFill(made, rim, true);
}

// --- Corner texture coordinates -------------------------------------------------------------------

void twMeshHoleEdits::AssignCornerUVs(const std::set<int>& faceSet)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || !faces->HasAttribute(twTriSetImpl::kCornerUVsA) || !faces->HasAttribute(twTriSetImpl::kVertices))
    return;
  const int faceCount = faces->GetNumElements();
  std::set<int> waiting;
  for (int f : faceSet)
    if (f >= 0 && f < faceCount && faces->IsElementUsed(f))
      waiting.insert(f);
  twPointSet* uvSet = mesh_.GetExtraPointSetA();
  const twVec2f* uv =
      uvSet && uvSet->HasAttribute(kCornerCoordinates) ? uvSet->GetAttributeArrayVec2f(kCornerCoordinates) : nullptr;
  const int uvCount = uv ? uvSet->GetNumElements() : 0;
  const auto far = [&](int a, int b) {
    return std::fabs(uv[b].x - uv[a].x) > kSeamGap || std::fabs(uv[b].y - uv[a].y) > kSeamGap;
  };

  while (!waiting.empty()) {
    const int f = *waiting.begin();
    int32_t* corners = faces->GetAttributeArrayLong(twTriSetImpl::kCornerUVsA);
    int v[3] = {0, 0, 0};
    std::copy_n(faces->GetFaceVertices(f), 3, v);
    int chosen[3] = {corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]};
    bool found = false;
    // The cut's walk meets the faces in the order of GetVertexFaces without
    // searching a hole's list at every rim vertex: ear after ear along a
    // long hole stays cheap.
    for (int c = 0; c < 3; ++c)
      for (int g : mesh_.Cut().WalkFan(v[c])) {
        if (g < 0 || waiting.count(g))
          continue;
        const int* t = faces->GetFaceVertices(g);
        for (int k = 0; k < 3; ++k) {
          if (t[k] != v[c])
            continue;
          const int candidate = corners[3 * g + k];
          if (!found)
            chosen[0] = chosen[1] = chosen[2] = candidate;
          else
            chosen[c] = candidate;
          found = true;
        }
      }
    // Corners 1 and 2 both on another chart than corner 0: the face goes
    // onto corner 2's chart rather than stretch across the seam.
    const auto known = [&](int k) { return k >= 0 && k < uvCount; };
    if (known(chosen[0]) && known(chosen[1]) && known(chosen[2]) && far(chosen[0], chosen[1]) &&
        far(chosen[0], chosen[2]))
      chosen[0] = chosen[1] = chosen[2];
    std::copy_n(chosen, 3, corners + 3 * f);
    waiting.erase(f);
  }
}
