/*
 * Follows a running scan from the periodic update and carries out the requests that start and stop
 * it. OnTaskRequest notes which of the two scan tasks was asked for last, and Exit uses that note
 * to choose its stop requests. Each OnUpdate draws new scan lines, then post-processes at most one
 * finished mesh, and turns to the scanner's flags only when no mesh was queued. drawnPoints_ tells
 * the drawing where to continue in each view. The default record of the scanner task is shared by
 * requests, post-processing and flag handling, so a change to its fields reaches all of them.
 */
#include "twToolOstrelScannerControl.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twFaceSelectionsAside.h"
#include "twFrontBuffer.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twShader.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataOstrelVrdControl.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kTaskTriangulate = twTaskDataPointCloudTriangulate::kTaskId;
constexpr int kTaskCopyMesh = 0x2014;
constexpr int kTaskScanFile = twTaskDataOstrelVrdControl::kTaskId;
constexpr int kTaskScanner = 0x8036;
constexpr int kTaskFaceFeature = twTaskDataMeshFaceFeatureSelect::kTaskId;

// Vertex attribute of scan meshes: (line << 16) | column.
constexpr int kGridPlace = 39;

// Scan-grid types of a scan mesh's vertex set.
constexpr int kOpenGrid = 0;
constexpr int kWrappedGrid = 2;
// Grid kinds 3 to 5 arrive as bare points; PostProcess picks the plane for their triangulation
// from the kind.
constexpr int kUntriangulatedXY = 3;
constexpr int kUntriangulatedYZ = 4;
constexpr int kUntriangulatedXZ = 5;

// Scanner operations and scan mode.
constexpr int kScanStart = 0;
constexpr int kScanStop = 1;
constexpr int kScanStopFrame = 2;
constexpr int kPlanarScan = 1;
// Scan-file operations sent when the tool is left.
constexpr int kScanFileFirst = 5;
constexpr int kScanFileSecond = 2;

// Flags set by the scanner plug-in on the driver's thread.
constexpr int kFlagScanAutoStop = 0x1A005;
constexpr int kFlagScanFrameStop = 0x1A006;
constexpr int kFlagScanNextFrame = 0x1A007;
// Scan-area picking.
constexpr int kFlagPickScanArea = 0x1A004;
constexpr int kFlagScanAreaPicking = 0x10170;
constexpr int kFlagScanAreaPicked = 0x10190;
// These two flags hold the full 3D corner points, while the messages for the area carry only x and
// y.
constexpr int kFlagScanAreaMin = 0x65002;
constexpr int kFlagScanAreaMax = 0x65003;
constexpr int kFlagRightButtonCamera = 0x10003;

constexpr uint16_t kMsgScanFinished = 0xA005;
constexpr uint16_t kMsgAreaMinX = 138;
constexpr uint16_t kMsgAreaMinY = 139;
constexpr uint16_t kMsgAreaMaxX = 140;
constexpr uint16_t kMsgAreaMaxY = 141;

constexpr int kViewFront = 4;
constexpr int kViewBack = 5;

constexpr int kRedrawAll = -2;
constexpr int kRedrawAfterScan = -5;

// The desktop program inside a CAD host draws its status texts with shader 3.
constexpr int kCadHostApp = 100;
constexpr int kScreenMessageShader = 3;

// Floaters: small islands of one mesh, then the selected faces deleted.
constexpr int kFeatureOneMesh = 2;
constexpr int kFeatureSmallIslands = 46;
using twMeshToolCode::kDeleteSelectedFaces;

constexpr int kTriangulateOneObject = 4;

constexpr auto kFramePause = std::chrono::milliseconds(1000);

}  // namespace

bool twToolOstrelScannerControl::updating_ = false;

twToolOstrelScannerControl::twToolOstrelScannerControl(int objectKind) : twToolMeshSelection(objectKind) {}

// Sets the counts to zero but keeps the map entries, so a reference into the map, such as the one
// DrawNewLines holds, stays valid. The next update then draws again from the first vertex.
void twToolOstrelScannerControl::ResetCounters()
{
  for (auto& [view, count] : drawnPoints_)
    count = 0;
}

bool twToolOstrelScannerControl::Enter(bool sameGroup)
{
  ResetCounters();
  InvalidateMeshTextures(kAllTextureLayers);
  return twToolMeshSelection::Enter(sameGroup);
}

