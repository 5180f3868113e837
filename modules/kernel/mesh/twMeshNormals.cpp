#include "twMeshNormals.h"

#include "twElementSet.h"
#include "twMeshNeighbourhood.h"
#include "twPointFunc.h"
#include "twPointSet.h"
#include "twSortUnique.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kUserFlags = 1;
constexpr int kVisitedMarks = 11;
constexpr int kRingDistances = 12;
constexpr int kFacingWeights = 75;
constexpr uint8_t kHasFace = 0x01;  // user flag bit 0 during the full update
// Per-corner index triples that must turn with a face's corners.
constexpr int kCornerAttributes[] = {twTriSetImpl::kCornerUVsA, twTriSetImpl::kCornerUVsB};

// A vanishing normal is looked for in at most this many ring growths.
constexpr int kMaxRepairGrowths = 10;
// A boundary vertex keeps the smallest weight an 8-bit map can show.
constexpr float kLowestWeight = 0.003921569f;
constexpr double kDegrees = 0.017453292519943295;

// Slots A, B, C, D of each grid direction as offsets from the reference
// side, and the slot that holds the reference side.
constexpr int kSlotOffset[4][4] = {{1, 3, 2, 0}, {3, 1, 0, 2}, {0, 2, 1, 3}, {2, 0, 3, 1}};
constexpr int kReferenceSlot[4] = {3, 2, 0, 1};

// The unnormalised face normal, formed in double from float positions.
twVec3d CrossProduct(const twVec3f& a, const twVec3f& b, const twVec3f& c)
{
  const twVec3d pa(a);
  return (twVec3d(b) - pa).Cross(twVec3d(c) - pa);
}

void Accumulate(twVec3f& sum, const twVec3d& n)
{
  sum.x = static_cast<float>(sum.x + n.x);
  sum.y = static_cast<float>(sum.y + n.y);
  sum.z = static_cast<float>(sum.z + n.z);
}

double LengthOf(const twVec3f& v)
{
  return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

// Rotates a triple so that new element i is old element (i + shift) mod 3.
template <class T>
void RotateTriple(T* t, int shift)
{
  const T old[3] = {t[0], t[1], t[2]};
  for (int i = 0; i < 3; ++i)
    t[i] = old[(i + shift) % 3];
}

template <class Transform>
class theUpdatePointNormalFunc : public twPointFunc {
public:
  explicit theUpdatePointNormalFunc(const Transform& m) : m_(m) {}

  bool Apply(int vertex) override
  {
    const twVec3f n = m_.TransformVectorByValue(vertexSet->GetNormal(vertex, 0));
    vertexSet->SetNormal(vertex, &n);
    return true;
  }

private:
  const Transform& m_;
};

// The normalised sum of the region's vertex normals; while it vanishes the
// region grows by `step` rings, and after the tenth growth the answer is
// (1, 0, 0).  An empty region means a broken fan met by the growth: the
// mesh repairs itself when the outer operation returns, and this element
// keeps the fallback without stopping the caller's other repairs.
twVec3f RegionNormal(twTriMeshImpl& mesh, std::set<int>& region, int step, double minLength)
{
  twPointSet* vertices = mesh.VertexSet();
  for (int growths = 0; !region.empty();) {
    twVec3d sum;
    for (int u : region)
      sum += twVec3d(vertices->GetNormal(u, 0));
    const double length = sum.Length();
    if (length > minLength)
      return twVec3f(sum / length);
    mesh.GrowVertexSet(region, step);
    if (++growths == kMaxRepairGrowths)
      break;
  }
  return twVec3f(1.0f, 0.0f, 0.0f);
}

}  // namespace

// --- Normals --------------------------------------------------------------------------------------

