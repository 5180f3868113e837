/*
 * Turns a background scan into a turntable axis stored in two vector flags. A calibrate request
 * starts the scan; its completion records the mesh, places two markers on it and computes the
 * axis, and creating or dragging a marker by hand ends in the same computation. The two marker
 * indices and the mesh index are the shared state, with -1 for a missing object. DeleteCalibration
 * reads these indices without resetting them, so it has to run before they are set to -1.
 */
#include "twToolHalvikTurnTableCalibration.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twHalvikRoutines.h"
#include "twLine3.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twNewTaskRecord.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twShaderDataMarker.h"
#include "twSurfaceMgr.h"
#include "twTaskDataHalvikControl.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <cstdio>

// Named: the sources of the module share unity batches.
namespace turntable_calibration {

constexpr int kFlagMarkersShown = 0x10143;
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagsOffOnEnter[] = {0x10123, 0x1012A, 0x1012B, 0x1010D};
constexpr int kAllLayers = 8;
// The marker manager averages the normal over this many rings.
constexpr int kNormalRings = 10;
// The scan's normals, where the markers are sought, over fewer rings.
constexpr int kScanNormalRings = 3;
// The first marker stands a quarter into the scan's vertices, the second
// at least this many vertices later.
constexpr float kFirstMarkerShare = 0.25f;
constexpr int kSecondMarkerGap = 10;
// Normals that differ by about 30.7 degrees or more.
constexpr float kTurnedNormals = 0.86f;
// Normals this close to parallel span no axis.
constexpr float kParallelNormals = 1e-6f;
// Compared with squared distances. It starts the search for the nearest hit, so the first real hit
// replaces it.
constexpr double kNoDistance = 1e20;
// The run state of a background run that succeeded.
constexpr int kTaskSucceeded = 3;

}  // namespace turntable_calibration

twToolHalvikTurnTableCalibration::twToolHalvikTurnTableCalibration(int objectKind)
    : twToolMeshMarkerEditor(objectKind, 0)
{
}

int twToolHalvikTurnTableCalibration::ButtonDownMiddle(twVec2f) { return 0; }

void twToolHalvikTurnTableCalibration::RedrawActiveView()
{
  // The second list is used for this one redraw of all views; afterwards the display returns to
  // the mode that RedrawMode() gives.
  SetRedrawMode(secondList);
  Redraw(twRedrawView::kAllNow);
  SetRedrawMode(RedrawMode());
}

void twToolHalvikTurnTableCalibration::ForgetDeletedMarkers()
{
  // Without a marker manager both indices become -1, since no marker can stand.
  twMarkerMgr* markers = Markers();
  for (int* marker : {&axisMarker1, &axisMarker2})
    if (*marker != -1 && (!markers || !markers->HasObject(*marker)))
      *marker = -1;
}

// --- Marker operations --------------------------------------------------------------------------

int twToolHalvikTurnTableCalibration::CreateMarkerAt(float x, float y)
{
  // Runs first so that the slot of a marker deleted elsewhere counts as free and can be filled
  // again.
  ForgetDeletedMarkers();
  int made = -1;
  if (axisMarker1 == -1 || axisMarker2 == -1) {
    // The new marker goes into the first free slot. With indices (-1, 7) and a new marker 9 the
    // pair becomes (9, 7) and the axis follows at once; with (-1, -1) it becomes (9, -1) and the
    // method returns before the axis step. When both already stand nothing is made: the axis is
    // computed again and the answer is -1.
    made = twToolMeshMarkerEditor::CreateMarkerAt(x, y);
    if (made < 0)
      return -1;
    (axisMarker1 == -1 ? axisMarker1 : axisMarker2) = made;
    if (axisMarker2 == -1)
      return made;
  }
  ComputeTurnTableAxis();
  RedrawActiveView();
  return made;
}

int twToolHalvikTurnTableCalibration::FindMarkerAt(float x, float y)
{
  return twMarkerSearch::FindNearAmong(app_, {axisMarker1, axisMarker2}, x, y, pickWindow_);
}

void twToolHalvikTurnTableCalibration::MoveMarkerTo(int marker, float x, float y)
{
  ConstrainedPoint point;
  // If no surface lies under the cursor the marker keeps its place, and the axis is still computed
  // from where it stands.
  twMarkerMgr* markers = Markers();
  if (markers && PickSurfacePoint(x, y, &point))
    markers->SetMarkerPoint(marker, point);
  ComputeTurnTableAxis();
}