void twToolOstrelScannerControl::Exit(bool sameGroup)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  // With -1, when no scan task was requested, neither branch runs and nothing is sent.
  if (lastScannerRequest_ == 0) {
    if (twTaskData* file = tasks->GetDefaultTaskData(kTaskScanFile)) {
      file->opCode = kScanFileFirst;
      tasks->RunTask(kTaskScanFile, file);
      // Both operations go through the same default record, so the code has to be rewritten
      // between the two runs.
      file->opCode = kScanFileSecond;
      tasks->RunTask(kTaskScanFile, file);
    }
  } else if (lastScannerRequest_ == 1) {
    if (twTaskDataOstrelZnvControl* scanner = ScannerRecord()) {
      scanner->opCode = kScanStop;
      tasks->RunTask(kTaskScanner, scanner);
    }
  }
  // The flag and its start time are dropped together. A start time left behind would make the
  // pause look already over when the flag is next seen.
  app_->SetBooleanFlag(kFlagScanNextFrame, false, true);
  nextFrameSeen_.reset();
  app_->SetBooleanFlag(kFlagRightButtonCamera, false, true);
  InvalidateMeshTextures(kAllTextureLayers);
  twToolMeshSelection::Exit(sameGroup);
}

void twToolOstrelScannerControl::Resume()
{
  ResetCounters();
  twToolMeshSelection::Resume();
}

void twToolOstrelScannerControl::Activate(int)
{
  overlayShape.Forget();
  Redraw(kRedrawAll);
}

void twToolOstrelScannerControl::OnViewChanged()
{
  ResetCounters();
  twToolMeshSelection::OnViewChanged();
}

twTaskDataOstrelZnvControl* twToolOstrelScannerControl::ScannerRecord()
{
  // Null when the task has no default record and also when that record is of another type; callers
  // test for both at once.
  return dynamic_cast<twTaskDataOstrelZnvControl*>(app_->GetTaskMgr()->GetDefaultTaskData(kTaskScanner));
}

// --- Requests ------------------------------------------------------------------------------------

bool twToolOstrelScannerControl::RunAndRefresh(int taskId, twTaskData* data, bool wait)
{
  const bool ran = app_->GetTaskMgr()->RunTask(taskId, data);
  // `wait` does not reach RunTask; it only decides whether the textures are dropped and the views
  // redrawn here. For the scan-file and scanner tasks OnTaskDone asks for a redraw of its own.
  if (wait) {
    InvalidateMeshTextures(kAllTextureLayers);
    Redraw(kRedrawAll);
  }
  // The requester learns whether its run did anything: a scan that the
  // scanner refused must not look started.
  return ran;
}

// Handles four tasks itself and passes the others to the base class. For those four a null record
// is answered with true and nothing runs.
bool twToolOstrelScannerControl::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Done for each request, including those passed on, so the scan lines are drawn again from the
  // first vertex afterwards.
  ResetCounters();
  switch (taskId) {
    case kTaskTriangulate:
    case kTaskCopyMesh:
      if (!data)
        return true;
      app_->SetBooleanFlag(kFlagScanAreaPicking, false, true);
      return RunAndRefresh(taskId, data, wait);
    case kTaskScanFile:
      if (!data)
        return true;
      // Noted before the run, so Exit sends the scan-file operations whatever the run answers.
      lastScannerRequest_ = 0;
      if (!dynamic_cast<twTaskDataOstrelVrdControl*>(data))
        return false;
      return RunAndRefresh(taskId, data, wait);
    case kTaskScanner: {
      if (!data)
        return true;
      lastScannerRequest_ = 1;
      // The scanner works on its settings, the default record, whatever
      // record came with the request.
      twTaskDataOstrelZnvControl* scanner = ScannerRecord();
      if (!scanner)
        return false;
      return RunAndRefresh(taskId, scanner, wait);
    }
    default: return twToolMeshSelection::OnTaskRequest(taskId, data, wait);
  }
}

bool twToolOstrelScannerControl::OnTaskDone(int taskId, twTaskData* data, int state)
{
  // Tasks other than the two scan tasks are left to the base class, including what happens to
  // their records.
  if (taskId != kTaskScanFile && taskId != kTaskScanner)
    return twToolMeshSelection::OnTaskDone(taskId, data, state);
  if (!data)
    return false;
  Redraw(kRedrawAll);
  // Gives up the record's reference, so data must not be used after this line.
  data->Release();
  return true;
}

// --- Periodic update -----------------------------------------------------------------------------

void twToolOstrelScannerControl::OnUpdate()
{
  if (updating_)
    return;
  updating_ = true;
  // The destructor clears the mark on each way out, the early return after PostProcess included.
  // It is created only after the test above, so a nested call that returns there does not clear
  // the mark of the outer update.
  struct Clear {
    ~Clear() { updating_ = false; }
  } clear;

  DrawNewLines();
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (twTriMesh* finished = meshes ? meshes->PopMeshQueue() : nullptr) {
    // One finished mesh per update; the flags wait for an empty queue.
    PostProcess(finished);
    return;
  }
  HandleFlags();
}

