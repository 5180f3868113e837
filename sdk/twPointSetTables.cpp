// Side tables of a point set: the per-point integer lists (attribute 72, a
// twListStore), point groups, slices, the tables kept per UV layer and the
// clip planes.

#include "twPointSetImpl.h"


// --- Per-point lists ------------------------------------------------------------------

void twPointSetImpl::BuildListStore() { lists_.Build(static_cast<int>(Capacity())); }

void twPointSetImpl::ReleaseListStore() { lists_.Release(); }

// The capacity is read afresh on each call, the same measure BuildListStore sizes the store by.
twPointListRecord* twPointSetImpl::GetListRecord(int i) { return lists_.Record(i, static_cast<int>(Capacity())); }

// --- Point groups -------------------------------------------------------------------------

std::vector<int> twPointSetImpl::GetGroupKeys()
{
  std::vector<int> keys;
  keys.reserve(groups_.size());
  for (const auto& [key, points] : groups_)
    keys.push_back(key);
  return keys;
}

// Returns a copy, so changing the result leaves the group as it is. An unknown key gives an empty
// list, which looks the same as a group without points. Here -1 is an ordinary key, unlike in
// GetGroupPoints.
std::vector<int> twPointSetImpl::GetGroup(int key)
{
  const auto it = groups_.find(key);
  return it == groups_.end() ? std::vector<int>() : it->second;
}

// Collects positions group by group; key -1 takes every group. A point that belongs to several
// groups is repeated: with groups 3 = {0, 1} and 5 = {1}, key -1 gives three positions, point 1
// twice. An unknown key gives an empty list.
std::vector<twVec3f> twPointSetImpl::GetGroupPoints(int key)
{
  std::vector<twVec3f> out;
  for (const auto& [k, points] : groups_)
    if (key == -1 || k == key)
      for (int i : points)
        out.push_back(*GetPoint(i));
  return out;
}

// Walks the groups exactly as GetGroupPoints does, so with the same key and unchanged groups,
// entry n of both results belongs to the same point.
std::vector<twVec3f> twPointSetImpl::GetGroupNormals(int key)
{
  std::vector<twVec3f> out;
  for (const auto& [k, points] : groups_)
    if (key == -1 || k == key)
      for (int i : points)
        out.push_back(GetNormal(i, 0));
  return out;
}

// --- Slices -----------------------------------------------------------------------------------

void twPointSetImpl::ClearSlices()
{
  sliceLevels_.clear();
  slicePoints_.clear();
}

void twPointSetImpl::SetNumSlices(int n)
{
  if (n == GetNumSlices())
    return;
  // Both tables are resized together, so one slice index serves both. Growing from 2 to 4 keeps
  // slices 0 and 1 and adds two at level 0 without points; shrinking drops slices from the end.
  sliceLevels_.resize(static_cast<size_t>(n), 0.0f);
  slicePoints_.resize(static_cast<size_t>(n));
}

// --- UV-layer tables ------------------------------------------------------------------------------

int twPointSetImpl::GetLayerValue(int layer)
{
  // Looked up with find, so asking adds no entry. A stored 0 and a missing layer read the same.
  const auto it = layerValues_.find(layer);
  return it == layerValues_.end() ? 0 : it->second;
}

void twPointSetImpl::SetLayerRange(int layer, const float range[4])
{
  NoteChange();
  layerRanges_[layer] = {range[0], range[1], range[2], range[3]};
}

std::array<float, 4> twPointSetImpl::GetLayerRange(int layer)
{
  // The unit square is stored, so the layer reports one range from now on.
  return layerRanges_.try_emplace(layer, std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}).first->second;
}

// Here -1 stands for no entry, so a stored id of 0 can still be told from none.
int twPointSetImpl::GetLayerAuxId(int layer)
{
  const auto it = layerAuxIds_.find(layer);
  return it == layerAuxIds_.end() ? -1 : it->second;
}

int twPointSetImpl::GetLayerTextureId(int layer)
{
  const auto it = layerTextureIds_.find(layer);
  return it == layerTextureIds_.end() ? -1 : it->second;
}

void twPointSetImpl::SetLayerScale(int layer, const float scale[2])
{
  NoteChange();
  layerScales_[layer] = {scale[0], scale[1]};
}

// Hands out the stored pair itself, so a write through the pointer reaches GetScaledUV without
// passing through SetLayerScale. A layer without a scale first gets 1, 1, which leaves its UVs as
// they were.
float* twPointSetImpl::GetLayerScale(int layer)
{
  return layerScales_.try_emplace(layer, std::array<float, 2>{1.0f, 1.0f}).first->second.data();
}

void twPointSetImpl::SetLayerOffset(int layer, const float offset[2])
{
  NoteChange();
  layerOffsets_[layer] = {offset[0], offset[1]};
}

float* twPointSetImpl::GetLayerOffset(int layer)
{
  return layerOffsets_.try_emplace(layer, std::array<float, 2>{0.0f, 0.0f}).first->second.data();
}

twVec2f twPointSetImpl::GetScaledUV(int layer, int i)
{
  twVec2f uv = *GetValueVec2f(layer, i);
  // Plain lookups: reading a layer must not give it a scale or an offset.
  if (const auto s = layerScales_.find(layer); s != layerScales_.end()) {
    uv.x *= s->second[0];
    uv.y *= s->second[1];
  }
  if (const auto o = layerOffsets_.find(layer); o != layerOffsets_.end()) {
    uv.x += o->second[0];
    uv.y += o->second[1];
  }
  return uv;
}

// --- Clip planes ----------------------------------------------------------------------------------

int twPointSetImpl::AddClipPlane(int id, const twPlane3d* plane)
{
  // Ids and planes are parallel arrays: each step that changes one must change the other, or an id
  // would name the wrong plane.
  NoteChange();
  clipPlaneIds_.push_back(id);
  clipPlanes_.push_back(*plane);
  return static_cast<int>(clipPlaneIds_.size()) - 1;
}

// Overwrites in place, so the other planes keep their positions. k must be the position of an
// existing plane, such as one AddClipPlane returned; it is not checked here.
int twPointSetImpl::SetClipPlane(int k, int id, const twPlane3d* plane)
{
  NoteChange();
  clipPlaneIds_[k] = id;
  clipPlanes_[k] = *plane;
  return k;
}

void twPointSetImpl::RemoveAllClipPlanes()
{
  // With nothing to remove, no change is noted.
  if (clipPlaneIds_.empty())
    return;
  NoteChange();
  clipPlaneIds_.clear();
  clipPlanes_.clear();
}
