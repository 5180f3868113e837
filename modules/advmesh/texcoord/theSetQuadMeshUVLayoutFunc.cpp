/*
 * Starts at the quad of the lowest selected face and measures the grid with two strips that cross
 * there, one for the column count and one for the row count. Each quad of the second strip then
 * starts a row strip of its own, whose flanks become vertex chains. AddChain turns a chain into
 * points of set B, filed in maps_ by the role the vertex plays, and Lookup reads them back for the
 * face corners. Rows must go in order, since a later row finds its near side in the maps the
 * previous row filled.
 */
#include "theSetQuadMeshUVLayoutFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace theSetQuadMeshUVLayoutDetail {

constexpr uint32_t kPartnerMask = 0x0FFFFFFFu;

// Both faces of the quad whose strip id is `quad` (the strips name a quad
// by its second face).
std::pair<int, int> QuadFaces(twTriSet* faces, int quad)
{
  const int link = faces->GetQuadLink(quad);
  // The low 28 bits of a link are the other face, so 0x30000005 gives face 5. The -1 for no link
  // must be caught before masking, or it would pass as face 0x0FFFFFFF.
  if (link == -1)
    return {quad, -1};
  return {static_cast<int>(static_cast<uint32_t>(link) & kPartnerMask), quad};
}

bool Touches(twTriSet* faces, int quad, const twEdgeKey& edge)
{
  int c[4];
  faces->GetQuadVertices(c, quad);
  for (int k = 0; k < 4; ++k)
    if (twEdgeKey(c[k], c[(k + 1) % 4]) == edge)
      return true;
  return false;
}

std::vector<int> Chain(twTriMesh* mesh, const std::deque<twEdgeKey>& flank)
{
  std::deque<std::pair<int, int>> edges;
  for (const twEdgeKey& e : flank)
    edges.emplace_back(e.lo, e.hi);
  return mesh->ChainEdges(edges);
}

bool Adjacent(twTriMesh* mesh, int a, int b)
{
  const std::vector<int>& ring = mesh->GetVertexNeighbours(a);
  return std::find(ring.begin(), ring.end(), b) != ring.end();
}

}  // namespace theSetQuadMeshUVLayoutDetail

// Stops at the shorter of the chain and columns_, so a vertex past the last column gets no point.
// On a closed chain one vertex stands both first and last, and the separate start and end maps let
// it keep both points, at column 0 and column 1.
void theSetQuadMeshUVLayoutFunc::AddChain(const std::vector<int>& chain, float row, Map start, Map inner, Map end)
{
  twPointSet* setB = mesh->GetExtraPointSetB();
  const int last = static_cast<int>(chain.size()) - 1;
  for (int k = 0; k <= last && k < static_cast<int>(columns_.size()); ++k) {
    const int point = setB->AddElement();
    setB->SetValueVec2f(474, point, {row, columns_[k]});
    maps_[k == 0 ? start : k == last ? end : inner][chain[k]] = point;
  }
}

// The caller's order decides which point a vertex with several roles gets; kInner is the last
// resort, and -1 means none of these maps holds the vertex.
int theSetQuadMeshUVLayoutFunc::Lookup(int vertex, const std::vector<Map>& order) const
{
  for (const Map m : order) {
    const auto found = maps_[m].find(vertex);
    if (found != maps_[m].end())
      return found->second;
  }
  const auto found = maps_[kInner].find(vertex);
  return found != maps_[kInner].end() ? found->second : -1;
}