void twToolOstrelScannerControl::DrawNewLines()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (!display || !meshes)
    return;
  // A view seen for the first time gets an entry with count 0 from operator[], so its drawing
  // starts at the first vertex.
  int& counter = drawnPoints_[display->GetActiveView()];
  int index = 0;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || mesh->GetFlag0())
      continue;
    // False means that the mesh had nothing new, so the status texts need no repainting for it.
    if (!DrawNextLine(mesh, counter))
      continue;
    if (app_->GetAppType() == kCadHostApp && display->HasShader(kScreenMessageShader))
      if (twShader* texts = display->GetShader(kScreenMessageShader))
        texts->Draw(nullptr, 0);
  }
}

bool twToolOstrelScannerControl::DrawNextLine(twTriMesh* mesh, int& counter)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices || !vertices->HasAttribute(kGridPlace))
    return false;
  // This counts element slots, used or not, and the counter is an index into the same slots, so
  // the two can be compared directly.
  const int count = vertices->GetNumElements();
  if (count <= 0 || count <= counter)
    return false;

  std::vector<twVec3f> points;
  int line = -1;
  int index = std::max(counter, 0);
  for (; index < count; ++index) {
    if (!vertices->IsElementUsed(index))
      continue;
    const auto* place = static_cast<const uint32_t*>(vertices->GetAttributeElement(kGridPlace, index));
    const int here = place ? int(*place >> 16) : -1;
    if (line < 0)
      line = here;
    else if (here != line)
      break;
    if (const twVec3f* p = vertices->GetPoint(index))
      points.push_back(*p);
  }
  // Past the line, unused vertices included: they would otherwise be
  // walked again by every update.
  counter = index;
  // Only unused vertices were passed. The answer is still true because the counter has moved.
  if (points.empty())
    return true;

  twDisplayMgr* display = app_->GetDisplayMgr();
  int drawBuffer = GL_BACK;
  // Begin fills in drawBuffer and End gets it back. If Begin fails the line is not tried again,
  // since the counter has already moved past it.
  if (!twFrontBuffer::Begin(display, &drawBuffer))
    return true;
  // The state is read before the first change, so that the code after glEnd can put back exactly
  // what it found.
  const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
  // The newest line lies on the surface being scanned, where the earlier
  // frames' meshes can be: it goes over them.
  const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // With lighting on, the plain yellow set below would not be what appears on the screen.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(1.0f, 1.0f, 0.0f);
  // A wrapped grid closes on itself, so the last point of its line is joined to the first.
  glBegin(vertices->GetGridKind() == kWrappedGrid ? GL_LINE_LOOP : GL_LINE_STRIP);
  for (const twVec3f& p : points)
    glVertex3f(p.x, p.y, p.z);
  glEnd();
  // Restored while colour material is still enabled, so the material follows back to the old
  // colour. After a disable it would keep the yellow.
  glColor4fv(colour);
  if (!colorMaterial)
    glDisable(GL_COLOR_MATERIAL);
  if (depthTest)
    glEnable(GL_DEPTH_TEST);
  if (lighting)
    glEnable(GL_LIGHTING);
  twFrontBuffer::End(display, static_cast<unsigned>(drawBuffer));
  return true;
}

// --- Post-processing -----------------------------------------------------------------------------

