/*
 * Keeps rectangular grids laid over meshes, keyed by surface index, and answers the lookups and
 * edits asked of them. A grid entry holds just a mesh index and a size; the points themselves are
 * read from and written to point set 0 of that mesh, reached through the application's database.
 * An edit of points is noted first, then its target is resolved to a position, then the vertices
 * are pulled. The operations that take the mutex call private helpers that do not: it is not
 * recursive, so a helper that locked it again would hang.
 */
#include "GridSurfaceMgr.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <algorithm>
#include <cstdlib>

const GridSurfaceMgr::Grid* GridSurfaceMgr::Find(int surface) const
{
  const auto found = grids_.find(surface);
  return found == grids_.end() ? nullptr : &found->second;
}

bool GridSurfaceMgr::HasObject(int index)
{
  std::lock_guard lock(mutex_);
  return Find(index) != nullptr;
}

bool GridSurfaceMgr::GetFirstObjectIndex(int* index)
{
  std::lock_guard lock(mutex_);
  if (grids_.empty() || !index)
    return false;
  *index = grids_.begin()->first;
  return true;
}

bool GridSurfaceMgr::GetNextObjectIndex(int* index)
{
  std::lock_guard lock(mutex_);
  if (!index)
    return false;
  // The index passed in need not be a surface itself: with surfaces 2, 5 and 9, both 2 and 3 lead
  // to 5. After 9 the walk ends and the index keeps its value.
  const auto next = grids_.upper_bound(*index);
  if (next == grids_.end())
    return false;
  *index = next->first;
  return true;
}

std::vector<int> GridSurfaceMgr::GetBoundaryCurves(int surface)
{
  std::lock_guard lock(mutex_);
  const auto found = boundaries_.find(surface);
  return found == boundaries_.end() ? std::vector<int>() : found->second;
}

int GridSurfaceMgr::GetNumObjects()
{
  std::lock_guard lock(mutex_);
  return static_cast<int>(grids_.size());
}

// Unknown surfaces are ignored, and one already selected keeps its place instead of moving to the
// back, where GetActiveObjectIndex looks for the active one.
void GridSurfaceMgr::SelectObject(int index, bool)
{
  std::lock_guard lock(mutex_);
  if (Find(index) && std::find(selection_.begin(), selection_.end(), index) == selection_.end())
    selection_.push_back(index);
}

void GridSurfaceMgr::UnselectObject(int index, bool)
{
  std::lock_guard lock(mutex_);
  selection_.remove(index);
}

bool GridSurfaceMgr::IsObjectSelected(int index)
{
  std::lock_guard lock(mutex_);
  return std::find(selection_.begin(), selection_.end(), index) != selection_.end();
}

void GridSurfaceMgr::ClearSelection()
{
  std::lock_guard lock(mutex_);
  selection_.clear();
}

bool GridSurfaceMgr::IsSurfaceMember(int surface, int meshIndex)
{
  std::lock_guard lock(mutex_);
  const Grid* grid = Find(surface);
  return grid && grid->meshIndex == meshIndex;
}

bool GridSurfaceMgr::GetGridSize(int surface, int* rows, int* columns)
{
  std::lock_guard lock(mutex_);
  const Grid* grid = Find(surface);
  if (!grid)
    return false;
  *rows = grid->rows;
  *columns = grid->columns;
  return true;
}

// Inverse of GetGridVertex: with 5 columns, vertex 13 is row 2, column 3. On failure the outputs
// are left as they were.
bool GridSurfaceMgr::GetGridCell(int surface, int vertex, int* row, int* column)
{
  std::lock_guard lock(mutex_);
  const Grid* grid = Find(surface);
  if (!grid || vertex < 0 || vertex >= grid->rows * grid->columns)
    return false;
  *row = vertex / grid->columns;
  *column = vertex % grid->columns;
  return true;
}

int GridSurfaceMgr::GetGridVertex(int surface, int row, int column)
{
  std::lock_guard lock(mutex_);
  const Grid* grid = Find(surface);
  if (!grid || row < 0 || column < 0 || row >= grid->rows || column >= grid->columns)
    return -1;
  return row * grid->columns + column;
}

bool GridSurfaceMgr::IsGridBoundary(int surface, int row, int column)
{
  std::lock_guard lock(mutex_);
  const Grid* grid = Find(surface);
  return grid && (row == 0 || column == 0 || row == grid->rows - 1 || column == grid->columns - 1);
}

