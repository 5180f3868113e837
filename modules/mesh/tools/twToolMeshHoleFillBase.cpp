/*
 * Picks, fills and bridges the holes of one kind of mesh, as the common ground of the hole tools.
 * A pick leaves its mesh, hole and vertex in holeSelectionData, and the code here reads them from
 * there at once, since the next pick overwrites them. A bridge drag runs through GrabHole,
 * BridgeDrag and BridgeDrop, which share the grab and drop indices, dragFromHole and two overlay
 * lines. Requested bridges and fills run in the background on a private record that OnTaskDone
 * releases, while a drop or a double click runs its task directly.
 */
#include "twToolMeshHoleFillBase.h"

#include "theCountMeshHoleFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twHole.h"
#include "twMat4.h"
#include "twMeshToolCodes.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataFitPrimitive.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"

#include <algorithm>

namespace {

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
constexpr int kHoleHoverMode = 8;

using twMeshToolCode::kClearFaceSelection;
using twMeshToolCode::kDeleteSelectedFaces;
// Hole selection operations.
constexpr int kClearHoles = 7;
constexpr int kInvertHoles = 8;
constexpr int kSelectAllHoles = 9;
constexpr int kBridgeInsideHole = 1;
constexpr int kBridgeTwoHoles = 2;
constexpr int kGapToIsland = 0;
constexpr int kCloseCorner = 9;
constexpr int kDeleteCornerFaces = 10;
constexpr int kDeleteHoleEdges = 11;
constexpr int kFitPrimitive = 1;
constexpr int kFitSource = 6;

// The hole tools pick within 3 pixels of the cursor.
constexpr float kPickHalfBox = 3.0f;

using twMeshToolCode::kFlagMeshesShown;
constexpr int kFlagHoleDisplay = 0x1010D;
constexpr int kFlagHoleDisplay2 = 0x1010E;
using twMeshToolCode::kFlagSwitch12A;
using twMeshToolCode::kFlagSwitch12B;
constexpr int kFlag1012C = 0x1012C;
constexpr int kFlagFillAfterBridge = 0x10D0B;
constexpr int kFlagBridgeSegments = 0x2100C;
constexpr int kFlagCursor = 0x22002;
using twMeshToolCode::kCursorPlain;
constexpr int kCursorTarget = 28;

constexpr int kHoleStyle = 3;

using twMeshToolCode::kFigureLine;
using twMeshToolCode::kFigureRectangle;

// A null record is passed over, so Enter can switch the display records without testing each one.
void Show(twShaderData* record, bool on)
{
  if (record)
    record->enabled = on;
}

}  // namespace

// The first figure starts as a rectangle; GrabHole turns it into a line when a drag begins. The
// second is a line from the start.
twToolMeshHoleFillBase::twToolMeshHoleFillBase(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  mode = kHoleHoverMode;
  backup_mode_ = kHoleHoverMode;
  overlay.kind = kFigureRectangle;
  overlay.lineWidth = 1.0;
  overlay2.kind = kFigureLine;
  overlay2.lineWidth = 1.0;
}

bool twToolMeshHoleFillBase::Enter(bool sameGroup)
{
  const bool entered = twToolMeshSelectionBase::Enter(sameGroup);
  app_->SetBooleanFlag(kFlagSwitch12A, false, true);
  app_->SetBooleanFlag(kFlagSwitch12B, false, true);
  if (object_kind_ == kMeshes || object_kind_ == kConstrainedMeshes) {
    const bool constrained = object_kind_ == kConstrainedMeshes;
    app_->SetBooleanFlag(constrained ? kFlag1012C : kFlagMeshesShown, true, true);
    // Read before the flag is forced on, because Exit puts this value back; after the next line
    // the user's setting would be lost.
    savedHoleDisplay = app_->GetBooleanFlag(kFlagHoleDisplay);
    app_->SetBooleanFlag(kFlagHoleDisplay, true, true);
    app_->SetBooleanFlag(kFlagHoleDisplay2, true, true);
    // The display record of the tool's own kind is switched on and the one of the other kind off,
    // so only meshes this tool can work on show their holes through these two.
    twShaderDataTriMeshVisible* holes = constrained ? lists.selMeshVisibleConstrained : lists.selMeshVisible;
    Show(holes, true);
    if (holes)
      holes->renderStyle = kHoleStyle;
    Show(constrained ? lists.selMeshVisible : lists.selMeshVisibleConstrained, false);
    Show(lists.selMeshVisibleStyle4, true);
  }
  CountHoles();
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
  return entered;
}

