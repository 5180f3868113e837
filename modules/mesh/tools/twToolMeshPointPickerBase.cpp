/*
 * Gives a mesh picking tool its two pass lists, its surface pick and its selection clearing. The
 * first Enter builds both lists and keeps pointers to many of their records in members; later
 * Enters reuse them. Enter and Exit both clear the object selection through one held task record,
 * so the tool neither inherits a selection nor leaves one behind. PickSurfacePoint works
 * separately from the lists: it runs the surface pick task on the shared pickData and turns a hit
 * into a ConstrainedPoint.
 */
#include "twToolMeshPointPickerBase.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twNewTaskRecord.h"
#include "twShaderDataBasicGrid.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataMarker.h"
#include "twShaderDataScreenAxis.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twVirtualKeys.h"

namespace {

constexpr int kAxisWidget = 6;
constexpr int kTaskSurfacePick = 0x2001;
constexpr int kClearObjectSelection = 21;

// Target indices of the mesh records: 0 meshes, 1 constrained meshes,
// 2 the composite kinds.
using twMeshToolCode::kTargetConstrained;
using twMeshToolCode::kTargetMeshes;
constexpr int kTargetComposite = 2;

constexpr int kClearColourOnly = 1;
using twMeshToolCode::kClearBackground;
constexpr int kBackBuffer = 0;

// Returns the same pointer with its own type, so a record can be switched off, stored in a typed
// member and pushed onto a list in one expression.
template <class Record>
Record* Off(Record* record)
{
  record->enabled = false;
  return record;
}

twShaderDataTriMeshIndex* MeshIndex(int target)
{
  auto* record = new twShaderDataTriMeshIndex;
  record->targetKind = target;
  return record;
}

twShaderDataTriMeshVisible* MeshVisible(int target)
{
  auto* record = new twShaderDataTriMeshVisible;
  record->targetKind = target;
  return record;
}

}  // namespace

twToolMeshPointPickerBase::twToolMeshPointPickerBase(int objectKind) : twToolCommonControlBase(objectKind)
{
  widget_id_ = kAxisWidget;
  backup_mode_ = -1;
}

twToolMeshPointPickerBase::~twToolMeshPointPickerBase() = default;

void twToolMeshPointPickerBase::RedrawAllViews() { Redraw(twRedrawView::kAllNow); }

// Records go into the list in the order they are pushed, so moving a line here changes the order
// of the passes. The constrained and composite records start switched off, which leaves the plain
// mesh records as the starting set.
void twToolMeshPointPickerBase::BuildFirstList()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  firstList = display->NewPassId();
  twPassList list;
  // The assignment inside the call puts one pointer in both the member and the list; the two name
  // the same record, not copies.
  list.push_back(firstFrameSetup = new twShaderDataFrameSetup);
  list.push_back(firstIndexKind = Off(MeshIndex(kTargetComposite)));
  list.push_back(firstIndexConstrained = Off(MeshIndex(kTargetConstrained)));
  list.push_back(firstIndex = MeshIndex(kTargetMeshes));
  list.push_back(new twShaderDataDefaultLight);
  firstClear = new twShaderDataClearColor;
  firstClear->clearMode = kClearColourOnly;
  list.push_back(firstClear);
  list.push_back(new twShaderDataBasicGrid);
  list.push_back(firstMeshVisible = MeshVisible(kTargetMeshes));
  list.push_back(firstMeshVisibleConstrained = Off(MeshVisible(kTargetConstrained)));
  list.push_back(firstCompSurface = Off(new twShaderDataCompSurfaceDefault));
  list.push_back(firstCurve = new twShaderDataCurveDefault);
  list.push_back(firstMarker = new twShaderDataMarker);
  // Read only while the lists are built: an extraRecord set later is not added. Null leaves it
  // out, and otherwise the same object goes into both lists, so a change to it concerns both.
  if (extraRecord)
    list.push_back(extraRecord);
  firstScreenAxis = new twShaderDataScreenAxis;
  firstScreenAxis->flagA = false;
  list.push_back(firstScreenAxis);
  list.push_back(new twShaderDataFrameSwap);
  display->SetPassList(firstList, &list);
}

