/*
 * Keeps markers in memory and writes chosen calls to a journal string that a test can compare. One
 * index ties an entry in objects_ to its record in markers_ and to its places in probes_; Add
 * creates the first two, and DeleteObject and Reset clear them together. Positions and normals of
 * surface points come from the application's database, so creating a marker from a point needs
 * app_ set first. Edits of an unknown marker are dropped without a journal entry.
 */
#include "twRecordingMarkerMgr.h"

#include "twApp.h"
#include "twBasicObjectAdaptor.h"
#include "twDataBaseMgr.h"

#include <algorithm>
#include <cstdio>

// Named: a test module may compile it in one batch with its own sources.
namespace recording_marker_mgr {

std::string Number(float v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The kinds whose position is looked up on a surface; an explicit point carries its own.
bool IsSurfacePoint(const ConstrainedPoint& p)
{
  return p.kind == ConstrainedPoint::kVertex || p.kind == ConstrainedPoint::kEdge ||
         p.kind == ConstrainedPoint::kFace;
}

}  // namespace recording_marker_mgr

// The journal is borrowed and may be null; it must outlive the calls that write to it.
twRecordingMarkerMgr::twRecordingMarkerMgr(std::string* journal) : journal_(journal) {}

twRecordingMarkerMgr::~twRecordingMarkerMgr() { Reset(); }

void twRecordingMarkerMgr::Note(const std::string& entry)
{
  // Every entry ends in a space, the last one too: MarkerAction(3) and then Command(7) append
  // "action:3 command:7 ".
  if (journal_)
    *journal_ += entry + " ";
}

// Looks up without inserting, so asking for an unknown index creates no marker. The pointer refers
// into markers_ and must not be kept past DeleteObject or Reset.
twRecordingMarkerMgr::Marker* twRecordingMarkerMgr::FindMarker(int marker)
{
  const auto found = markers_.find(marker);
  return found == markers_.end() ? nullptr : &found->second;
}

bool twRecordingMarkerMgr::Evaluate(const ConstrainedPoint& point, Marker& marker)
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  if (!database || !database->GetPickPosition(&point, marker.position, 0, true))
    return false;
  // The result is not checked: a point with a position but no normal still counts as evaluated.
  database->GetSurfacePointNormal(&point, marker.normal, true);
  return true;
}

// --- Test side ----------------------------------------------------------------------------------

int twRecordingMarkerMgr::Add(const ConstrainedPoint& point, const float position[3], const float normal[3],
                              bool locked, int kind)
{
  const int index = GetNewObjectIndex();
  auto* object = new twBasicObjectAdaptor(app_, kTypeCode, kTypeCode);
  object->SetIndex(index);
  object->SetLocked(locked, false);
  // objects_ holds the raw pointer and with it the ownership; DeleteObject and Reset free it.
  objects_[index] = object;
  Marker& marker = markers_[index];
  marker.point = point;
  marker.kind = kind;
  std::copy(position, position + 3, marker.position);
  std::copy(normal, normal + 3, marker.normal);
  return index;
}

bool twRecordingMarkerMgr::Record(int index, ConstrainedPoint* point, float position[3])
{
  const Marker* marker = FindMarker(index);
  if (!marker)
    return false;
  *point = marker->point;
  std::copy(marker->position, marker->position + 3, position);
  return true;
}

void twRecordingMarkerMgr::Reset()
{
  // The map's values are plain pointers, so clearing it would not free the objects; they are
  // deleted while it still lists them.
  for (auto& [index, object] : objects_)
    delete object;
  ResetContainers();
  markers_.clear();
  probes_.clear();
  size_ = 1.0f;
  mode_ = 0;
}

void twRecordingMarkerMgr::SetSize(float size) { size_ = size; }

int twRecordingMarkerMgr::GetMode() { return mode_; }

int twRecordingMarkerMgr::GetNumMarkers() { return static_cast<int>(markers_.size()); }

// --- Objects ------------------------------------------------------------------------------------

bool twRecordingMarkerMgr::DeleteObject(int index, bool)
{
  const auto object = objects_.find(index);
  if (object == objects_.end())
    return false;
  RemoveFromSelectionLists(index);
  delete object->second;
  objects_.erase(object);
  markers_.erase(index);
  // Removes each occurrence, since AppendProbe accepts repeats: deleting 4 from 4, 7, 4 leaves 7.
  probes_.erase(std::remove(probes_.begin(), probes_.end(), index), probes_.end());
  return true;
}

