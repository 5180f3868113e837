// Scan grid of a point set.  A scanned cloud was taken line by line; each
// point's raster place is in attribute 39 ((row << 16) | column) or 40
// (the halves swapped).  Operations that need neighbours build an ordered
// map from grid key (column + row * columns) to element once per call and
// look the neighbours up by key; nothing is kept between calls.
//
// Smoothing moves depth only (z), and only where the grid line through a
// point is nearly straight, so edges and folds of the scanned surface stay
// sharp.  Grid normals sum the unnormalised normals of the two triangles of
// every grid cell into its corners (area weighting) and normalise at the end.

#include "twPointSetImpl.h"

#include "twAttributeIds.h"
#include "twPackedNormal.h"
#include "twStringConv.h"
#include "twTriangle3f.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using twVertexAttr::kNormals;
using twVertexAttr::kPackedNormals;
using twVertexAttr::kPositions;

namespace {

constexpr int kGridRowColumn = 39;
constexpr int kGridColumnRow = 40;

// Bends below 18 degrees count as a straight line.
constexpr double kStraightAngle = 0.3141592653589793;

// d1 . d2 of the two unit segment directions, held to [-1, 1]: collinear
// points can round the dot product just above 1, whose arc cosine is NaN
// and would fail the straightness test exactly where it should pass.
double BendAngle(const twVec3f& prev, const twVec3f& c, const twVec3f& next)
{
  const twVec3f d1 = (c - prev).Normalized();
  const twVec3f d2 = (next - c).Normalized();
  double dot = static_cast<double>(d1.Dot(d2));
  dot = dot > 1.0 ? 1.0 : (dot < -1.0 ? -1.0 : dot);
  return std::acos(dot);
}

}  // namespace

int twPointSetImpl::GridIndex(int i, int j)
{
  const int index = i * gridRows_ + j;
  return gridStep_ != 0 ? index * (1 << gridStep_) : index;
}

bool twPointSetImpl::BuildGridIndex(std::map<int, int>& out, int& minColumn, int& maxColumn, int& minRow,
                                    int& maxRow)
{
  const int32_t* cells = GetAttributeArrayLong(kGridRowColumn);
  const bool rowHigh = cells != nullptr;
  if (!cells)
    cells = GetAttributeArrayLong(kGridColumnRow);
  if (!cells)
    return false;
  const uint8_t* flags = GetAttributeArrayUChar(0);
  const int count = GetNumElements();
  for (int i = 0; i < count; ++i) {
    if (!(flags[i] & kUsed))
      continue;
    const auto cell = static_cast<uint32_t>(cells[i]);
    const int low = static_cast<int>(cell & 0xFFFFu);
    const int high = static_cast<int>(cell >> 16);
    const int column = rowHigh ? low : high;
    const int row = rowHigh ? high : low;
    minColumn = std::min(minColumn, column);
    maxColumn = std::max(maxColumn, column);
    minRow = std::min(minRow, row);
    maxRow = std::max(maxRow, row);
    out[column + row * gridColumns_] = i;
  }
  return true;
}

bool twPointSetImpl::SmoothScanGrid(int iterations, float centreWeight, float neighbourWeight, int)
{
  NoteChange();
  std::map<int, int> grid;
  int minColumn = 0xffff, maxColumn = -1, minRow = 0xffff, maxRow = -1;
  BuildGridIndex(grid, minColumn, maxColumn, minRow, maxRow);
  const float f = 1.0f / (2.0f * neighbourWeight + centreWeight);
  twVec3f* positions = GetAttributeArrayVec3f(kPositions);
  if (f <= 0.0001f || grid.empty() || !positions)
    return true;

  ReleaseKdTree();
  const auto find = [&grid](int key) {
    const auto it = grid.find(key);
    return it == grid.end() ? -1 : it->second;
  };
  // Updates take effect at once: later points of a pass see the smoothed
  // depth of earlier ones.
  const auto smooth = [&](int key, int stride) {
    const int a = find(key - stride), c = find(key), b = find(key + stride);
    if (a < 0 || c < 0 || b < 0)
      return;
    const twVec3f prev = positions[a], next = positions[b];
    twVec3f centre = positions[c];
    if (!(BendAngle(prev, centre, next) < kStraightAngle))
      return;
    centre.z = ((prev.z + next.z) * neighbourWeight + centre.z * centreWeight) * f;
    StorePoint(c, centre);
  };

  for (int pass = 0; pass < iterations; ++pass) {
    for (int row = minRow + 1; row < maxRow; ++row)
      for (int column = minColumn + 1; column < maxColumn; ++column)
        smooth(column + row * gridColumns_, 1);
    for (int column = minColumn + 1; column < maxColumn; ++column)
      for (int row = minRow + 1; row < maxRow; ++row)
        smooth(column + row * gridColumns_, gridColumns_);
  }
  return true;
}