void twToolOstrelScannerControl::PostProcess(twTriMesh* mesh)
{
  // Kept as an index because the tasks run below may change the set of meshes; the triangulation
  // branch looks the mesh up again through it.
  const int meshIndex = mesh->GetIndex();
  twTaskDataOstrelZnvControl* scanner = ScannerRecord();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // A mesh without a vertex set gets -1 and falls to the default branch: nothing is processed, but
  // the views are still redrawn.
  const int grid = vertices ? vertices->GetGridKind() : -1;
  switch (grid) {
    case kOpenGrid:
      // Smoothing comes before the floaters are removed, while the grid still has all its points.
      // The third weight is passed as an integer, so its fraction is dropped: 2.9 becomes 2.
      if (scanner && scanner->gridNormals)
        vertices->SmoothScanGrid(scanner->gridNormalPasses, scanner->gridNormalWeights[0],
                                 scanner->gridNormalWeights[1], int(scanner->gridNormalWeights[2]));
      if (scanner && scanner->deleteFloater)
        RemoveFloaters(meshIndex);
      break;
    // Wrapped grids skip the normal smoothing and only have their floaters removed.
    case kWrappedGrid:
      if (scanner && scanner->deleteFloater)
        RemoveFloaters(meshIndex);
      break;
    case kUntriangulatedXY:
    case kUntriangulatedYZ:
    case kUntriangulatedXZ: {
      twTaskDataPointCloudTriangulate triangulate;
      triangulate.source = kTriangulateOneObject;
      // The plane follows the grid kind: 3 gives XY, 4 gives YZ and 5 gives XZ.
      triangulate.option = grid == kUntriangulatedXY   ? twTaskDataPointCloudTriangulate::kXYPlaneDelaunay
                           : grid == kUntriangulatedYZ ? twTaskDataPointCloudTriangulate::kYZPlaneDelaunay
                                                       : twTaskDataPointCloudTriangulate::kXZPlaneDelaunay;
      triangulate.guessEdgeLength = true;
      triangulate.objectIndex = meshIndex;
      // The line numbers are what is left of the scan's structure: they go
      // only once the points are triangulated.
      if (app_->GetTaskMgr()->RunTask(kTaskTriangulate, &triangulate)) {
        twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
        // Fetched again by index, because the pointer this method was given may no longer be valid
        // after the task.
        twTriMesh* still = meshes ? meshes->GetMesh(meshIndex) : nullptr;
        if (twPointSet* set = still ? still->GetPointSetSlot(0) : nullptr)
          set->DeleteAttribute(kGridPlace);
      }
      break;
    }
    default: break;
  }
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(kRedrawAfterScan);
}

// Works in two task runs: the first selects the small islands of this one mesh, the second deletes
// the selected faces. If the first run fails, the deletion is left out.
void twToolOstrelScannerControl::RemoveFloaters(int meshIndex)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  twSurfaceMgr* meshes = DataBaseMgr() ? DataBaseMgr()->GetSurfaceMgr() : nullptr;
  // Both records are requested before either is used, and each that was obtained is released at
  // the end, also when the other one is missing.
  auto* select = twNewTaskRecord<twTaskDataMeshFaceFeatureSelect>(tasks, kTaskFaceFeature);
  auto* remove = twNewTaskRecord<twTaskDataDeleteMesh>(tasks, twTaskDataDeleteMesh::kTaskId);
  // The deletion takes the selected faces of every mesh: only the islands
  // may be selected while it runs, whatever the user has selected.  The
  // scan is the mesh this tool has just finished, so its own selection
  // simply goes.
  if (select && remove && meshes) {
    twTriMesh* scan = meshes->FindMesh(meshIndex);
    // Faces selected before this point would be deleted along with the islands.
    if (twTriSet* faces = scan ? scan->GetTriSet() : nullptr)
      faces->ClearElementSelection();
    select->opCode = kFeatureOneMesh;
    select->selectionMode = kFeatureSmallIslands;
    select->meshIndex = meshIndex;
    // The other meshes are set aside only once the selection's run has
    // waited for the kernel: a background run may work on them until then.
    if (tasks->RunTask(kTaskFaceFeature, select)) {
      // Has to be a named object: it lives to the end of this block and so covers the deletion,
      // while an unnamed temporary would be gone before the task ran.
      const twFaceSelectionsAside aside(*meshes, meshIndex);
      remove->opCode = kDeleteSelectedFaces;
      tasks->RunTask(twTaskDataDeleteMesh::kTaskId, remove);
    }
  }
  if (select)
    select->Release();
  if (remove)
    remove->Release();
}

// --- Scanner flags -------------------------------------------------------------------------------