void twMeshNormals::UpdateNormals(bool deleteIsolated, bool repairFaces, bool repairVertices)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces)
    return;
  // The repairs walk rings, which need the vertex-to-face links.
  // The rebuild ends with an update of its own; should it leave the links
  // missing, that inner update must not start another rebuild.
  if ((repairFaces || repairVertices) && !vertices->HasAttribute(twTriMeshImpl::kFirstFaces) && !buildingTopology_) {
    buildingTopology_ = true;
    mesh_.BuildTopology(0, 0, 0);
    buildingTopology_ = false;
  }

  vertices->CreateAttribute(twTriMeshImpl::kNormals);
  vertices->FillAttribute(twTriMeshImpl::kNormals, 0);
  vertices->SetUserFlagBitAll(0, false);

  const int vertexCount = vertices->GetNumElements();
  twVec3f* normals = vertices->GetAttributeArrayVec3f(twTriMeshImpl::kNormals);
  const twVec3f* positions = vertices->GetAttributeArrayVec3f(twTriMeshImpl::kPositions);
  uint8_t* userFlags = vertices->GetAttributeArrayUChar(kUserFlags);
  const uint8_t* vertexFlags = vertices->GetAttributeArrayUChar(0);
  if (vertexCount == 0 || !normals || !positions || !userFlags || !vertexFlags)
    return;

  std::vector<int> badFaces;
  std::vector<int> badVertices;
  std::vector<int> isolated;

  const int faceCount = faces->GetNumElements();
  const uint8_t* faceFlags = faces->GetAttributeArrayUChar(0);
  const auto* triples = static_cast<const int*>(faces->GetAttributeData(twTriSetImpl::kVertices));
  twVec3f* faceNormals = faces->GetAttributeArrayVec3f(twTriSetImpl::kNormals);
  if (faceFlags && triples) {
    for (int f = 0; f < faceCount; ++f) {
      if (!(faceFlags[f] & twIndexedSetImpl::kUsed))
        continue;
      const int* t = triples + 3 * f;
      if (!twTriSetImpl::IsValidTriple(t, vertexCount))
        continue;
      const twVec3d n = CrossProduct(positions[t[0]], positions[t[1]], positions[t[2]]);
      for (int k = 0; k < 3; ++k) {
        userFlags[t[k]] |= kHasFace;
        Accumulate(normals[t[k]], n);
      }
      if (!faceNormals)
        continue;
      const double length = n.Length();
      if (length > 1e-16) {
        faceNormals[f] = twVec3f(n / length);
      }
      else {
        faceNormals[f] = twVec3f(n);
        badFaces.push_back(f);
      }
    }
  }

  for (int v = 0; v < vertexCount; ++v) {
    if (!(vertexFlags[v] & twIndexedSetImpl::kUsed))
      continue;
    if (!(userFlags[v] & kHasFace)) {
      isolated.push_back(v);
      continue;
    }
    twVec3f& n = normals[v];
    const double length = LengthOf(n);
    if (length > 1e-8) {
      n = twVec3f(static_cast<float>(n.x / length), static_cast<float>(n.y / length),
                  static_cast<float>(n.z / length));
      continue;
    }
    // A vertex waiting for its repair must not lend a made-up direction to
    // the rings of the bad vertices repaired before it.
    n = repairVertices ? twVec3f(0.0f, 0.0f, 0.0f) : twVec3f(1.0f, 0.0f, 0.0f);
    badVertices.push_back(v);
  }

  const bool compact = deleteIsolated && !isolated.empty();
  if (compact)
    for (int v : isolated)
      if (vertices->IsElementUsed(v))
        vertices->DeleteElement(v);

  std::set<int> region;
  if (repairVertices) {
    for (int v : badVertices) {
      if (!vertices->IsElementUsed(v))
        continue;
      region = {v};
      mesh_.GrowVertexSet(region, 1);
      const twVec3f n = RegionNormal(mesh_, region, 2, 1e-8);
      vertices->SetNormal(v, &n);
    }
  }

  if (repairFaces && faces->HasAttribute(twTriSetImpl::kNormals)) {
    for (int f : badFaces) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* t = faces->GetFaceVertices(f);
      region = {t[0], t[1], t[2]};
      faces->SetValueVec3f(twTriSetImpl::kNormals, f, RegionNormal(mesh_, region, 1, 1e-8));
    }
  }

  if (compact)
    mesh_.Compact(false);
}

