#include "twMeshRangeGrid.h"

#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"
#include "twTriangle3f.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kFlags = 0;
constexpr int kPositions = 27;
constexpr int kColumnLowCells = 39;
constexpr int kRowLowCells = 40;

constexpr int kOpenGrid = 0;
constexpr int kWrappedGrid = 2;
constexpr int kNoGrid = -1;

// Raster places are 16-bit; a row or column beyond is outside every grid.
constexpr int kLastRasterIndex = 0xFFFF;
// A scanner writes this coordinate for a point it could not measure.
constexpr float kUnmeasured = 1e20f;
// A ring needs three columns: with two the closing cell is the first one
// mirrored (every face twice), with one its corners coincide.
constexpr int kMinRingColumns = 3;
// Face ids are ints: the reservation never asks for more.
constexpr uint64_t kMaxFaceCapacity = 0x7FFFFFFF;

uint32_t CellKey(int column, int row)
{
  return static_cast<uint32_t>(row) << 16 | static_cast<uint32_t>(column);
}
int KeyColumn(uint32_t key) { return static_cast<int>(key & 0xFFFFu); }
int KeyRow(uint32_t key) { return static_cast<int>(key >> 16); }

// NaN fails every comparison, so it is caught with the marker.
bool IsMeasured(const twVec3f& p)
{
  return std::fabs(p.x) < kUnmeasured && std::fabs(p.y) < kUnmeasured && std::fabs(p.z) < kUnmeasured;
}

double DistanceSquared(const twVec3f& a, const twVec3f& b) { return (twVec3d(a) - twVec3d(b)).LengthSquared(); }

}  // namespace

struct twMeshRangeGrid::Limits {
  bool filter = false;
  bool testView = false;
  twVec3d view;  // unit length when testView
  double minDot = 0.0;
  double minAngle = 0.0;
  double maxAspect = 0.0;
  bool reverse = false;
};

bool twMeshRangeGrid::Triangulate(bool filter, const double viewDirection[3], double minDot, double minAngle,
                                  double maxAspect, bool reverse)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces)
    return false;

  if (!vertices->HasAttribute(kColumnLowCells) && !vertices->HasAttribute(kRowLowCells)) {
    vertices->SetGridKind(kNoGrid);
    return true;
  }
  const int mode = vertices->GetGridKind();
  if (mode != kOpenGrid && mode != kWrappedGrid)
    return true;
  const int rowLength = vertices->GetGridColumns();
  if (!BuildIndex(*vertices, rowLength)) {
    std::printf("Create range index failed\n");
    return false;
  }

  // The grid is usable: from here on the faces are replaced.  Emptying the
  // set (not only clearing its flags) keeps its count and free list true, and
  // the hole records went with the faces they bordered.
  const int slots = vertices->GetNumElements();
  faces->RemoveAllElements();
  faces->Holes().clear();
  faces->ClearHoleSelection();
  if (slots > 0) {
    const uint64_t capacity = std::min<uint64_t>(6ull * static_cast<uint64_t>(slots) + 1, kMaxFaceCapacity);
    faces->SetCapacityScaled(static_cast<uint32_t>(capacity), 1.0f);
    faces->CreateAttribute(twTriSetImpl::kVertices);
  }
  const bool quads = faces->HasAttribute(twTriSetImpl::kQuadLinks);

  Limits limits;
  limits.filter = filter;
  limits.minDot = minDot;
  limits.minAngle = minAngle;
  limits.maxAspect = maxAspect;
  limits.reverse = reverse;
  // Without a direction to face there is nothing to test against; the angle
  // and aspect tests still apply.
  if (filter && minDot < 1.0 && viewDirection) {
    const twVec3d direction(viewDirection[0], viewDirection[1], viewDirection[2]);
    const double length = direction.Length();
    if (length > 0.0 && std::isfinite(length)) {
      limits.testView = true;
      limits.view = direction / length;
    }
  }

  // A grid wider than the raster never has a vertex in its last column, so
  // it cannot close either.
  const bool wraps = mode == kWrappedGrid && rowLength >= kMinRingColumns && rowLength - 1 <= kLastRasterIndex;
  const auto nextColumn = [&](int column) { return column + 1 < rowLength ? column + 1 : (wraps ? 0 : -1); };
  const auto previousColumn = [&](int column) { return column > 0 ? column - 1 : (wraps ? rowLength - 1 : -1); };

  // Every cell with a vertex as one of its corners, in row-major order.
  cells_.clear();
  cells_.reserve(index_.size() * 4);
  for (const auto& [key, vertex] : index_) {
    const int column = KeyColumn(key), row = KeyRow(key);
    const int previous = previousColumn(column);
    cells_.push_back(CellKey(column, row));
    if (row > 0)
      cells_.push_back(CellKey(column, row - 1));
    if (previous >= 0) {
      cells_.push_back(CellKey(previous, row));
      if (row > 0)
        cells_.push_back(CellKey(previous, row - 1));
    }
  }
  std::sort(cells_.begin(), cells_.end());
  cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());

  for (const uint32_t cell : cells_) {
    const int f = KeyColumn(cell), i = KeyRow(cell);
    const int next = nextColumn(f);
    if (next < 0)
      continue;
    const int c00 = FindCorner(f, i), c01 = FindCorner(f, i + 1);
    const int c11 = FindCorner(next, i + 1), c10 = FindCorner(next, i);
    const int present = (c00 >= 0) + (c01 >= 0) + (c11 >= 0) + (c10 >= 0);
    if (present < 3)
      continue;

    int halves[2][3];
    int count = 1;
    if (present == 4) {
      count = 2;
      if (DistanceSquared(positions_[c01], positions_[c10]) > DistanceSquared(positions_[c00], positions_[c11])) {
        halves[0][0] = c11, halves[0][1] = c10, halves[0][2] = c00;
        halves[1][0] = c00, halves[1][1] = c01, halves[1][2] = c11;
      } else {
        halves[0][0] = c10, halves[0][1] = c00, halves[0][2] = c01;
        halves[1][0] = c01, halves[1][1] = c11, halves[1][2] = c10;
      }
    } else if (c00 < 0) {
      halves[0][0] = c10, halves[0][1] = c01, halves[0][2] = c11;
    } else if (c01 < 0) {
      halves[0][0] = c00, halves[0][1] = c11, halves[0][2] = c10;
    } else if (c10 < 0) {
      halves[0][0] = c00, halves[0][1] = c01, halves[0][2] = c11;
    } else {
      halves[0][0] = c10, halves[0][1] = c00, halves[0][2] = c01;
    }

    int added[2] = {-1, -1};
    for (int k = 0; k < count; ++k)
      added[k] = AddTriangle(*faces, halves[k], limits);
    if (!quads)
      continue;
    if (count == 2 && added[0] >= 0 && added[1] >= 0) {
      faces->SetQuadPartners(added[0], added[1]);
    } else {
      for (const int face : added)
        if (face >= 0)
          faces->ClearQuadLink(face);
    }
  }
  return true;
}