// --- The axis -----------------------------------------------------------------------------------

bool twToolHalvikTurnTableCalibration::ComputeTurnTableAxis()
{
  ForgetDeletedMarkers();
  twMarkerMgr* markers = Markers();
  float n1[3], p1[3], n2[3], p2[3];
  // The chain stops at the first read that fails, so the arrays may be partly unset; they are used
  // only when read is true.
  const bool read = markers && axisMarker1 != -1 && axisMarker2 != -1 &&
                    markers->GetMarkerNormal(n1, axisMarker1, turntable_calibration::kNormalRings, 0) &&
                    markers->GetMarkerPosition(p1, axisMarker1, 0) &&
                    markers->GetMarkerNormal(n2, axisMarker2, turntable_calibration::kNormalRings, 0) &&
                    markers->GetMarkerPosition(p2, axisMarker2, 0);
  const twVec3f normal1 = read ? twVec3f(n1[0], n1[1], n1[2]) : twVec3f();
  const twVec3f normal2 = read ? twVec3f(n2[0], n2[1], n2[2]) : twVec3f();
  // The axis is the line where the tangent planes at the two markers meet, and that line runs
  // along the cross product of their normals. For unit normals its length is the sine of the angle
  // between them, so it shrinks to zero as they become parallel. The negated comparison below also
  // turns away a NaN length.
  twVec3f d = normal1.Cross(normal2);
  // Parallel normals span no axis: storing the zero vector's stand-in
  // (0, 0, 1) would report an axis that the markers never gave.
  if (!read || !(d.Length() >= turntable_calibration::kParallelNormals)) {
    std::printf("No marker to compute the axis!\n");
    return false;
  }
  d.Normalize();
  const twVec3f point1(p1[0], p1[1], p1[2]);
  const twVec3f point2(p2[0], p2[1], p2[2]);
  const twPlane3f plane1(point1, normal1);
  const twPlane3f plane2(point2, normal2);
  // Two lines in each plane through its marker, along the plane's own axes. Where a line of one
  // plane crosses the other plane, the point lies in both planes and so on the axis.
  const twLine3f line1(point1, point1 + plane1.uAxis);
  const twLine3f line2(point1, point1 + plane1.vAxis);
  const twLine3f line3(point2, point2 + plane2.uAxis);
  const twLine3f line4(point2, point2 + plane2.vAxis);
  struct Candidate {
    const twPlane3f& plane;
    const twLine3f& line;
  };
  // Each plane is paired with the two lines of the other plane. One of those lines may run
  // parallel to the plane and miss it, but when the planes are not parallel both cannot.
  const Candidate candidates[] = {{plane1, line3}, {plane1, line4}, {plane2, line1}, {plane2, line2}};
  twVec3f winner(0.0f, 0.0f, 0.0f);
  double nearest = turntable_calibration::kNoDistance;
  for (const Candidate& c : candidates) {
    double t = 0.0;
    if (!c.plane.IntersectLine(c.line, t))
      continue;
    const twVec3f hit = c.line.origin + c.line.direction * static_cast<float>(t);
    // Of the hits, the one nearest the second marker is kept. A line almost parallel to the plane
    // meets it far away, where rounding in t costs the most accuracy.
    const double distance = (hit - point2).LengthSquared();
    if (distance < nearest) {
      nearest = distance;
      winner = hit;
    }
  }
  // Slides the hit along the axis to the foot of the perpendicular from the second marker. For
  // example, marker 1 at (1, 0, 0) with normal (1, 0, 0) and marker 2 at (0, 5, 1) with normal (0,
  // 0, 1) give d = (0, -1, 0); the planes x = 1 and z = 1 meet in a vertical line, and q is (1, 5,
  // 1).
  const twVec3f q = winner + d * (point2 - winner).Dot(d);
  std::printf("Point %f %f %f\n", q.x, q.y, q.z);
  std::printf("Axis %f %f %f\n", d.x, d.y, d.z);
  app_->SetVec3fFlag(kFlagAxisPoint, q, false);
  // The sign of d depends on which marker is first, so it is turned to point up: (0, -1, 0) is
  // stored as (0, 1, 0). A direction with y exactly 0 is reversed too.
  app_->SetVec3fFlag(kFlagAxisDirection, d.y > 0.0f ? d : d * -1.0f, false);
  return true;
}