void twToolMeshPointPickerBase::BuildSecondList()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  secondList = display->NewPassId();
  twPassList list;
  list.push_back(secondFrameSetup = new twShaderDataFrameSetup);
  list.push_back(secondIndexKind = Off(MeshIndex(kTargetComposite)));
  secondIndexConstrained = Off(MeshIndex(kTargetConstrained));
  // Only this list sets pickFlag on the constrained index record; the first list leaves its own at
  // the default.
  secondIndexConstrained->pickFlag = true;
  list.push_back(secondIndexConstrained);
  list.push_back(secondIndex = MeshIndex(kTargetMeshes));
  auto* clear = new twShaderDataClearColor;
  clear->clearMode = kClearBackground;
  clear->drawBuffer = kBackBuffer;
  list.push_back(clear);
  list.push_back(new twShaderDataDefaultLight);
  list.push_back(new twShaderDataBasicGrid);
  list.push_back(secondMeshVisible = MeshVisible(kTargetMeshes));
  list.push_back(secondMeshVisibleConstrained = Off(MeshVisible(kTargetConstrained)));
  list.push_back(secondCompSurface = Off(new twShaderDataCompSurfaceDefault));
  list.push_back(secondCurve = new twShaderDataCurveDefault);
  secondScreenAxis = new twShaderDataScreenAxis;
  secondScreenAxis->flagA = false;
  list.push_back(secondScreenAxis);
  // The scene so far goes into image 5 without being shown; the markers
  // and the extra record are drawn over it and the frame is shown last.
  auto* keep = new twShaderDataFrameSwap;
  keep->swapBuffers = false;
  keep->useImage = true;
  keep->imageLayer = 5;
  keep->imageArg = 0xFFFFFF;
  list.push_back(keep);
  list.push_back(secondMarker = new twShaderDataMarker);
  if (extraRecord)
    list.push_back(extraRecord);
  list.push_back(new twShaderDataFrameSwap);
  display->SetPassList(secondList, &list);
}

// Returns true only when the task succeeds and reports a face hit. On a miss, out is left
// untouched, so a caller's earlier point survives. A null out makes this a plain hit test, with
// the details still readable in pickData.
bool twToolMeshPointPickerBase::PickSurfacePoint(float x, float y, ConstrainedPoint* out)
{
  pickData.x = x;
  pickData.y = y;
  if (!app_->GetTaskMgr()->RunTask(kTaskSurfacePick, &pickData) || !pickData.faceHit)
    return false;
  if (out) {
    *out = ConstrainedPoint{};
    // The point is reset first, so fields not set here hold their defaults rather than values from
    // an earlier pick.
    out->kind = 3;
    out->meshId = pickData.meshIndex;
    out->element = pickData.face;
    out->face = {static_cast<float>(pickData.u), static_cast<float>(pickData.v)};
  }
  return true;
}

bool twToolMeshPointPickerBase::Enter(bool sameGroup)
{
  const bool entered = twToolCommonControlBase::Enter(sameGroup);
  // BuildFirstList assigns firstMarker, so a non-null value means the lists exist and no new pass
  // ids are requested.
  if (!firstMarker) {
    // Must come before both builds, since they read extraRecord; AfterBuildLists can rely on the
    // record members being filled.
    BeforeBuildLists();
    // The axis widget's data layout is not offered by any module here, so
    // there is no shown or depth-blend byte to set before the lists.
    BuildFirstList();
    BuildSecondList();
    AfterBuildLists();
  }
  twTaskMgr* tasks = app_->GetTaskMgr();
  // The record is requested once and then kept. If none is obtained, the clearing below is skipped
  // and the next Enter asks again.
  if (!selectionData)
    selectionData =
        twHoldTaskRecord<twTaskDataMeshSelection>(tasks, twTaskDataMeshSelection::kTaskId, selectionRecord_);
  if (selectionData) {
    // The record is reused between runs, so the operation code is written before each one.
    selectionData->opCode = kClearObjectSelection;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  return entered;
}

// Clears the selection before the base class exits. The pass lists are kept for the next Enter.
void twToolMeshPointPickerBase::Exit(bool sameGroup)
{
  if (selectionData) {
    selectionData->opCode = kClearObjectSelection;
    app_->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  twToolCommonControlBase::Exit(sameGroup);
}

void twToolMeshPointPickerBase::OnModifierKey(int modifier, int action)
{
  // Only the press redraws, so one Esc stroke does not redraw again on release.
  if (modifier == twModifierKey::Esc && action == twKeyAction::Down)
    Redraw(twRedrawView::kAllNow);
}

int twToolMeshPointPickerBase::OnCommand(int command, int action)
{
  // The marker step gets the command first; when it takes it, the base class never sees it and 1
  // is returned.
  if (KeyStepMarker(command, action)) {
    RedrawStep(1);
    return 1;
  }
  return twToolCommonControlBase::OnCommand(command, action);
}