void twMeshNormals::UpdateVertexNormals(const std::vector<int>& sortedVertices)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  const twVec3f* positions = vertices->GetAttributeArrayVec3f(twTriMeshImpl::kPositions);
  if (!positions)
    return;
  const int vertexCount = vertices->GetNumElements();

  // Only the faces at V add to V's normal: each vertex sums over its own
  // fan, in ascending face order, so that the sums are made exactly as a
  // pass over the faces in order would make them, without gathering and
  // sorting the faces of the whole region (a brush step refreshes
  // thousands of vertices).
  //
  // The fans and faces are read straight from the arrays, looked up once
  // for the list rather than once per vertex and face: nothing moves them
  // before the sums are made, since a broken fan (read as empty, as the
  // mesh's own query answers it) only asks for the repair that runs when
  // the mesh's operation ends.
  std::vector<twVec3d> sums(sortedVertices.size());
  std::vector<int> fan;
  const twMeshNeighbourhood::FanReader fans(mesh_);
  const uint8_t* flags = faces->GetAttributeArrayUChar(0);
  const int32_t* triples = faces->GetAttributeArrayLong(twTriSetImpl::kVertices);
  const int faceCount = flags && triples ? faces->GetNumElements() : 0;
  for (size_t i = 0; i < sortedVertices.size(); ++i) {
    const int v = sortedVertices[i];
    if (!fans.Faces(v, fan))
      mesh_.RequestRepair();
    fan.erase(std::remove_if(fan.begin(), fan.end(), [](int g) { return g < 0; }), fan.end());
    twSortUnique(fan);
    for (int f : fan) {
      if (f >= faceCount || !(flags[f] & twIndexedSetImpl::kUsed))
        continue;
      const int* t = triples + 3 * static_cast<size_t>(f);
      if (!twTriSetImpl::IsValidTriple(t, vertexCount))
        continue;
      if (t[0] != v && t[1] != v && t[2] != v)
        continue;
      const twVec3d n = CrossProduct(positions[t[0]], positions[t[1]], positions[t[2]]);
      for (int k = 0; k < 3; ++k)
        if (t[k] == v)
          sums[i] += n;
    }
  }

  std::vector<int> vanished;
  for (size_t i = 0; i < sortedVertices.size(); ++i) {
    const double length = sums[i].Length();
    const twVec3f n = length > 1e-16 ? twVec3f(sums[i] / length) : twVec3f(sums[i]);
    vertices->SetNormal(sortedVertices[i], &n);
    if (!(length > 1e-16))
      vanished.push_back(sortedVertices[i]);
  }

  std::set<int> region;
  for (int v : vanished) {
    if (!vertices->IsElementUsed(v))
      continue;
    region = {v};
    mesh_.GrowVertexSet(region, 1);
    const twVec3f n = RegionNormal(mesh_, region, 2, 1e-16);
    vertices->SetNormal(v, &n);
  }
}

void twMeshNormals::UpdateAroundVertices(std::vector<int>& list)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces || !vertices->HasNormals(0))
    return;
  // A brush step hands in its footprint's corners, three per face: a bit
  // set over their own stretch of indices orders and merges them for less
  // than a sort of the whole list.  Indices past the vertices are dropped
  // first, so that a stray one cannot stretch the set beyond the mesh.
  const int count = vertices->GetNumElements();
  list.erase(std::remove_if(list.begin(), list.end(), [count](int v) { return v < 0 || v >= count; }), list.end());
  twElementSet unique;
  unique.InsertList(list);
  list.clear();
  list.reserve(unique.size());
  unique.ForEach([&](int v) {
    if (vertices->IsElementUsed(v))
      list.push_back(v);
  });
  if (list.empty())
    return;
  UpdateVertexNormals(list);
}

void twMeshNormals::AddElementVertices(int element, std::vector<int>& out)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (element >= 0) {
    if (!faces->IsElementUsed(element))
      return;
    const int* t = faces->GetFaceVertices(element);
    out.insert(out.end(), t, t + 3);
    return;
  }
  if (const twHole* hole = faces->GetHole(element))
    out.insert(out.end(), hole->vertices.begin(), hole->vertices.end());
}

void twMeshNormals::UpdateNormalsAt(const std::vector<int>& elements)
{
  if (!mesh_.FaceSet())
    return;
  std::vector<int> list;
  for (int e : elements)
    AddElementVertices(e, list);
  UpdateAroundVertices(list);
}

void twMeshNormals::UpdateNormalsAt(const std::set<int>& elements)
{
  UpdateNormalsAt(std::vector<int>(elements.begin(), elements.end()));
}

void twMeshNormals::UpdateNormalsAtVertices(const std::vector<int>& vertices)
{
  std::vector<int> list(vertices.begin(), vertices.end());
  UpdateAroundVertices(list);
}