bool twMeshRangeGrid::BuildIndex(twPointSet& vertices, int rowLength)
{
  index_.clear();
  positions_ = nullptr;
  // The row length is what makes (column, row) a grid; without it columns
  // of different rows could not be told apart.
  if (rowLength <= 0)
    return false;
  const int count = vertices.GetNumElements();
  if (count <= 0)
    return true;

  const bool columnLow = vertices.HasAttribute(kColumnLowCells);
  const int32_t* places = vertices.GetAttributeArrayLong(columnLow ? kColumnLowCells : kRowLowCells);
  const uint8_t* flags = vertices.GetAttributeArrayUChar(kFlags);
  const twVec3f* positions = vertices.GetAttributeArrayVec3f(kPositions);
  if (!places || !flags || !positions)
    return false;

  index_.reserve(static_cast<size_t>(count));
  for (int v = 0; v < count; ++v) {
    if (!(flags[v] & twIndexedSetImpl::kUsed) || !IsMeasured(positions[v]))
      continue;
    const auto place = static_cast<uint32_t>(places[v]);
    const int low = static_cast<int>(place & 0xFFFFu), high = static_cast<int>(place >> 16);
    const int column = columnLow ? low : high;
    const int row = columnLow ? high : low;
    // A column past the row length says the grid and its vertices disagree:
    // any cell built from them could join points that are not neighbours.
    if (column >= rowLength) {
      index_.clear();
      return false;
    }
    index_.emplace_back(CellKey(column, row), v);
  }

  // Of several vertices at one place the last one counts.
  std::sort(index_.begin(), index_.end());
  size_t kept = 0;
  for (size_t k = 0; k < index_.size(); ++k) {
    if (kept > 0 && index_[kept - 1].first == index_[k].first)
      index_[kept - 1] = index_[k];
    else
      index_[kept++] = index_[k];
  }
  index_.resize(kept);
  positions_ = positions;
  return true;
}

int twMeshRangeGrid::FindCorner(int column, int row) const
{
  if (column < 0 || row < 0 || column > kLastRasterIndex || row > kLastRasterIndex)
    return -1;
  const uint32_t key = CellKey(column, row);
  const auto it = std::lower_bound(index_.begin(), index_.end(), key,
                                   [](const std::pair<uint32_t, int>& entry, uint32_t k) { return entry.first < k; });
  return it != index_.end() && it->first == key ? it->second : -1;
}

int twMeshRangeGrid::AddTriangle(twTriSetImpl& faces, const int corners[3], const Limits& limits)
{
  if (limits.filter) {
    const twTriangle3f triangle(positions_[corners[0]], positions_[corners[1]], positions_[corners[2]]);
    if (limits.testView) {
      const twVec3d normal(triangle.GetNormal());
      if (normal.Dot(limits.view) < limits.minDot)
        return -1;
    }
    if (triangle.GetMinAngle() < limits.minAngle)
      return -1;
    if (triangle.GetAspectRatio() > limits.maxAspect)
      return -1;
  }
  const int face = faces.AddElement();
  if (limits.reverse) {
    const int turned[3] = {corners[2], corners[1], corners[0]};
    faces.SetFaceVertices(face, turned);
  } else {
    faces.SetFaceVertices(face, corners);
  }
  return face;
}