// --- Calibration objects ------------------------------------------------------------------------

void twToolHalvikTurnTableCalibration::DeleteCalibration()
{
  // Each marker is looked up before it is deleted, because it may have gone since its index was
  // stored.
  if (twMarkerMgr* markers = Markers())
    for (const int marker : {axisMarker1, axisMarker2})
      if (marker != -1 && markers->HasObject(marker))
        markers->DeleteObject(marker, false);
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (meshes && calibrationMesh != -1 && scanMark_.MeshIndex() == calibrationMesh && scanMark_.KeptMesh(app_))
    meshes->DeleteObject(calibrationMesh, false);
}

void twToolHalvikTurnTableCalibration::PlaceMarkers()
{
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = meshes && calibrationMesh != -1 ? meshes->GetMesh(calibrationMesh) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twMarkerMgr* markers = Markers();
  if (!vertices || !markers)
    return;
  twDataBaseMgr* database = DataBaseMgr();
  const int n = vertices->GetNumElements();
  // A vertex qualifies only if it is in use and its ring is interior to the mesh, which keeps
  // markers off the rim of the scan.
  const auto usable = [&](int v) { return vertices->IsElementUsed(v) && mesh->IsVertexRingInterior(v); };
  const auto vertexPoint = [&](int v) {
    ConstrainedPoint point;
    point.kind = ConstrainedPoint::kVertex;
    point.meshId = calibrationMesh;
    point.element = v;
    return point;
  };
  // With 1000 vertices the search starts at vertex 250. If 250 and 251 are not usable the first
  // marker goes to 252, and the search for the second starts at 262. An empty mesh gives i = 0 = n
  // and returns below.
  int i = static_cast<int>(static_cast<float>(n) * turntable_calibration::kFirstMarkerShare);
  while (i < n && !usable(i))
    ++i;
  if (i >= n)
    return;
  const ConstrainedPoint first = vertexPoint(i);
  axisMarker1 = markers->CreateMarker(first, twTypeCode::kMarkers);
  float m1[3] = {0.0f, 0.0f, 0.0f};
  database->GetSurfacePointAreaNormal(&first, turntable_calibration::kScanNormalRings, m1, true);
  const twVec3f normal1(m1[0], m1[1], m1[2]);
  // Takes the first later vertex whose normal has turned far enough from the first one. If none
  // has, only the first marker stands, no axis is computed, and the operator can add the second by
  // clicking.
  for (int j = i + turntable_calibration::kSecondMarkerGap; j < n; ++j) {
    if (!usable(j))
      continue;
    const ConstrainedPoint second = vertexPoint(j);
    float mj[3] = {0.0f, 0.0f, 0.0f};
    database->GetSurfacePointAreaNormal(&second, turntable_calibration::kScanNormalRings, mj, true);
    if (twVec3f(mj[0], mj[1], mj[2]).Dot(normal1) <= turntable_calibration::kTurnedNormals) {
      axisMarker2 = markers->CreateMarker(second, twTypeCode::kMarkers);
      ComputeTurnTableAxis();
      return;
    }
  }
}

// --- twTool -------------------------------------------------------------------------------------

bool twToolHalvikTurnTableCalibration::Enter(bool sameGroup)
{
  // The base enters first, so the display flags and record settings below are applied on top of
  // what it sets up.
  const bool entered = twToolMeshMarkerEditor::Enter(sameGroup);
  for (twShaderDataMarker* record : {firstMarker, secondMarker})
    if (record)
      record->flagA = true;
  // Exit deletes the calibration objects but leaves their indices, so a new session has to start
  // by dropping them.
  axisMarker1 = axisMarker2 = calibrationMesh = -1;
  twMarkerMgr* markers = Markers();
  if (markers)
    markers->SetMode(1);
  app_->SetBooleanFlag(turntable_calibration::kFlagMarkersShown, true, true);
  app_->SetBooleanFlag(turntable_calibration::kFlagMeshesShown, true, true);
  for (const int flag : turntable_calibration::kFlagsOffOnEnter)
    app_->SetBooleanFlag(flag, false, true);
  for (twShaderDataMarker* record : {firstMarker, secondMarker, passMarker_})
    if (record)
      record->flagB = true;
  if (markers)
    markers->ClearSelection();
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr())
    meshes->ClearSelection();
  return entered;
}