void twMeshNormals::UpdateNormalsAtVertices(const std::set<int>& vertices)
{
  std::vector<int> list(vertices.begin(), vertices.end());
  UpdateAroundVertices(list);
}

bool twMeshNormals::TransformNormals(const twXformf& m)
{
  theUpdatePointNormalFunc<twXformf> update(m);
  return mesh_.ForEachPoint(&update, 0, 0, static_cast<int>(mesh_.GetTypeCode()), nullptr, 1);
}

twVec3f twMeshNormals::GetFaceNormal(int face)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || !faces->IsElementUsed(face))
    return twVec3f(0.0f, 0.0f, 0.0f);
  if (faces->HasAttribute(twTriSetImpl::kNormals))
    return *faces->GetValueVec3f(twTriSetImpl::kNormals, face);
  twTriangle3f triangle;
  if (!mesh_.GetFaceTriangle(face, triangle, twTriMeshImpl::kPositions))
    return twVec3f(0.0f, 0.0f, 0.0f);
  return triangle.GetNormal();
}

twVec3f twMeshNormals::GetFaceCrossProduct(int face)
{
  twTriangle3f t;
  if (!mesh_.GetFaceTriangle(face, t, twTriMeshImpl::kPositions))
    return twVec3f(0.0f, 0.0f, 0.0f);
  return (t.p2 - t.p1).Cross(t.p0 - t.p1);
}

// --- Quads ----------------------------------------------------------------------------------------

int twMeshNormals::QuadId(int face)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  return faces ? faces->GetQuadPartner(face) : face;
}

bool twMeshNormals::IsQuadDiagonal(int va, int vb)
{
  int f[2];
  if (!mesh_.FindEdgeFaces(va, vb, f))
    return false;
  return QuadId(f[0]) == f[1] || QuadId(f[1]) == f[0];
}

bool twMeshNormals::MakeQuad(int firstFace, int secondFace)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || firstFace == secondFace || !faces->IsElementUsed(firstFace) || !faces->IsElementUsed(secondFace))
    return false;
  if (!faces->HasAttribute(twTriSetImpl::kQuadLinks)) {
    faces->CreateAttribute(twTriSetImpl::kQuadLinks);
    faces->FillAttribute(twTriSetImpl::kQuadLinks, 0xFF);  // every link -1
  }

  // A face that was paired before leaves its old partner pointing at it:
  // that partner is unlinked, so no quad is claimed from one side only.
  for (const int face : {firstFace, secondFace}) {
    const int link = faces->GetQuadLink(face);
    if (link == -1)
      continue;
    const auto old = static_cast<int>(static_cast<uint32_t>(link) & twTriSetImpl::kQuadPartnerMask);
    if (old != firstFace && old != secondFace && faces->IsElementUsed(old) &&
        faces->GetQuadLink(old) != -1 &&
        static_cast<int>(static_cast<uint32_t>(faces->GetQuadLink(old)) & twTriSetImpl::kQuadPartnerMask) == face)
      faces->ClearQuadLink(old);
  }

  if (faces->HasAttribute(twTriSetImpl::kNeighbours)) {
    for (const auto& [face, other] : {std::pair{firstFace, secondFace}, std::pair{secondFace, firstFace}}) {
      int* n = faces->GetFaceNeighbours(face);
      const int k = n[0] == other ? 0 : n[1] == other ? 1 : n[2] == other ? 2 : -1;
      if (k < 0 || k == 2)
        continue;
      // The shared edge k becomes edge 2: k = 0 turns left, k = 1 right.
      const int shift = k + 1;
      const int* old = faces->GetFaceVertices(face);
      int v[3] = {old[0], old[1], old[2]};
      RotateTriple(v, shift);
      faces->SetFaceVertices(face, v);
      RotateTriple(n, shift);
      // Corner texture indices follow their corners; an index triple left
      // behind would put every corner's coordinates on another vertex.
      for (int id : kCornerAttributes)
        if (auto* corners = static_cast<int*>(faces->GetAttributeData(id)))
          RotateTriple(corners + 3 * face, shift);
    }
  }
  faces->SetQuadPartners(firstFace, secondFace);
  return true;
}

