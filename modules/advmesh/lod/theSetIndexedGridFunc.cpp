#include "theSetIndexedGridFunc.h"

#include "twCompSurfaceMgr.h"
#include "twIndexedGridImpl.h"
#include "twLODChain.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>

namespace theSetIndexedGridFuncDetail {

constexpr int kCompSurfaces = 0x14000000;
constexpr int kConstrainedPoints = 32;

// One level of one patch: reads and first writes of its cells.
class Lattice {
public:
  Lattice(twIndexedGrid& grid, int level, int key) : grid_(grid), level_(level), key_(key) {}
  int operator()(int x, int y) const { return grid_.GetCell(level_, key_, x, y); }
  // A cell is written once: the first trace that reaches it wins.
  void Set(int x, int y, int vertex) const
  {
    if (grid_.GetCell(level_, key_, x, y) == -1)
      grid_.SetCell(level_, key_, x, y, vertex);
  }

private:
  twIndexedGrid& grid_;
  int level_;
  int key_;
};

}  // namespace theSetIndexedGridFuncDetail

std::vector<std::array<int, 4>> theSetIndexedGridFunc::QuadsAround(twTriMesh& mesh, int v)
{
  std::vector<std::array<int, 4>> quads;
  twTriSet* faces = mesh.GetTriSet();
  if (!faces)
    return quads;
  std::vector<int> around;
  mesh.GetVertexQuads(around, v);
  for (int face : around) {
    // A vertex on the border has its holes in the fan.
    if (face < 0)
      continue;
    int q[4] = {-1, -1, -1, -1};
    faces->GetQuadVertices(q, face);
    const int* at = std::find(q, q + 4, v);
    if (at == q + 4)
      continue;
    const int s = int(at - q);
    quads.push_back({q[s], q[(s + 1) % 4], q[(s + 2) % 4], q[(s + 3) % 4]});
  }
  return quads;
}

void theSetIndexedGridFunc::Apply(int objectIndex)
{
  if (!manager || handled_.count(objectIndex))
    return;
  std::vector<int> chain = twLODChain::TopDown(*manager, objectIndex);
  if (chain.size() < 2)
    return;
  std::reverse(chain.begin(), chain.end());
  handled_.insert(chain.begin(), chain.end());

  twTriMesh* base = manager->GetMesh(chain[0]);
  if (!base)
    return;
  grid_.SetLevelMesh(0, chain[0]);
  std::vector<int> keys;
  SeedBase(*base, chain[0], keys);

  // The grid keeps at most its ten levels, and a block no more than the
  // chain's levels (and one).
  const int room = std::min(grid_.GetNumLevels() + 1, int(twIndexedGrid::kMaxLevels));
  int reached = 0;
  for (int level = 1; level < int(chain.size()) && level < room; ++level) {
    twTriMesh* finer = manager->GetMesh(chain[level]);
    if (!finer)
      break;
    grid_.SetLevelMesh(level, chain[level]);
    TraceLevel(*finer, level, keys);
    reached = level;
  }
  // Surfaces come from level numLevels - 1 of this chain, never from a
  // level an earlier, longer chain of the run left in the mesh table; a
  // chain longer than that still has it.
  if (reached >= grid_.GetNumLevels() - 1)
    MakeSurfaces(keys);
}

void theSetIndexedGridFunc::SeedBase(twTriMesh& base, int /*baseIndex*/, std::vector<int>& keys)
{
  twTriSet* faces = base.GetTriSet();
  if (!faces)
    return;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    bool first = false;
    if (faces->IsElementUsed(f) && faces->GetQuadInfo(f, &first) && first)
      keys.push_back(f);
  }
  grid_.SetNumPatches(int(keys.size()));
  // A face index an earlier chain of the run used as its key still holds
  // that chain's vertices, and the trace writes only empty cells.
  auto empty = [&](int key) {
    for (int level = 0; level < twIndexedGrid::kMaxLevels; ++level) {
      const int width = twIndexedGridImpl::Width(level);
      for (int i = 0; i < width; ++i)
        for (int k = 0; k < width; ++k)
          if (!grid_.SetCell(level, key, i, k, -1))
            return;
    }
  };
  for (int f : keys)
    if (grid_.GetKeys().count(f))
      empty(f);
  for (int f : keys) {
    int q[4] = {-1, -1, -1, -1};
    faces->GetQuadVertices(q, f);
    grid_.SetCell(0, f, 0, 0, q[0]);
    grid_.SetCell(0, f, 1, 0, q[1]);
    grid_.SetCell(0, f, 1, 1, q[2]);
    grid_.SetCell(0, f, 0, 1, q[3]);
  }
}