bool twPointSetImpl::ComputeGridNormals(int targetId, bool flip)
{
  NoteChange();
  if (gridKind_ != 0 && gridKind_ != 2)
    return false;
  if (gridColumns_ == -1 || gridRows_ == -1) {
    SetGridKind(-1);
    return false;
  }
  ReleaseKdTree();  // new normals: a tree that prunes by the old ones would miss points
  std::map<int, int> grid;
  int minColumn = 0xffff, maxColumn = -1, minRow = 0xffff, maxRow = -1;
  if (!BuildGridIndex(grid, minColumn, maxColumn, minRow, maxRow)) {
    std::printf("Warning, point cloud %s (%s) lost grid info\n", twWideToUtf8(GetName()).c_str(),
                twWideToUtf8(GetDescription()).c_str());
    return false;
  }

  // Computed from scratch: old normals must not leak into the sums.
  CreateAttribute(kNormals);
  FillAttribute(kNormals, 0);
  twVec3f* normals = GetAttributeArrayVec3f(kNormals);
  const twVec3f* positions = GetAttributeArrayVec3f(kPositions);
  double edgeSum = 0.0;
  int edgeCount = 0;

  const auto find = [&grid, this](int column, int row) {
    const auto it = grid.find(column + row * gridColumns_);
    return it == grid.end() ? -1 : it->second;
  };
  const auto addTriangle = [&](int i0, int i1, int i2) {
    const twVec3f &p0 = positions[i0], &p1 = positions[i1], &p2 = positions[i2];
    float lengths[3];
    // Only well-shaped triangles tell the sampling distance.
    if (twTriangle3f(p0, p1, p2).GetAspectRatio(lengths) < 3.0f) {
      edgeSum += static_cast<double>(lengths[0]) + lengths[1] + lengths[2];
      edgeCount += 3;
    }
    twVec3f m = (p1 - p0).Cross(p2 - p0);
    if (flip)
      m = -m;
    normals[i0] += m;
    normals[i1] += m;
    normals[i2] += m;
  };

  for (int v = minRow; v < maxRow && positions; ++v) {
    for (int u = minColumn; u <= maxColumn; ++u) {
      int u1 = u + 1;
      if (u == gridColumns_ - 1) {
        if (gridKind_ != 2)
          continue;
        u1 = 0;  // the row closes into a ring
      }
      const int a = find(u, v), b = find(u, v + 1), c = find(u1, v + 1), d = find(u1, v);
      if (a < 0 || b < 0 || c < 0 || d < 0)
        continue;
      // Cut along the shorter diagonal.
      if ((positions[a] - positions[c]).LengthSquared() < (positions[b] - positions[d]).LengthSquared()) {
        addTriangle(d, a, c);
        addTriangle(a, b, c);
      }
      else {
        addTriangle(d, a, b);
        addTriangle(d, b, c);
      }
    }
  }

  const uint8_t* flags = GetAttributeArrayUChar(0);
  const int count = GetNumElements();
  for (int i = 0; i < count; ++i)
    if ((flags[i] & kUsed) && normals[i].Length() > 1e-8f)
      normals[i].Normalize();

  // The mean edge length of the grid is the set's natural alignment
  // tolerance.
  SetTolerance(edgeCount > 0 ? static_cast<float>(edgeSum / edgeCount) : -1.0f);

  if (targetId == kPackedNormals) {
    CreateAttribute(kPackedNormals);
    int32_t* packed = GetAttributeArrayLong(kPackedNormals);
    for (int i = 0; i < count; ++i)
      if (flags[i] & kUsed)
        packed[i] = static_cast<int32_t>(PackUnitNormal(normals[i]));
    DeleteAttribute(kNormals);
  }
  // The sums and their normalisation went straight into the arrays.
  NoteChange();
  return true;
}