bool twMeshNormals::FindQuadEdgeFaces(int va, int vb, int quads[2])
{
  if (!mesh_.FindEdgeFaces(va, vb, quads))
    return false;
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces->HasAttribute(twTriSetImpl::kQuadLinks)) {
    quads[0] = quads[1] = -1;
    return false;
  }
  for (int k = 0; k < 2; ++k) {
    const int face = quads[k];
    if (face < 0) {
      quads[k] = -1;
      continue;
    }
    const int link = faces->GetQuadLink(face);
    if (link == -1)
      quads[k] = -1 - face;  // a plain triangle, told apart from quads
    else if (!(static_cast<uint32_t>(link) & twTriSetImpl::kQuadSecondMask))
      quads[k] = link;
  }
  return true;
}

int* twMeshNormals::GetOppositeQuadEdge(int out[2], int va, int vb, int face)
{
  out[0] = out[1] = -1;
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || !faces->IsElementUsed(face) || !faces->HasAttribute(twTriSetImpl::kQuadLinks))
    return out;
  const int link = faces->GetQuadLink(face);
  if (link == -1)
    return out;
  const auto partner = static_cast<int>(static_cast<uint32_t>(link) & twTriSetImpl::kQuadPartnerMask);
  if (!faces->IsElementUsed(partner))
    return out;
  const bool isSecond = (static_cast<uint32_t>(link) & twTriSetImpl::kQuadSecondMask) != 0;
  const int second = isSecond ? face : partner;
  const int first = isSecond ? partner : face;
  auto edge = [&](int f, int k) {
    const int* t = faces->GetFaceVertices(f);
    return twEdgeKey(t[k], t[(k + 1) % 3]);
  };
  const twEdgeKey given(va, vb);
  twEdgeKey opposite;
  if (given == edge(second, 0))
    opposite = edge(first, 0);
  else if (given == edge(second, 1))
    opposite = edge(first, 1);
  else if (given == edge(first, 0))
    opposite = edge(second, 0);
  else if (given == edge(first, 1))
    opposite = edge(second, 1);
  else
    return out;
  out[0] = opposite.lo;
  out[1] = opposite.hi;
  return out;
}

int twMeshNormals::GetQuadAcrossEdge(int va, int vb, int quad)
{
  int f[2];
  if (!mesh_.FindEdgeFaces(va, vb, f))
    return -1;
  return quad == QuadId(f[0]) ? QuadId(f[1]) : QuadId(f[0]);
}

bool twMeshNormals::GetQuadSides(int quad, QuadSides& out)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  bool isFirst = false;
  if (!faces || !faces->IsElementUsed(quad) || !faces->GetQuadInfo(quad, &isFirst))
    return false;
  const auto partner =
      static_cast<int>(static_cast<uint32_t>(faces->GetQuadLink(quad)) & twTriSetImpl::kQuadPartnerMask);
  if (!faces->IsElementUsed(partner))
    return false;
  int c[4];
  faces->GetQuadVertices(c, quad);
  const int id = QuadId(quad);
  for (int i = 0; i < 4; ++i) {
    out.side[i] = twEdgeKey(c[i], c[(i + 1) % 4]);
    out.across[i] = GetQuadAcrossEdge(out.side[i].lo, out.side[i].hi, id);
  }
  return true;
}

void twMeshNormals::WriteQuadSlots(const QuadSides& sides, int k, unsigned direction, twEdgeKey* edges[4],
                                   int* quads[4])
{
  for (int slot = 0; slot < 4; ++slot) {
    const int i = (k + kSlotOffset[direction][slot]) % 4;
    *edges[slot] = sides.side[i];
    *quads[slot] = sides.across[i];
  }
}

int twMeshNormals::ReferenceSide(const QuadSides& sides, const twEdgeKey& reference)
{
  for (int i = 0; i < 3; ++i)
    if (sides.side[i] == reference)
      return i;
  return 3;
}

bool twMeshNormals::StepQuad(int quad, int fromQuad, unsigned direction, twEdgeKey* edges[4], int* quads[4])
{
  QuadSides sides;
  if (direction > 3 || !GetQuadSides(quad, sides))
    return false;
  for (int k = 0; k < 4; ++k) {
    if (sides.across[k] == fromQuad) {
      WriteQuadSlots(sides, k, direction, edges, quads);
      return true;
    }
  }
  return false;
}