void twToolHalvikTurnTableCalibration::Exit(bool sameGroup)
{
  // Done while the indices still name the objects, before the marker editor's own exit.
  DeleteCalibration();
  InvalidateMeshTextures(turntable_calibration::kAllLayers);
  twToolMeshMarkerEditor::Exit(sameGroup);
}

void twToolHalvikTurnTableCalibration::Resume()
{
  for (twShaderDataMarker* record : {firstMarker, secondMarker})
    if (record)
      record->flagA = true;
  twToolMeshMarkerEditor::Resume();
}

bool twToolHalvikTurnTableCalibration::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (!twHalvikTask::IsDigitizerTask(taskId))
    return twToolMeshMarkerEditor::OnTaskRequest(taskId, data, wait);
  // A digitizer request without data has nothing to run and is answered as done, while data of
  // another type is refused below.
  if (!data)
    return true;
  auto* request = dynamic_cast<twTaskDataHalvikControl*>(data);
  if (!request)
    return false;
  twTaskMgr* tasks = app_->GetTaskMgr();
  switch (request->opCode) {
    case twHalvikOp::kCalibrateTurnTable: {
      // Without a digitizer to scan, the shown meshes and the calibration
      // so far stay as they are.
      auto* scan = twNewTaskRecord<twTaskDataHalvikControl>(tasks, taskId);
      if (!scan)
        return false;
      twHalvikRoutines::HideAllMeshes(app_);
      DeleteCalibration();
      // Only after DeleteCalibration, which needs the old indices to find what it deletes.
      axisMarker1 = axisMarker2 = calibrationMesh = -1;
      // The device type is the only setting taken from the request. The others are fixed here, so
      // scan options in the caller's record do not affect a calibration scan.
      scan->deviceType = request->deviceType;
      scan->opCode = twHalvikOp::kCalibrateTurnTable;
      scan->colorMode = 0;
      scan->scanNew = true;
      scan->dynamicRangeExpansion = false;
      scan->smoothLoop = 3;
      scan->smoothNormalLoop = 0;
      scan->smoothMeshLoop = 3;
      scan->smoothMeshWeight = 1.0f;
      scan->deleteBadFace = false;
      scan->deleteFloater = false;
      scan->turnTableEnabled = false;
      scan->autoDumpTextureMap = false;
      // A refused start never reports back: its reference goes here.
      if (tasks->RunTaskInBackground(tool_id_, taskId, scan) < 0) {
        scan->Release();
        return false;
      }
      return true;
    }
    case twHalvikOp::kSetTurnTableAxis:
      // The axis has to be computed before the next line deletes the markers it is read from.
      ComputeTurnTableAxis();
      DeleteCalibration();
      axisMarker1 = axisMarker2 = calibrationMesh = -1;
      InvalidateMeshTextures(turntable_calibration::kAllLayers);
      Redraw(twRedrawView::kAllQueued);
      return true;
    default: {
      // Other operations run on the caller's own record, and their result is the answer.
      const bool ran = tasks->RunTask(taskId, request);
      Redraw(twRedrawView::kAllQueued);
      return ran;
    }
  }
}

bool twToolHalvikTurnTableCalibration::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (!twHalvikTask::IsDigitizerTask(taskId)) {
    InvalidateMeshTextures(turntable_calibration::kAllLayers);
    Redraw(twRedrawView::kAllQueued);
    // The completion handler gives back the reference to the task data on this path as on the
    // digitizer path below.
    if (data)
      data->Release();
    return true;
  }
  if (!data)
    return true;
  const auto* record = dynamic_cast<twTaskDataHalvikControl*>(data);
  // A failed scan may have left a partial mesh: it is not calibrated on.
  if (record && record->opCode == twHalvikOp::kCalibrateTurnTable && state == turntable_calibration::kTaskSucceeded) {
    // The mesh index is copied out of the record before the Release below, after which the record
    // may be gone.
    calibrationMesh = record->scanMesh;
    // The mark has to be set for DeleteCalibration to accept the mesh as its own; without it the
    // scan would stay behind.
    scanMark_.Adopt(app_, calibrationMesh);
    PlaceMarkers();
  }
  data->Release();
  // Tests the markers rather than the task, so the completion of another digitizer operation also
  // redraws while both stand.
  if (axisMarker1 != -1 && axisMarker2 != -1) {
    InvalidateMeshTextures(turntable_calibration::kAllLayers);
    RedrawActiveView();
  }
  return true;
}