void theSetQuadMeshUVLayoutFunc::Apply(int /*objectIndex*/)
{
  using namespace theSetQuadMeshUVLayoutDetail;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!faces || !setB)
    return;
  setB->RemoveAllElements();
  setB->RemoveAllClipPlanes();
  setB->CreateAttribute(474);
  // The points were all dropped: no corner may keep naming one, nor the
  // primitive of an earlier projection describe the new ones.
  if (faces->HasAttribute(41)) {
    const int n = faces->GetNumElements();
    for (int f = 0; f < n; ++f)
      faces->SetValueLong3(41, f, twLong3{{-1, -1, -1}});
  }
  const auto* selected = faces->GetSelectedElements();
  if (!selected || selected->empty() || !faces->HasAttribute(41))
    return;
  for (auto& m : maps_)
    m.clear();

  const int seed = *std::min_element(selected->begin(), selected->end());
  // The layout walks quads: a seed that is no half of one lays out nothing
  // (its corners would be read from a partner it does not have).
  if (!faces->GetQuadInfo(seed, nullptr))
    return;
  const int q0 = faces->GetQuadPartner(seed);
  int c[4];
  faces->GetQuadVertices(c, q0);
  // The two reference edges are neighbouring sides of the seed quad, which makes the strips cross
  // there.
  twQuadStrip s1;
  s1.startQuad = q0;
  s1.referenceEdge = twEdgeKey(c[0], c[1]);
  mesh->CollectQuadStrip(s1);
  twQuadStrip s2;
  s2.startQuad = q0;
  s2.referenceEdge = twEdgeKey(c[1], c[2]);
  mesh->CollectQuadStrip(s2);
  const int n = static_cast<int>(s1.quads.size());
  const int m = static_cast<int>(s2.quads.size());
  if (n == 0 || m == 0)
    return;
  // With n = 4 the columns are 0, 0.25, 0.5, 0.75, 1, and with m = 2 the rows fall 1, 0.5, 0. The
  // end values are constants, so the border is exact.
  columns_.assign(n + 1, 0.0f);
  for (int i = 1; i < n; ++i)
    columns_[i] = float(i) / float(n);
  columns_[n] = 1.0f;
  std::vector<float> rows(m + 1, 1.0f);
  for (int j = 1; j < m; ++j)
    rows[j] = 1.0f - float(j) / float(m);
  rows[m] = 0.0f;

  std::vector<int> previousFar;
  for (int i = 0; i < m; ++i) {
    const int q = s2.quads[i];
    const bool backwards = i + 1 >= m;
    // The last row has no next quad and looks back at the previous one, which turns the side test
    // below around.
    const int neighbour = m == 1 ? -1 : backwards ? s2.quads[i - 1] : s2.quads[i + 1];
    twQuadStrip row;
    row.startQuad = q;
    if (neighbour >= 0) {
      twEdgeKey a, b, cc, d;
      int qa = -1, qb = -1, qc = -1, qd = -1;
      mesh->StepQuadGrid(q, neighbour, backwards ? 1u : 0u, a, b, cc, d, qa, qb, qc, qd);
      row.referenceEdge = a;
    } else {
      // One row: its strip runs along the first seed strip.
      row.referenceEdge = s1.referenceEdge;
    }
    mesh->CollectQuadStrip(row);
    if (row.quads.empty())
      continue;
    // The far side must lie towards the next row (away from the previous
    // one on the last row); the two flanks are swapped when it does not.
    const auto at = std::find(row.quads.begin(), row.quads.end(), q) - row.quads.begin();
    if (neighbour >= 0 && at < static_cast<long>(row.flankD.size())) {
      const bool dTouches = Touches(faces, neighbour, row.flankD[at]);
      if (backwards ? dTouches : !dTouches)
        std::swap(row.flankD, row.flankC);
    }
    std::vector<int> far = Chain(mesh, row.flankD);
    // Only the first row adds its near side; a later row would give vertices it shares with the
    // previous row a second point.
    if (i == 0) {
      std::vector<int> near = Chain(mesh, row.flankC);
      // A one-quad row has one edge a side, whose direction says nothing:
      // its ends are matched across the quad.
      if (far.size() == 2 && near.size() == 2 && !Adjacent(mesh, far[0], near[0]))
        std::reverse(far.begin(), far.end());
      AddChain(near, rows[0], kFirstRowStart, kFirstRowInner, kFirstRowEnd);
      AddChain(far, rows[1], kColumnStart, kInner, kColumnEnd);
    } else {
      if (far.size() == 2 && previousFar.size() == 2 && !Adjacent(mesh, far[0], previousFar[0]))
        std::reverse(far.begin(), far.end());
      // The last far side has maps of its own: on a grid closed in this direction its vertices are
      // those of the first near side, needed here at row 0 instead of 1.
      if (i == m - 1)
        AddChain(far, rows[m], kLastRowStart, kLastRowInner, kLastRowEnd);
      else
        AddChain(far, rows[i + 1], kColumnStart, kInner, kColumnEnd);
    }
    previousFar = far;

    const int count = static_cast<int>(row.quads.size());
    for (int k = 0; k < count; ++k) {
      std::vector<Map> order;
      const bool first = k == 0, last = k == count - 1;
      // In a first row of several quads, quad 0 looks for its far border corner in kColumnStart,
      // its near ones in kFirstRowInner and kFirstRowStart, and the fourth in kInner. A row of one
      // quad is both first and last and gets both lists.
      if (i == 0) {
        if (first)
          order.insert(order.end(), {kColumnStart, kFirstRowInner, kFirstRowStart});
        if (last)
          order.insert(order.end(), {kColumnEnd, kFirstRowInner, kFirstRowEnd});
        if (!first && !last)
          order.push_back(kFirstRowInner);
      } else if (i == m - 1) {
        if (first)
          order.insert(order.end(), {kColumnStart, kLastRowInner, kLastRowStart});
        if (last)
          order.insert(order.end(), {kColumnEnd, kLastRowInner, kLastRowEnd});
        if (!first && !last)
          order.push_back(kLastRowInner);
      } else {
        if (first)
          order.push_back(kColumnStart);
        if (last)
          order.push_back(kColumnEnd);
      }
      const auto [f0, f1] = QuadFaces(faces, row.quads[k]);
      for (const int f : {f0, f1}) {
        if (f < 0 || !faces->IsElementUsed(f))
          continue;
        const int* v = faces->GetFaceVertices(f);
        faces->SetValueLong3(41, f, twLong3{{Lookup(v[0], order), Lookup(v[1], order), Lookup(v[2], order)}});
      }
    }
  }
  for (auto& map : maps_)
    map.clear();
}