void twMeshNormals::StepQuadGrid(int quad, int fromQuad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB,
                                 twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC,
                                 int& quadD)
{
  twEdgeKey* edges[4] = {&edgeA, &edgeB, &edgeC, &edgeD};
  int* quads[4] = {&quadA, &quadB, &quadC, &quadD};
  StepQuad(quad, fromQuad, direction, edges, quads);
}

int twMeshNormals::GetQuadNeighbours(int quad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB,
                                     twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC,
                                     int& quadD)
{
  QuadSides sides;
  if (direction > 3 || !GetQuadSides(quad, sides))
    return -1;
  twEdgeKey* edges[4] = {&edgeA, &edgeB, &edgeC, &edgeD};
  int* quads[4] = {&quadA, &quadB, &quadC, &quadD};
  WriteQuadSlots(sides, ReferenceSide(sides, *edges[kReferenceSlot[direction]]), direction, edges, quads);
  return quadD;
}

void twMeshNormals::CollectQuadStrip(twQuadStrip& strip)
{
  strip.quads.clear();
  strip.flankD.clear();
  strip.flankC.clear();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || !faces->IsElementUsed(strip.startQuad))
    return;
  const int start = QuadId(strip.startQuad);
  QuadSides sides;
  if (!GetQuadSides(start, sides))
    return;
  twEdgeKey a;
  twEdgeKey b;
  twEdgeKey c;
  twEdgeKey d;
  twEdgeKey* edges[4] = {&a, &b, &c, &d};
  int across[4] = {-1, -1, -1, -1};
  int* quads[4] = {&across[0], &across[1], &across[2], &across[3]};
  WriteQuadSlots(sides, ReferenceSide(sides, strip.referenceEdge), 2, edges, quads);
  strip.referenceEdge = a;
  strip.quads.push_back(start);
  strip.flankD.push_back(d);
  strip.flankC.push_back(c);
  const int behind = across[0];
  const int ahead = across[1];
  std::set<int> visited = {start};

  // A strip ends at the border, at a plain triangle or where it closes.
  int previous = start;
  for (int current = behind; current >= 0 && visited.insert(current).second; current = across[0]) {
    if (!StepQuad(current, previous, 3, edges, quads))
      break;
    strip.quads.push_front(current);
    strip.flankD.push_front(d);
    strip.flankC.push_front(c);
    previous = current;
  }
  previous = start;
  for (int current = ahead; current >= 0 && visited.insert(current).second; current = across[1]) {
    if (!StepQuad(current, previous, 2, edges, quads))
      break;
    strip.quads.push_back(current);
    strip.flankD.push_back(d);
    strip.flankC.push_back(c);
    previous = current;
  }
}

std::vector<std::pair<int, int>>& twMeshNormals::GetQuadEdges(std::vector<std::pair<int, int>>& out, int vertex)
{
  out.clear();
  for (const auto& e : mesh_.GetVertexEdges(vertex)) {
    int f[2];
    if (mesh_.FindEdgeFaces(e.first, e.second, f) && QuadId(f[0]) != QuadId(f[1]))
      out.push_back(e);
  }
  return out;
}

std::vector<int>& twMeshNormals::GetVertexQuads(std::vector<int>& out, int vertex)
{
  const std::vector<int>& fan = mesh_.GetVertexFaces(vertex);
  out.assign(fan.begin(), fan.end());
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || !faces->HasAttribute(twTriSetImpl::kQuadLinks))
    return out;
  // A fan is a handful of faces: a linear search beats a set.
  std::vector<int>& met = scratch_;
  met.clear();
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const int f = out[i];
    if (f < 0) {
      out[kept++] = f;
      continue;
    }
    if (std::find(met.begin(), met.end(), f) != met.end())
      continue;
    met.push_back(f);
    const int link = faces->GetQuadLink(f);
    if (link == -1) {
      out[kept++] = f;
      continue;
    }
    const auto partner = static_cast<int>(static_cast<uint32_t>(link) & twTriSetImpl::kQuadPartnerMask);
    met.push_back(partner);
    out[kept++] = (static_cast<uint32_t>(link) & twTriSetImpl::kQuadSecondMask) ? f : partner;
  }
  out.resize(kept);
  return out;
}

// --- Face and vertex regions ----------------------------------------------------------------------