// The edits call this before PointOf and Pull, which use app_ and the database without testing
// them; a false result here must therefore end the edit.
bool GridSurfaceMgr::TargetPosition(const ConstrainedPoint& target, twVec3f& out)
{
  float p[3];
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  if (!database || !database->GetPickPosition(&target, p, 0, true))
    return false;
  out = twVec3f(p[0], p[1], p[2]);
  return true;
}

twVec3f GridSurfaceMgr::PointOf(const Grid& grid, int row, int column)
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = meshes ? meshes->GetMesh(grid.meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  return vertices ? *vertices->GetPoint(row * grid.columns + column) : twVec3f(0.0f, 0.0f, 0.0f);
}

// From 2 towards 6 with a share of 0.25 a coordinate ends at 3. The column is checked as well as
// the row, since column 5 of a 5-column grid would otherwise name the first point of the next row.
bool GridSurfaceMgr::Pull(const Grid& grid, int row, int column, const twVec3f& to, float share)
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = meshes ? meshes->GetMesh(grid.meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices || row < 0 || column < 0 || row >= grid.rows || column >= grid.columns)
    return false;
  const int vertex = row * grid.columns + column;
  const twVec3f from = *vertices->GetPoint(vertex);
  const twVec3f moved = from + (to - from) * share;
  vertices->SetPointV(vertex, &moved);
  return true;
}

bool GridSurfaceMgr::SetGridPoint(int surface, int row, int column, const ConstrainedPoint& target)
{
  std::lock_guard lock(mutex_);
  // Noted before any check, so a call that then fails is in the journal too.
  calls_.push_back({"Set", surface, row, column, target, 1.0f, 0, {}});
  const Grid* grid = Find(surface);
  twVec3f to;
  return grid && TargetPosition(target, to) && Pull(*grid, row, column, to, 1.0f);
}

bool GridSurfaceMgr::MoveGridPoint(int surface, int row, int column, const ConstrainedPoint& target, float weight,
                                   int stepMode)
{
  std::lock_guard lock(mutex_);
  calls_.push_back({"Move", surface, row, column, target, weight, stepMode, {}});
  const Grid* grid = Find(surface);
  twVec3f to;
  // The weight alone sets how far the point goes; stepMode is noted but does not affect the move.
  return grid && TargetPosition(target, to) && Pull(*grid, row, column, to, weight);
}

bool GridSurfaceMgr::MoveBoundaryCurve(int surface, int side, int index, int rings, const float* weights,
                                       const ConstrainedPoint& target)
{
  std::lock_guard lock(mutex_);
  // The caller must supply rings + 1 weights, the picked point's first. They are copied, so the
  // journal does not depend on the caller's array.
  calls_.push_back({"Boundary", surface, side, index, target, 0.0f, 0,
                    std::vector<float>(weights, weights + rings + 1)});
  const Grid* grid = Find(surface);
  twVec3f to;
  if (!grid || !TargetPosition(target, to))
    return false;
  // Sides 3 and 1 run along a row, 0 and 2 along a column.
  const bool alongRow = side == 3 || side == 1;
  // With 4 rows and 5 columns, side 3 is row 0, side 1 row 3, side 0 column 0 and side 2 column 4.
  const int fixed = side == 3 ? 0 : side == 1 ? grid->rows - 1 : side == 0 ? 0 : grid->columns - 1;
  const int length = alongRow ? grid->columns : grid->rows;
  const auto cell = [&](int at) { return alongRow ? std::pair{fixed, at} : std::pair{at, fixed}; };
  const auto [pickedRow, pickedColumn] = cell(index);
  // Taken once before the loop, because the loop moves the picked point itself at k = 0 and a
  // later reading would be shortened.
  const twVec3f way = to - PointOf(*grid, pickedRow, pickedColumn);
  // On a side of 5 points, index 1 with 2 rings tries -1 to 3: -1 is skipped, and points 0 to 3
  // get weights 1, 0, 1 and 2.
  for (int k = -rings; k <= rings; ++k) {
    const int at = index + k;
    if (at < 0 || at >= length)
      continue;
    const auto [row, column] = cell(at);
    const twVec3f from = PointOf(*grid, row, column);
    // Each point aims at its own position plus the common way, so the side shifts in parallel
    // rather than gathering at the target.
    Pull(*grid, row, column, from + way, weights[std::abs(k)]);
  }
  return true;
}

// Only noted, no vertex moves; the index of -1 marks that the call names no point along the side.
void GridSurfaceMgr::UpdateBoundary(int surface, int side)
{
  std::lock_guard lock(mutex_);
  calls_.push_back({"Update", surface, side, -1, {}, 0.0f, 0, {}});
}