// Leaves neither selected faces nor selected holes behind. Flag 0x1010D goes back to the value
// Enter saved, while 0x1010E is simply switched off. The base's Exit comes last.
void twToolMeshHoleFillBase::Exit(bool sameGroup)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (selectionData) {
    selectionData->opCode = kClearFaceSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  app_->SetBooleanFlag(kFlagHoleDisplay, savedHoleDisplay, true);
  app_->SetBooleanFlag(kFlagHoleDisplay2, false, true);
  if (holeSelectionData) {
    holeSelectionData->opCode = kClearHoles;
    tasks->RunTask(twTaskDataMeshHoleSelection::kTaskId, holeSelectionData);
  }
  twToolMeshSelectionBase::Exit(sameGroup);
}

// Only flag 0x1010E goes off here, and Resume turns it on again. Flag 0x1010D keeps its state,
// since its saved value is put back by Exit alone.
void twToolMeshHoleFillBase::Suspend()
{
  app_->SetBooleanFlag(kFlagHoleDisplay2, false, true);
  InvalidateViewTextures();
  // The tool on top draws its own frames: the lines are gone with them
  // (the base forgets the first).
  overlay2Shape.Forget();
  twToolMeshSelectionBase::Suspend();
}

void twToolMeshHoleFillBase::Resume()
{
  // Counted again because the tool that was on top may have changed the holes.
  CountHoles();
  app_->SetBooleanFlag(kFlagHoleDisplay2, true, true);
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
}

// Esc deletes the selected faces here. The request uses a record of its own, released as soon as
// the task has run; without a record only the redraw is left.
void twToolMeshHoleFillBase::OnModifierKey(int modifier, int action)
{
  if (modifier != twModifierKey::Esc || action != twKeyAction::Down)
    return;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (auto* record = twNewTaskRecord<twTaskDataDeleteMesh>(tasks, twTaskDataDeleteMesh::kTaskId)) {
    record->targetKind = object_kind_;
    record->opCode = kDeleteSelectedFaces;
    tasks->RunTask(twTaskDataDeleteMesh::kTaskId, record);
    record->Release();
  }
  InvalidateMeshTextures(1);
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
}