void twToolOstrelScannerControl::HandleFlags()
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  // The flags are tested in a fixed order. An auto stop goes on to the other two tests, while a
  // frame stop ends the update and leaves a next-frame flag for a later one.
  if (app_->GetBooleanFlag(kFlagScanAutoStop)) {
    // Cleared before the task runs, so that a flag raised again by the driver's thread during the
    // run is kept for the next update.
    app_->SetBooleanFlag(kFlagScanAutoStop, false, true);
    twTaskDataOstrelZnvControl* scanner = ScannerRecord();
    if (!scanner)
      return;
    // Puts the frame count at its end. With numOfPlane = 4, a next-frame flag that is still
    // pending raises frameIndex from 4 to 5, which fails the test below, so the finish message is
    // sent and no new frame starts.
    scanner->frameIndex = scanner->numOfPlane;
    scanner->opCode = kScanStop;
    tasks->RunTask(kTaskScanner, scanner);
    InvalidateMeshTextures(kAllTextureLayers);
    Redraw(kRedrawAll);
  }
  if (app_->GetBooleanFlag(kFlagScanFrameStop)) {
    app_->SetBooleanFlag(kFlagScanFrameStop, false, true);
    twTaskDataOstrelZnvControl* scanner = ScannerRecord();
    if (!scanner)
      return;
    scanner->opCode = kScanStopFrame;
    tasks->RunTask(kTaskScanner, scanner);
    return;
  }
  if (!app_->GetBooleanFlag(kFlagScanNextFrame)) {
    // Forgetting the time here gives the next raising of the flag its full pause.
    nextFrameSeen_.reset();
    return;
  }
  // The scanner needs its pause between two frames; the flag stays set
  // until the first update after it.
  const auto now = clock_();
  if (!nextFrameSeen_)
    nextFrameSeen_ = now;
  // If the flag is first seen at 10.0 s, an update at 10.4 s returns here and one at 11.0 s goes
  // on.
  if (now - *nextFrameSeen_ < kFramePause)
    return;
  nextFrameSeen_.reset();
  // The new frame's lines are drawn from the first vertex again, so the counts must not carry over
  // from the previous frame.
  ResetCounters();
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(kRedrawAll);
  app_->SetBooleanFlag(kFlagScanNextFrame, false, true);
  twTaskDataOstrelZnvControl* scanner = ScannerRecord();
  if (!scanner)
    return;
  // Counts up before the test: with numOfPlane = 3 and a start at 0, the flag starts frames 1 and
  // 2, and the third time it sends the finish message.
  ++scanner->frameIndex;
  if (scanner->frameIndex < scanner->numOfPlane) {
    scanner->opCode = kScanStart;
    scanner->scanKind = kPlanarScan;
    tasks->RunTask(kTaskScanner, scanner);
    return;
  }
  const twMsg finished(twMsg::kNotice, kMsgScanFinished);
  app_->SendMsg(&finished);
}

// --- Scan-area picking ---------------------------------------------------------------------------

void twToolOstrelScannerControl::ReportSelection(float x, float y)
{
  PickScanArea();
  twToolMeshSelection::ReportSelection(x, y);
}

void twToolOstrelScannerControl::PickScanArea()
{
  // Without a request for picking, or without a selection box, the method returns before it
  // touches any flag.
  if (!app_->GetBooleanFlag(kFlagPickScanArea) || !selectionData)
    return;
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  // A missing camera gives -1, which is neither of the two accepted views.
  const int viewType = camera ? camera->GetViewType() : -1;
  if (viewType != kViewFront && viewType != kViewBack)
    return;
  app_->SetBooleanFlag(kFlagScanAreaPicking, true, true);
  // The box may be dragged in any direction. From (300, 200) to (100, 50), the corners become
  // (100, 50) and (300, 200).
  const float minX = std::min(selectionData->x0, selectionData->x1);
  const float minY = std::min(selectionData->y0, selectionData->y1);
  const float maxX = std::max(selectionData->x0, selectionData->x1);
  const float maxY = std::max(selectionData->y0, selectionData->y1);

  // A run that answers without a hit found no surface point: its position
  // is not one.
  const auto pick = [&](float x, float y, uint16_t codeX, uint16_t codeY, int flag) {
    pickData.x = x;
    pickData.y = y;
    // A miss returns before any message is sent or flag stored, so the values of an earlier pick
    // stay as they were.
    if (!app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &pickData) || !pickData.hit)
      return false;
    twMsg mx(twMsg::kNotice, codeX);
    mx.SetFloat(0, float(pickData.point.x));
    app_->SendMsg(&mx);
    twMsg my(twMsg::kNotice, codeY);
    my.SetFloat(0, float(pickData.point.y));
    app_->SendMsg(&my);
    app_->SetVec3fFlag(flag, twVec3f(float(pickData.point.x), float(pickData.point.y), float(pickData.point.z)), true);
    return true;
  };
  const bool first = pick(minX, minY, kMsgAreaMinX, kMsgAreaMinY, kFlagScanAreaMin);
  // Runs even when the first corner missed, so a single hit still sends its messages and stores
  // its point.
  const bool second = pick(maxX, maxY, kMsgAreaMaxX, kMsgAreaMaxY, kFlagScanAreaMax);
  if (first && second) {
    // The request is cleared only when both corners were hit. After a miss it stays set, and the
    // next box selection tries again.
    app_->SetBooleanFlag(kFlagPickScanArea, false, true);
    app_->SetBooleanFlag(kFlagScanAreaPicked, true, true);
    InvalidateMeshTextures(kAllTextureLayers);
  } else {
    app_->SetBooleanFlag(kFlagScanAreaPicked, false, true);
  }
}
