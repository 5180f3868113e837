/*
 * Keeps the surfaces in a map ordered by index and the selection as a separate list of indices
 * whose last entry is the active object. Queries and selection changes lock one recursive mutex,
 * so the worker and the test can both call in. Bulk selection, visibility changes, appearance
 * updates and walks also write a journal line, while single selections and plain queries leave
 * none.
 */
#include "PatchSurfaceMgr.h"

#include "twCompSurfaceFunc.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace patch_surface_mgr {

// The unsigned cast matches %x, so a code with its top bit set prints as plain hex: the filter for
// all kinds gives "0xff000000".
std::string Hex(int value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

}  // namespace patch_surface_mgr

bool PatchSurfaceMgr::HasObject(int index)
{
  std::lock_guard lock(mutex_);
  return surfaces_.count(index) != 0;
}

int PatchSurfaceMgr::GetNumObjects()
{
  std::lock_guard lock(mutex_);
  return static_cast<int>(surfaces_.size());
}

bool PatchSurfaceMgr::GetFirstObjectIndex(int* index)
{
  std::lock_guard lock(mutex_);
  if (!index || surfaces_.empty())
    return false;
  *index = surfaces_.begin()->first;
  return true;
}

bool PatchSurfaceMgr::GetNextObjectIndex(int* index)
{
  std::lock_guard lock(mutex_);
  if (!index)
    return false;
  // The search is for the next greater key, so the index passed in need not exist: with surfaces
  // 2, 5 and 9, both 2 and 3 lead to 5.
  const auto next = surfaces_.upper_bound(*index);
  if (next == surfaces_.end())
    return false;
  *index = next->first;
  return true;
}

int PatchSurfaceMgr::GetObjectKind(int index)
{
  std::lock_guard lock(mutex_);
  const auto it = surfaces_.find(index);
  return it == surfaces_.end() ? 0 : it->second.kind;
}

void PatchSurfaceMgr::SelectObject(int index, bool)
{
  std::lock_guard lock(mutex_);
  // Unknown indices are ignored, and selecting a surface again leaves its place in the list, so it
  // does not become the active one.
  if (surfaces_.count(index) && std::find(selection_.begin(), selection_.end(), index) == selection_.end())
    selection_.push_back(index);
}

void PatchSurfaceMgr::UnselectObject(int index, bool)
{
  std::lock_guard lock(mutex_);
  selection_.remove(index);
}

bool PatchSurfaceMgr::IsObjectSelected(int index)
{
  std::lock_guard lock(mutex_);
  return std::find(selection_.begin(), selection_.end(), index) != selection_.end();
}

bool PatchSurfaceMgr::Matches(int kind, int typeFilter) const
{
  // 0xFF000000 accepts every kind; any other filter must equal the kind exactly, with no masking.
  return typeFilter == static_cast<int>(0xFF000000u) || kind == typeFilter;
}

void PatchSurfaceMgr::SelectAllObjects(int typeFilter, bool visibleOnly)
{
  std::lock_guard lock(mutex_);
  journal_->Note("SelectAll " + patch_surface_mgr::Hex(typeFilter));
  // New entries are appended in ascending index order after those already selected, so the highest
  // index added becomes active.
  for (const auto& [index, surface] : surfaces_)
    if (Matches(surface.kind, typeFilter) && (!visibleOnly || surface.visible) &&
        std::find(selection_.begin(), selection_.end(), index) == selection_.end())
      selection_.push_back(index);
}

void PatchSurfaceMgr::InvertSelection(int typeFilter, bool visibleOnly)
{
  std::lock_guard lock(mutex_);
  journal_->Note("Invert " + patch_surface_mgr::Hex(typeFilter));
  // The loop walks the map, so erasing from the list is harmless. With surfaces 2, 5 and 9 and 5
  // selected, the result is 2, 9.
  for (const auto& [index, surface] : surfaces_) {
    if (!Matches(surface.kind, typeFilter) || (visibleOnly && !surface.visible))
      continue;
    const auto at = std::find(selection_.begin(), selection_.end(), index);
    if (at == selection_.end())
      selection_.push_back(index);
    else
      selection_.erase(at);
  }
}

void PatchSurfaceMgr::ClearSelection()
{
  std::lock_guard lock(mutex_);
  selection_.clear();
}

bool PatchSurfaceMgr::IsSurfaceMember(int surface, int meshIndex)
{
  std::lock_guard lock(mutex_);
  const auto it = surfaces_.find(surface);
  return it != surfaces_.end() && it->second.meshIndex == meshIndex;
}

void PatchSurfaceMgr::UpdateAppearance(int surface) { journal_->Note("Appearance " + std::to_string(surface)); }

void PatchSurfaceMgr::SetSurfaceVisible(int surface, bool visible, bool notify)
{
  std::lock_guard lock(mutex_);
  // The request is noted before the lookup, so one for an unknown surface still shows in the
  // journal.
  journal_->Note(std::string(visible ? "Show " : "Hide ") + std::to_string(surface) + (notify ? " notify" : ""));
  const auto it = surfaces_.find(surface);
  if (it != surfaces_.end())
    it->second.visible = visible;
}

void PatchSurfaceMgr::ApplyCompSurfaceFunc(twCompSurfaceFunc* func, int walkMode, int kind, bool)
{
  // Indices are gathered first and the lock is released before the callbacks, which may then
  // change surfaces or selection without disturbing this loop. Mode 1 takes the selected surfaces,
  // mode 2 the unselected, any other value all; the kind is only noted and filters nothing.
  std::vector<int> visit;
  {
    std::lock_guard lock(mutex_);
    journal_->Note("Walk " + std::to_string(walkMode) + " " + patch_surface_mgr::Hex(kind));
    for (const auto& [index, surface] : surfaces_) {
      const bool selected = std::find(selection_.begin(), selection_.end(), index) != selection_.end();
      if ((walkMode == 1 && !selected) || (walkMode == 2 && selected))
        continue;
      visit.push_back(index);
    }
  }
  // The first Apply that answers false ends the walk; a null func leaves just the journal line.
  for (const int index : visit)
    if (func && !func->Apply(*this, index))
      return;
}

bool PatchSurfaceMgr::GetPatchGridStatistics(int surface, int counts[6])
{
  std::lock_guard lock(mutex_);
  const auto it = surfaces_.find(surface);
  // Without a grid the caller's array stays untouched; otherwise all six entries are written.
  if (it == surfaces_.end() || !it->second.hasGrid)
    return false;
  std::copy(it->second.statistics.begin(), it->second.statistics.end(), counts);
  return true;
}

bool PatchSurfaceMgr::GetPatchGridCounts(int surface, int* countU, int* countV)
{
  std::lock_guard lock(mutex_);
  const auto it = surfaces_.find(surface);
  if (it == surfaces_.end() || !it->second.hasGrid)
    return false;
  *countU = it->second.countU;
  *countV = it->second.countV;
  return true;
}