// Delete acts on holes in this tool: the face selection is cleared first, then the fill task runs
// with operation 11. Only the key press counts, and other commands go to the base.
int twToolMeshHoleFillBase::OnCommand(int command, int action)
{
  if (command != twToolCommand::Delete)
    return twToolMeshSelectionBase::OnCommand(command, action);
  if (action != twKeyAction::Down)
    return 0;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (selectionData) {
    selectionData->opCode = kClearFaceSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  if (holeFillData) {
    holeFillData->opCode = kDeleteHoleEdges;
    tasks->RunTask(twTaskDataMeshHoleFill::kTaskId, holeFillData);
  }
  InvalidateMeshTextures(kAllTextureLayers);
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
  return 1;
}

void twToolMeshHoleFillBase::OnKey(int key, int action)
{
  const bool selectAll = key == 'a' || key == 'A';
  const bool invert = key == 'i' || key == 'I';
  // Both letters end here even without Ctrl or on key release, so the base never sees them.
  if (selectAll || invert) {
    if (action != twKeyAction::Down || !IsModifierHeld(twModifierKey::Ctrl) || !holeSelectionData)
      return;
    holeSelectionData->opCode = selectAll ? kSelectAllHoles : kInvertHoles;
    app_->GetTaskMgr()->RunTask(twTaskDataMeshHoleSelection::kTaskId, holeSelectionData);
    CountHoles();
    // The selection list is drawn at once to show the new choice, then the mode goes back to the
    // main list for the redraws that follow. Leaving out the second call would keep later redraws
    // on the selection list.
    SetRedrawMode(lists.selectionList);
    Redraw(twRedrawView::kAllNow);
    SetRedrawMode(lists.mainList);
    return;
  }
  if (key == 't' || key == 'T') {
    if (action != twKeyAction::Down)
      return;
    // No module registers the primitive fit: then there is no record and
    // nothing to request.
    if (auto* record = twNewTaskRecord<twTaskDataFitPrimitive>(app_->GetTaskMgr(), twTaskDataFitPrimitive::kTaskId)) {
      record->opCode = kFitPrimitive;
      record->source = kFitSource;
      // Sent through the tool's own request entry. Its id is none of the three hole tasks, so this
      // class passes it on to the selection base. The reference taken here is released afterwards.
      OnTaskRequest(twTaskDataFitPrimitive::kTaskId, record, false);
      record->Release();
    }
    return;
  }
  twToolMeshSelectionBase::OnKey(key, action);
}

// Hole selection, bridge and fill are handled here and the rest goes to the base. The caller's
// record is stamped with the tool's mesh kind, so a request cannot reach meshes of another kind.
bool twToolMeshHoleFillBase::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (taskId != twTaskDataMeshHoleSelection::kTaskId && taskId != twTaskDataMeshHoleBridge::kTaskId &&
      taskId != twTaskDataMeshHoleFill::kTaskId)
    return twToolMeshSelectionBase::OnTaskRequest(taskId, data, wait);
  if (data)
    data->targetKind = object_kind_;
  twTaskMgr* tasks = app_->GetTaskMgr();

  if (taskId == twTaskDataMeshHoleSelection::kTaskId) {
    // Hole selection runs to its end on a private copy, and the copy is written back even when the
    // run fails, so the caller can read the outcome from its own record. Here wait decides only
    // whether the views are redrawn.
    twTaskData* copy = data ? twNewTaskRecord<twTaskData>(tasks, taskId) : nullptr;
    if (!copy)
      return false;
    tasks->CopyTaskData(taskId, data, copy);
    const bool ran = tasks->RunTask(taskId, copy);
    tasks->CopyTaskData(taskId, copy, data);
    if (wait)
      Redraw(twRedrawView::kAllQueued);
    copy->Release();
    CountHoles();
    return ran;
  }

  // Bridge and fill always go to the worker thread, whatever the caller's
  // wait says; a busy kernel drops them, and the requester hears so.
  if (!data || app_->IsBusy())
    return false;
  if (selectionData) {
    selectionData->opCode = kClearFaceSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  // The worker gets a record of its own, so the caller may reuse or release its record at once.
  // Nothing is copied back to the caller.
  twTaskData* copy = twNewTaskRecord<twTaskData>(tasks, taskId);
  if (!copy)
    return false;
  tasks->CopyTaskData(taskId, data, copy);
  copy->targetKind = object_kind_;
  // A start refused is never reported through OnTaskDone: its reference
  // goes here.
  if (tasks->RunTaskInBackground(tool_id_, taskId, copy) < 0) {
    copy->Release();
    return false;
  }
  return true;
}

// The end of a background bridge or fill: the release here matches the record made in
// OnTaskRequest, so data must not be used after it. The count follows because the task may have
// changed the holes.
bool twToolMeshHoleFillBase::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (taskId != twTaskDataMeshHoleBridge::kTaskId && taskId != twTaskDataMeshHoleFill::kTaskId)
    return twToolMeshSelectionBase::OnTaskDone(taskId, data, state);
  if (!data)
    return false;
  if (taskId == twTaskDataMeshHoleBridge::kTaskId && data->opCode == kGapToIsland)
    InvalidateMeshTextures(1);
  Redraw(twRedrawView::kAllQueued);
  data->Release();
  CountHoles();
  return true;
}

// Clears the hole and the face selection, each only if its cached record exists, and reports the
// new hole count.
int twToolMeshHoleFillBase::ButtonDownMiddle(twVec2f)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (holeSelectionData) {
    holeSelectionData->opCode = kClearHoles;
    tasks->RunTask(twTaskDataMeshHoleSelection::kTaskId, holeSelectionData);
  }
  if (selectionData) {
    selectionData->opCode = kClearFaceSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  CountHoles();
  SetRedrawMode(lists.selectionList);
  Redraw(twRedrawView::kAllNow);
  SetRedrawMode(lists.mainList);
  return 1;
}