// --- Markers ------------------------------------------------------------------------------------

int twRecordingMarkerMgr::CreateMarker(const ConstrainedPoint& point, int kind)
{
  // Evaluated into a temporary first, so a point that cannot be placed returns -1 and leaves no
  // object or index behind.
  Marker evaluated;
  if (!Evaluate(point, evaluated))
    return -1;
  return Add(point, evaluated.position, evaluated.normal, false, kind);
}

ConstrainedPoint twRecordingMarkerMgr::GetMarkerPoint(int index)
{
  const Marker* marker = FindMarker(index);
  return marker ? marker->point : twNeutralMarkerMgr::GetMarkerPoint(index);
}

void twRecordingMarkerMgr::SetMarkerPoint(int index, const ConstrainedPoint& point)
{
  Marker* marker = FindMarker(index);
  if (!marker)
    return;
  // Stored before evaluation, and the entry is noted even when Evaluate fails. An explicit point
  // moves the position but keeps the old normal; a point that is neither explicit nor on a surface
  // changes neither.
  marker->point = point;
  std::string entry = "point:" + std::to_string(index) + ":" + std::to_string(point.kind);
  if (point.kind == ConstrainedPoint::kExplicit) {
    const twVec3f at = point.ExplicitPosition();
    marker->position[0] = at.x;
    marker->position[1] = at.y;
    marker->position[2] = at.z;
    entry += ":" + recording_marker_mgr::Number(at.x) + "," + recording_marker_mgr::Number(at.y) + "," + recording_marker_mgr::Number(at.z);
  } else if (recording_marker_mgr::IsSurfacePoint(point)) {
    Evaluate(point, *marker);
  }
  Note(entry);
}

void twRecordingMarkerMgr::SetMarkerPointEx(int index, const ConstrainedPointEx& point)
{
  Marker* marker = FindMarker(index);
  if (!marker)
    return;
  marker->point = point.point;
  // The caller's position is taken as given, not looked up, and the journal entry carries no
  // coordinates, even for an explicit point.
  std::copy(point.position, point.position + 3, marker->position);
  // The normal follows the surface point where the surface can give it.
  if (recording_marker_mgr::IsSurfacePoint(point.point))
    if (twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr)
      database->GetSurfacePointNormal(&point.point, marker->normal, true);
  Note("point:" + std::to_string(index) + ":" + std::to_string(point.point.kind));
}

// Moves only the cached position: the stored point stays as it was and nothing is journalled, so
// GetMarkerPoint and GetMarkerPosition may then disagree.
void twRecordingMarkerMgr::SetMarkerPosition(int index, const twVec3f& position)
{
  if (Marker* marker = FindMarker(index)) {
    marker->position[0] = position.x;
    marker->position[1] = position.y;
    marker->position[2] = position.z;
  }
}

bool twRecordingMarkerMgr::GetMarkerPosition(float out[3], int index, int)
{
  const Marker* marker = FindMarker(index);
  if (!marker)
    return false;
  std::copy(marker->position, marker->position + 3, out);
  return true;
}

bool twRecordingMarkerMgr::GetMarkerNormal(float out[3], int index, int, int)
{
  const Marker* marker = FindMarker(index);
  if (!marker)
    return false;
  std::copy(marker->normal, marker->normal + 3, out);
  return true;
}

int twRecordingMarkerMgr::GetMarkerKind(int index)
{
  const Marker* marker = FindMarker(index);
  // 0 also answers for an unknown index, so it does not prove that the marker exists.
  return marker ? marker->kind : 0;
}

// Noted without a lookup, so the entry appears even for an index that has no marker.
void twRecordingMarkerMgr::MarkerAction(int index) { Note("action:" + std::to_string(index)); }

void twRecordingMarkerMgr::Command(int value) { Note("command:" + std::to_string(value)); }

void twRecordingMarkerMgr::AppendProbe(int marker)
{
  if (markers_.count(marker))
    probes_.push_back(marker);
}

void twRecordingMarkerMgr::RemoveLastProbe()
{
  if (!probes_.empty())
    probes_.pop_back();
}

// Only journals the call; probes_ keeps its contents.
void twRecordingMarkerMgr::EndProbing() { Note("endprobing"); }