namespace {

// The corners of the region's live faces whose every face round them is in
// the region, ascending.  `Region` is anything iterable with count().
template <class Region>
std::vector<int> InteriorVertices(twTriMeshImpl& mesh, const Region& region)
{
  std::vector<int> result;
  twTriSetImpl* faces = mesh.FaceSet();
  twPointSet* vertices = mesh.VertexSet();
  if (!faces || !vertices)
    return result;
  const int count = vertices->GetNumElements();
  std::vector<uint8_t> tested(std::max(count, 0), 0);
  for (int f : region) {
    if (f < 0 || !faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const int corners[3] = {t[0], t[1], t[2]};
    for (int v : corners) {
      if (v < 0 || v >= count || tested[v])
        continue;
      tested[v] = 1;
      // An empty fan is a broken one: nothing shows that it is closed.
      const std::vector<int>& fan = mesh.GetVertexFaces(v);
      const bool interior = !fan.empty() && std::all_of(fan.begin(), fan.end(), [&](int g) {
        return g >= 0 && region.count(g) != 0;
      });
      if (interior)
        result.push_back(v);
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace

const std::set<int>& twMeshNormals::CollectInteriorVertices(const std::set<int>& faceSet)
{
  std::set<int>& result = mesh_.VertexResultSet();
  // The caller may hand in the result set itself.
  const std::set<int> copy = &faceSet == &result ? faceSet : std::set<int>();
  const std::set<int>& region = &faceSet == &result ? copy : faceSet;
  const std::vector<int> interior = InteriorVertices(mesh_, region);
  result.clear();
  result.insert(interior.begin(), interior.end());
  return result;
}

std::vector<int> twMeshNormals::InteriorVerticesOf(const twElementSet& faces)
{
  return InteriorVertices(mesh_, faces);
}

const std::set<int>& twMeshNormals::CollectFacesWithinRings(int face, int rings)
{
  std::set<int>& result = mesh_.FaceResultSet();
  result.clear();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (rings <= 0 || !faces)
    return result;
  std::set<int> visited = {face};
  std::vector<int> front = {face};
  std::vector<int> next;
  for (int ring = 0; ring < rings && !front.empty(); ++ring) {
    next.clear();
    for (int f : front) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* t = faces->GetFaceVertices(f);
      const int corners[3] = {t[0], t[1], t[2]};
      for (int v : corners) {
        for (int g : mesh_.GetVertexFaces(v)) {
          result.insert(g);
          // Hole ids join the result but are never expanded.
          if (g >= 0 && visited.insert(g).second)
            next.push_back(g);
        }
      }
    }
    front.swap(next);
  }
  return result;
}

void twMeshNormals::GrowVertexSetSelectingFaces(std::set<int>& vertices, int rings)
{
  if (rings == 0 || vertices.empty())
    return;
  twPointSet* vertexSet = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertexSet || !faces)
    return;

  // Faces this call selected: a give-up takes back exactly these, so the
  // user's own selection survives.
  std::vector<int> selectedHere;
  auto selectFacesAround = [&](int v) {
    const std::vector<int>& fan = mesh_.GetVertexFaces(v);
    if (fan.empty())
      return false;
    for (int g : fan) {
      if (g < 0 || faces->IsElementSelected(g))
        continue;
      faces->SelectElement(g, true);
      if (faces->IsElementSelected(g))
        selectedHere.push_back(g);
    }
    return true;
  };
  auto giveUp = [&] {
    for (int g : selectedHere)
      faces->DeselectElement(g);
    vertices.clear();
  };

  if (rings >= 1 && rings <= twMeshNeighbourhood::kMaxOrderedRings) {
    std::set<int> front = vertices;
    std::set<int> next;
    for (int ring = 0; ring < rings && !front.empty(); ++ring) {
      next.clear();
      for (int v : front) {
        if (!selectFacesAround(v)) {
          giveUp();
          return;
        }
        const std::vector<int>& neighbours = mesh_.GetVertexNeighbours(v);
        if (neighbours.empty()) {
          giveUp();
          return;
        }
        for (int n : neighbours)
          if (vertices.insert(n).second)
            next.insert(n);
      }
      front.swap(next);
    }
    return;
  }

  vertexSet->CreateAttribute(kVisitedMarks);
  vertexSet->FillAttribute(kVisitedMarks, 0);
  uint8_t* visited = vertexSet->GetAttributeArrayUChar(kVisitedMarks);
  const auto count = static_cast<uint32_t>(vertexSet->GetNumElements());
  std::vector<int> front;
  std::vector<int> next;
  front.reserve(vertices.size());
  for (int v : vertices) {
    if (static_cast<uint32_t>(v) < count)
      visited[v] = 1;
    front.push_back(v);
  }
  bool gaveUp = false;
  for (int ring = 0; (rings < 0 || ring < rings) && !front.empty() && !gaveUp; ++ring) {
    next.clear();
    for (int v : front) {
      if (!selectFacesAround(v)) {
        gaveUp = true;
        break;
      }
      const std::vector<int>& neighbours = mesh_.GetVertexNeighbours(v);
      if (neighbours.empty()) {
        gaveUp = true;
        break;
      }
      for (int n : neighbours) {
        if (static_cast<uint32_t>(n) >= count || visited[n])
          continue;
        visited[n] = 1;
        vertices.insert(n);
        next.push_back(n);
      }
    }
    front.swap(next);
  }
  if (gaveUp)
    giveUp();
  vertexSet->DeleteAttribute(kVisitedMarks);
}

bool twMeshNormals::IsVertexRingInterior(int vertex)
{
  // The fan-state query may walk with the neighbour buffer: keep a copy.
  const std::vector<int>& neighbours = mesh_.GetVertexNeighbours(vertex);
  scratch_.assign(neighbours.begin(), neighbours.end());
  for (int n : scratch_)
    if (mesh_.GetVertexFanState(n) != 0)
      return false;
  return true;
}

bool twMeshNormals::ComputeFacingWeights(const twVec3f* direction, float angleDegrees, int falloffRings)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!vertices || !direction)
    return false;
  const double minCos = std::cos(static_cast<double>(angleDegrees) * kDegrees);
  twXformf alignment;
  mesh_.GetTransform(alignment.m);
  const twVec3f d = alignment.TransformVectorByValue(*direction);

  const int count = vertices->GetNumElements();
  if (!vertices->HasAttribute(kFacingWeights)) {
    vertices->CreateAttribute(kFacingWeights);
    float* fresh = vertices->GetAttributeArrayFloat(kFacingWeights);
    std::fill(fresh, fresh + count, 1.0f);
  }
  float* weights = vertices->GetAttributeArrayFloat(kFacingWeights);
  const uint8_t* flags = vertices->GetAttributeArrayUChar(0);
  if (!weights || !flags)
    return false;

  // Deleted slots hold stale normals and live vertices may lie above the
  // live count: the pass runs over the used vertices.
  for (int v = 0; v < count; ++v) {
    if (!(flags[v] & twIndexedSetImpl::kUsed))
      continue;
    const twVec3f n = vertices->GetNormal(v, 0);
    const double s = double(d.x) * n.x + double(d.y) * n.y + double(d.z) * n.z;
    weights[v] = s < minCos ? 0.0f : static_cast<float>(s * s);
  }

  vertices->CreateAttribute(kRingDistances);
  uint32_t* distance = vertices->GetAttributeArrayULong(kRingDistances);
  std::fill(distance, distance + count, static_cast<uint32_t>(falloffRings));

  std::vector<int> front;
  std::vector<int> next;
  for (int v = 0; v < count; ++v) {
    if (!(flags[v] & twIndexedSetImpl::kUsed) || mesh_.GetVertexFanState(v) == 0)
      continue;
    distance[v] = 0;
    weights[v] = kLowestWeight;
    front.push_back(v);
  }
  for (int level = 1; level < falloffRings && !front.empty(); ++level) {
    next.clear();
    for (int v : front) {
      for (int n : mesh_.GetVertexNeighbours(v)) {
        if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(count) || distance[n] <= static_cast<uint32_t>(level))
          continue;
        distance[n] = static_cast<uint32_t>(level);
        next.push_back(n);
      }
    }
    front.swap(next);
  }

  for (int v = 0; v < count; ++v) {
    if (!(flags[v] & twIndexedSetImpl::kUsed))
      continue;
    const int64_t dist = distance[v];
    if (dist > 0 && dist < falloffRings) {
      const float ramp = static_cast<float>(dist) / static_cast<float>(falloffRings);
      weights[v] = std::min(1.0f, weights[v] * ramp + kLowestWeight);
    }
  }
  return vertices->DeleteAttribute(kRingDistances);
}