// Acts on the hole under the cursor without a prior selection, and returns 0 when there is none.
// The fill task runs directly, not in the background, so the count and the redraw below already
// see its result.
int twToolMeshHoleFillBase::DoubleClickLeft(twVec2f pos)
{
  if (!PickHole(pos.x, pos.y))
    return 0;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (selectionData) {
    selectionData->opCode = kClearFaceSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  if (auto* fill = twNewTaskRecord<twTaskDataMeshHoleFill>(tasks, twTaskDataMeshHoleFill::kTaskId)) {
    fill->targetKind = object_kind_;
    fill->meshIndex = static_cast<int16_t>(holeSelectionData->resultMesh);
    fill->holeId = holeSelectionData->resultHole;
    fill->holeVertexIndex = holeSelectionData->resultVertexIndex;
    // The picked loop position tells the task which corner is meant; Ctrl changes the operation
    // from 9 to 10.
    fill->opCode = IsModifierHeld(twModifierKey::Ctrl) ? kDeleteCornerFaces : kCloseCorner;
    tasks->RunTask(twTaskDataMeshHoleFill::kTaskId, fill);
    CountHoles();
    // The fill may have changed the loop, so tools that keep pick indices drop them here.
    ResetHolePick();
    Redraw(twRedrawView::kAllNow);
    fill->Release();
  }
  return 1;
}

// A pick counts only when it names both a mesh and a hole; one of them at -1 is a miss.
bool twToolMeshHoleFillBase::PickHole(float x, float y)
{
  return PickHoleAt(x, y, kPickHalfBox) && holeSelectionData->resultMesh != -1 &&
         holeSelectionData->resultHole != -1;
}

// Returns the picked vertex's place in its loop and sets *loop, or returns -1 with *loop null. If
// the pick says position 3 and vertex 17 while the loop is 12, 17, 20, 31, entry 3 holds 31, so
// the search below finds position 1.
int twToolMeshHoleFillBase::PickedLoopPosition(const twHole** loop)
{
  *loop = nullptr;
  twSurfaceMgr* surfaces = DataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(holeSelectionData->resultMesh) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  const twHole* hole = faces ? faces->GetHole(holeSelectionData->resultHole) : nullptr;
  if (!hole)
    return -1;
  // The pick names the position too; it is trusted only while the loop
  // still holds the picked vertex there.
  const int index = holeSelectionData->resultVertexIndex;
  if (index >= 0 && index < static_cast<int>(hole->vertices.size()) &&
      hole->vertices[index] == holeSelectionData->resultVertex) {
    *loop = hole;
    return index;
  }
  const auto found = std::find(hole->vertices.begin(), hole->vertices.end(), holeSelectionData->resultVertex);
  if (found == hole->vertices.end())
    return -1;
  *loop = hole;
  return static_cast<int>(found - hole->vertices.begin());
}

void twToolMeshHoleFillBase::CountHoles() { theCountMeshHoleFunc::CountAndReport(app_); }

// Gives (0, 0) when the mesh is gone or the vertex is not in use, so a caller always has a point
// to draw to.
twVec2d twToolMeshHoleFillBase::ProjectVertex(int meshIndex, int vertex)
{
  twSurfaceMgr* surfaces = DataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twVec3f* p = vertices && vertices->IsElementUsed(vertex) ? vertices->GetPoint(vertex) : nullptr;
  twVec2d screen{0.0, 0.0};
  if (p)
    ProjectToView(twVec3d{p->x, p->y, p->z}, screen);
  return screen;
}

// The mesh may change between press and release. The hole is looked up afresh by its index and
// must still contain the grabbed vertex, or the bridge would start from a vertex that is no longer
// on that boundary.
bool twToolMeshHoleFillBase::GrabStillOnItsLoop()
{
  twSurfaceMgr* surfaces = DataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(grabMesh) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  const twHole* hole = faces ? faces->GetHole(grabHole) : nullptr;
  return hole && std::find(hole->vertices.begin(), hole->vertices.end(), grabVertex) != hole->vertices.end();
}

void twToolMeshHoleFillBase::ResetIndices()
{
  grabMesh = grabHole = grabVertex = -1;
  dropMesh = dropHole = dropVertex = -1;
}

bool twToolMeshHoleFillBase::GrabHole(float x, float y)
{
  // Lines of a drag whose release never came (it ended outside the view)
  // would stay on the screen.
  EraseLines();
  dragFromHole = false;
  ResetIndices();
  if (!PickHole(x, y))
    return false;
  const twHole* loop = nullptr;
  const int position = PickedLoopPosition(&loop);
  if (position < 0)
    return false;
  const int count = static_cast<int>(loop->vertices.size());
  // Adding count before the modulo keeps the index from going negative: position 0 in a loop of 4
  // gives 3.
  const int previous = loop->vertices[(position + count - 1) % count];
  dragFromHole = true;
  overlay.kind = kFigureLine;
  // Both lines start with no length, the first at the grabbed vertex and the second at the vertex
  // before it in the loop. Together they preview the two sides of the bridge.
  overlay.a = overlay.b = overlay.c = twVec2d{holeSelectionData->resultScreenX, holeSelectionData->resultScreenY};
  overlay2.a = overlay2.b = overlay2.c = ProjectVertex(holeSelectionData->resultMesh, previous);
  grabMesh = holeSelectionData->resultMesh;
  grabHole = holeSelectionData->resultHole;
  grabVertex = holeSelectionData->resultVertex;
  return true;
}

// The cursor flag is reset on every step and set to the target shape only over a vertex that fits,
// so it cannot stay on after the cursor has moved off.
void twToolMeshHoleFillBase::BridgeDrag(float x, float y)
{
  app_->SetLongFlag(kFlagCursor, kCursorPlain, true);
  int next = -1;
  if (grabMesh != -1 && PickHole(x, y) && holeSelectionData->resultMesh == grabMesh) {
    const twHole* loop = nullptr;
    const int position = PickedLoopPosition(&loop);
    if (position < 0)
      return;
    const bool shift = IsModifierHeld(twModifierKey::Shift);
    // Without Shift the target must lie in the grabbed hole, with Shift in another one; the two
    // flags differ in exactly these cases.
    const bool sameHole = holeSelectionData->resultHole == grabHole;
    // The grabbed vertex itself is no target: a drop there bridges nothing.
    if (sameHole != shift && holeSelectionData->resultVertex != grabVertex) {
      app_->SetLongFlag(kFlagCursor, kCursorTarget, true);
      // The second line ends at the vertex after the target, wrapping at the end: position 3 in a
      // loop of 4 gives 0. Without a target next stays -1 and both lines follow the cursor.
      next = loop->vertices[(position + 1) % loop->vertices.size()];
    }
  }
  const twVec2d cursor{x, y};
  if (!dragFromHole || cursor == overlay.c)
    return;
  MoveXor(First(), cursor);
  MoveXor(Second(), next < 0 ? cursor : ProjectVertex(grabMesh, next));
}

// Ends the drag before anything is checked, so the lines go away even when no bridge follows.
// After a bridge the grab and drop indices stay set for the caller; a refused drop clears them.
twToolMeshHoleFillBase::Bridge twToolMeshHoleFillBase::BridgeDrop(float x, float y, bool selectNewHoles)
{
  dragFromHole = false;
  EraseLines();
  if (grabMesh == -1)
    return Bridge::None;
  const bool hit = PickHole(x, y);
  dropMesh = holeSelectionData->resultMesh;
  dropHole = holeSelectionData->resultHole;
  dropVertex = holeSelectionData->resultVertex;
  const twHole* loop = nullptr;
  // Both ends are checked against the loops as they are now, and the drop must be on the same mesh
  // but on another vertex than the grab.
  if (!hit || dropMesh != grabMesh || dropVertex == grabVertex || PickedLoopPosition(&loop) < 0 ||
      !GrabStillOnItsLoop()) {
    ResetIndices();
    return Bridge::None;
  }
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (selectionData) {
    selectionData->opCode = kClearFaceSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  const bool sameHole = dropHole == grabHole;
  if (holeBridgeData) {
    holeBridgeData->opCode = sameHole ? kBridgeInsideHole : kBridgeTwoHoles;
    holeBridgeData->meshIndex = grabMesh;
    holeBridgeData->holeA = grabHole;
    // holeB is written only for two holes; operation 1 works inside holeA.
    if (!sameHole)
      holeBridgeData->holeB = dropHole;
    holeBridgeData->vertexA = grabVertex;
    holeBridgeData->vertexB = dropVertex;
    holeBridgeData->segmentCount = app_->GetLongFlag(kFlagBridgeSegments);
    holeBridgeData->fillAfterBridge = app_->GetBooleanFlag(kFlagFillAfterBridge);
    if (sameHole && selectNewHoles)
      holeBridgeData->selectNewHoles = true;
    tasks->RunTask(twTaskDataMeshHoleBridge::kTaskId, holeBridgeData);
  }
  return sameHole ? Bridge::SameHole : Bridge::OtherHole;
}

void twToolMeshHoleFillBase::MoveXor(Overlay o, const twVec2d& end)
{
  o.record.c = end;
  o.shape.Move(app_->GetDisplayMgr(), o.arg);
}

// The figure is erased while its record still holds the end it was drawn with. Then the end falls
// back to the start: b = (10,10) and c = (40,25) leave c = (10,10).
void twToolMeshHoleFillBase::EraseXor(Overlay o)
{
  o.shape.Erase(app_->GetDisplayMgr(), o.arg);
  o.record.c = o.record.b;
}

void twToolMeshHoleFillBase::EraseLines()
{
  EraseXor(First());
  EraseXor(Second());
}

// dragFromHole is left alone here, so the lines can come back with the next drag step.
void twToolMeshHoleFillBase::OnLeaveInMode()
{
  EraseLines();
  twToolMeshSelectionBase::OnLeaveInMode();
}

// Erased before the base reacts: the end points are screen positions and no longer fit the mesh
// once the view has changed.
void twToolMeshHoleFillBase::OnViewChangedInMode()
{
  EraseLines();
  twToolMeshSelectionBase::OnViewChangedInMode();
}