void theSetIndexedGridFunc::TraceLevel(twTriMesh& finer, int level, const std::vector<int>& keys)
{
  using theSetIndexedGridFuncDetail::Lattice;
  const int coarseWidth = twIndexedGridImpl::Width(level - 1);
  const int cells = 1 << level;
  for (int key : keys) {
    const Lattice coarse(grid_, level - 1, key);
    const Lattice V(grid_, level, key);
    // Subdivision keeps the old vertices.
    for (int x = 0; x < coarseWidth; ++x)
      for (int y = 0; y < coarseWidth; ++y)
        V.Set(2 * x, 2 * y, coarse(x, y));

    // The face point of the first cell: the vertex whose quads have the
    // cell's four corners opposite it.
    const int A = V(0, 0), B = V(0, 2), C = V(2, 0), D = V(2, 2);
    if (A == -1)
      continue;
    auto isCorner = [&](int v) { return v != -1 && (v == A || v == B || v == C || v == D); };
    int facePoint = -1;
    std::set<int> examined;
    for (const auto& quad : QuadsAround(finer, A)) {
      for (int k = 1; k < 4 && facePoint == -1; ++k) {
        const int candidate = quad[k];
        if (!examined.insert(candidate).second)
          continue;
        int opposite = 0;
        for (const auto& around : QuadsAround(finer, candidate))
          opposite += isCorner(around[2]) ? 1 : 0;
        if (opposite == 4)
          facePoint = candidate;
      }
      if (facePoint != -1)
        break;
    }
    if (facePoint == -1)
      continue;
    V.Set(1, 1, facePoint);
    for (const auto& [m, a, b, c] : QuadsAround(finer, facePoint)) {
      (void)m;
      if (b == A) {
        V.Set(0, 1, a);
        V.Set(1, 0, c);
      } else if (b == C) {
        V.Set(1, 0, a);
        V.Set(2, 1, c);
      } else if (b == D) {
        V.Set(2, 1, a);
        V.Set(1, 2, c);
      } else {
        V.Set(1, 2, a);
        V.Set(0, 1, c);
      }
    }

    // Sweep row by row, each known vertex naming its neighbours.
    for (int y = 1; y < cells; ++y)
      for (int x = 1; x < cells; ++x) {
        const int R = V(x, y);
        if (R == -1)
          continue;
        for (const auto& [r, a, b, c] : QuadsAround(finer, R)) {
          (void)r;
          if (x == 1) {
            if (a == V(2, y)) {
              V.Set(2, y + 1, b);
              V.Set(1, y + 1, c);
            } else if (c == V(0, y)) {
              V.Set(1, y + 1, a);
              V.Set(0, y + 1, b);
            }
          } else {
            if (a == V(x, y - 1)) {
              V.Set(x + 1, y - 1, b);
              V.Set(x + 1, y, c);
            } else if (c == V(x, y + 1)) {
              V.Set(x + 1, y, a);
              V.Set(x + 1, y + 1, b);
            }
          }
        }
      }
  }
}

void theSetIndexedGridFunc::MakeSurfaces(const std::vector<int>& keys)
{
  using namespace theSetIndexedGridFuncDetail;
  const int top = grid_.GetNumLevels() - 1;
  const int finestIndex = grid_.GetLevelMesh(top);
  twTriMesh* finest = finestIndex == -1 ? nullptr : manager->GetMesh(finestIndex);
  twPointSet* vertices = finest ? finest->GetPointSetSlot(0) : nullptr;
  if (!surfaces_ || !vertices)
    return;
  const int width = twIndexedGridImpl::Width(top);
  const int constraint = finest->GetConstraintMeshId(kConstrainedPoints);
  for (int key : keys) {
    const int surface = surfaces_->GetNewObjectIndex();
    if (!surfaces_->CreateLatticeSurface(surface, kCompSurfaces))
      continue;
    ++made_;
    surfaces_->SetConstraintMeshId(surface, constraint);
    surfaces_->SetLatticeSize(surface, width, width);
    for (int i = 0; i < width; ++i)
      for (int m = 0; m < width; ++m) {
        const int v = grid_.GetCell(top, key, i, m);
        // A cell the trace never reached stays at the lattice's default.
        if (v >= 0 && v < vertices->GetNumElements())
          surfaces_->SetLatticePoint(surface, i, m, *vertices->GetPoint(v));
      }
    surfaces_->SetLatticeOption(surface, 1);
    surfaces_->SetSurfaceOptions(surface, 10, 0);
    surfaces_->SetSurfaceFlag0(surface, true, true);
    surfaces_->SetSubObjectIds(surface, {}, 0);
    surfaces_->SetSubObjectCount(surface, twIndexedGridImpl::Width(top + 1));
    surfaces_->SetSubObjectCount(surface, twIndexedGridImpl::Width(top + 1));
  }
}
