/*
 * Carries out one edit of the object tree, as a tree-update record describes it: an operation, a
 * packed object id and a text. ApplyEdit checks the record and builds a TreeEdit for that single
 * call; its constructor resolves the id to a manager and an object, and Run switches on the
 * operation. Selection, lock, name, annotation and visibility changes run between the two
 * flag-change hooks, while deleting points, meshes, curves or composites becomes a task request
 * that the current tool answers. Execute itself has nothing left to do.
 */
#include "twTaskTreeUpdate.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twMeshFunc.h"
#include "twObjectMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twPointSetFunc.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteCurve.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataPatchDelete.h"
#include "twTaskDataPointCloudDelete.h"
#include "twTaskDataTreeUpdate.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"

#include <cwchar>
#include <iterator>
#include <new>

namespace {

// Hosts edit this record in place; it lives as long as the kernel.
twTaskDataTreeUpdate g_defaults;

// Kind codes sit in the top byte of an object id, which leaves the low 24 bits for the index
// within the manager.
constexpr uint32_t kPoints = 0x11000000;
constexpr uint32_t kMeshes = 0x12000000;
constexpr uint32_t kCurves = 0x13000000;
constexpr uint32_t kComposites = 0x14000000;
constexpr uint32_t kConstrainedMeshes = 0x1a000000;
constexpr uint32_t kAnalytics = 0x1b000000;
constexpr uint32_t kImages = 0x1c000000;

// The change ids the flag-change hooks of the current tool hear; they name
// no stored flag.
constexpr int kTreeVisibility = 0x10191;
constexpr int kTreeSelection = 0x10192;
constexpr int kTreeLock = 0x10193;
constexpr int kTreeName = 0x10194;
constexpr int kTreeAnnotation = 0x10195;

// The numbering has gaps: a value such as 6 or 15 reaches the default case of Run and changes
// nothing.
enum Operation {
  kSelect = 0, kUnselect = 1, kLock = 2, kUnlock = 3, kRename = 4, kAnnotate = 5, kDelete = 9, kShowObject = 10,
  kShowAll = 11, kShowMeshes = 12, kShowPoints = 13, kShowCurves = 14, kHideObject = 17, kHideAll = 18,
  kHideMeshes = 19, kHidePoints = 20, kHideCurves = 21,
};

// The kinds a show or hide of all objects reaches.
enum WalkKinds { kWalkMeshes = 1, kWalkPoints = 2, kWalkCurves = 4, kWalkAll = 7 };

// Works on the inherited pointSet, tested for null on each call. The flag is inverted on the way:
// hide = true ends as SetVisible(false).
class HidePointCloudFunc : public twPointSetFunc {
public:
  HidePointCloudFunc(bool hide, bool notify) : hide_(hide), notify_(notify) {}
  void Apply(int, int, int) override
  {
    if (pointSet)
      pointSet->SetVisible(!hide_, notify_);
  }

private:
  bool hide_;
  bool notify_;
};

class HideMeshFunc : public twMeshFunc {
public:
  HideMeshFunc(bool hide, bool notify) : hide_(hide), notify_(notify) {}
  void Apply(int) override
  {
    if (mesh)
      mesh->SetVisible(!hide_, notify_);
  }

private:
  bool hide_;
  bool notify_;
};

class TreeEdit {
public:
  // The initialisers already call through app, so it must not be null; ApplyEdit tests it first.
  TreeEdit(twApp* app, twTaskDataTreeUpdate& record)
      : app_(app), record_(record), database_(app->GetDataBaseMgr()), tools_(app->GetToolMgr())
  {
    // Splits the id: 0x12000005 gives the kind 0x12000000 (meshes) and the index 5. The cast keeps
    // the mask and the later comparisons with the kind constants unsigned.
    typeCode_ = static_cast<uint32_t>(record.objectId) & 0xFF000000u;
    index_ = record.objectId & 0x00FFFFFF;
    if (database_) {
      images_ = database_->Get2DImageMgr();
      manager_ = ManagerOf(typeCode_);
      // An unknown kind leaves both manager_ and object_ null, which the operations test before
      // they act.
      object_ = manager_ ? manager_->GetObject(index_) : nullptr;
    }
  }

  bool Run()
  {
    if (!database_)
      return true;
    switch (record_.operation) {
      case kSelect:
        // Selecting needs only the manager: object_ is not consulted, and the index goes to the
        // manager as it came.
        if (manager_)
          Hooked(kTreeSelection, [&] { manager_->SelectObject(index_, false); });
        break;
      case kUnselect:
        if (manager_)
          Hooked(kTreeSelection, [&] { manager_->UnselectObject(index_, false); });
        break;
      case kLock:
      case kUnlock: {
        const bool lock = record_.operation == kLock;
        // An object already in the wanted state is skipped altogether, so the tool hears no hook
        // for a change that does not happen.
        if (object_ && object_->IsLocked() != lock)
          Hooked(kTreeLock, [&] { object_->SetLocked(lock, false); });
        break;
      }
      case kRename:
        if (object_)
          Hooked(kTreeName, [&] { object_->SetName(Text()); });
        break;
      case kAnnotate:
        if (object_)
          Hooked(kTreeAnnotation, [&] { object_->SetAnnotation(Text()); });
        break;
      case kDelete: return Delete();
      case kShowObject:
        if (object_ && !object_->IsVisible())
          Hooked(kTreeVisibility, [&] {
            object_->SetVisible(true, false);
            RefreshTexturesOfOthers();
          });
        break;
      case kHideObject:
        if (object_ && object_->IsVisible())
          Hooked(kTreeVisibility, [&] {
            // Hiding also drops the selection, so that the object does not stay selected out of
            // sight. The show case does not select it again.
            manager_->UnselectObject(index_, true);
            object_->SetVisible(false, false);
            RefreshTexturesOfOthers();
          });
        break;
      case kShowAll: WalkVisibility(kWalkAll, false); break;
      case kShowMeshes: WalkVisibility(kWalkMeshes, false); break;
      case kShowPoints: WalkVisibility(kWalkPoints, false); break;
      case kShowCurves: WalkVisibility(kWalkCurves, false); break;
      case kHideAll: WalkVisibility(kWalkAll, true); break;
      case kHideMeshes: WalkVisibility(kWalkMeshes, true); break;
      case kHidePoints: WalkVisibility(kWalkPoints, true); break;
      case kHideCurves: WalkVisibility(kWalkCurves, true); break;
      default: break;
    }
    return true;
  }

private:
  twObjectMgr* ManagerOf(uint32_t typeCode)
  {
    switch (typeCode) {
      case kPoints:
      case kMeshes:
      case kCurves:
      case kComposites:
      case kAnalytics:
      case kImages: return database_->GetObjectMgr(static_cast<int>(typeCode));
      // Constrained meshes live in the mesh manager.
      case kConstrainedMeshes: return database_->GetObjectMgr(static_cast<int>(kMeshes));
      default: return nullptr;
    }
  }

  // Ends the text inside the record itself, so a buffer of n characters yields at most n - 1, and
  // the returned pointer is good only as long as the record.
  const wchar_t* Text()
  {
    // A host may fill the whole buffer: the text ends at the buffer's end.
    record_.text[std::size(record_.text) - 1] = L'\0';
    return record_.text;
  }

  // Runs the edit between the two hooks. Their answers are ignored, so the tool can prepare and
  // follow up but cannot refuse. Without a tool manager the edit still runs.
  template <class Edit>
  void Hooked(int changeId, Edit&& edit)
  {
    if (tools_)
      tools_->BeforeFlagChange(0, changeId);
    edit();
    if (tools_)
      tools_->AfterFlagChange(0, changeId);
  }

  void RefreshTextures()
  {
    if (images_)
      images_->InvalidateMeshTextures(8);
  }

  // An image shown or hidden is no texture of the others.
  void RefreshTexturesOfOthers()
  {
    // The cast brings both pointers to the same base type, so that they can be compared.
    if (images_ && static_cast<twObjectMgr*>(images_) != manager_)
      images_->InvalidateMeshTextures(8);
  }

  // The kinds are bits, so kWalkAll (7 = 1 + 2 + 4) takes all three branches. One pair of hooks
  // encloses the whole walk, however many objects change, and composites, analytics and images are
  // not asked for.
  void WalkVisibility(int kinds, bool hide)
  {
    Hooked(kTreeVisibility, [&] {
      if (kinds & kWalkMeshes)
        if (twSurfaceMgr* meshes = database_->GetSurfaceMgr()) {
          meshes->SetTraversalFilter(true, false, false);
          HideMeshFunc func(hide, true);
          meshes->ApplyMeshFunc(&func, 0, static_cast<int>(kMeshes), nullptr, 1);
        }
      if (kinds & kWalkPoints)
        if (twPointMgr* points = database_->GetPointMgr()) {
          points->SetTraversalFilter(true, false, false);
          HidePointCloudFunc func(hide, true);
          points->ApplyPointSetFunc(&func, 0, static_cast<int>(kPoints), nullptr, 1);
        }
      if (kinds & kWalkCurves)
        WalkObjects(database_->GetObjectMgr(static_cast<int>(kCurves)), kCurves, hide);
      // Once, after the last walk, yet still before the closing hook.
      RefreshTextures();
    });
  }

  // The objects of one kind of a manager that offers no functor walk here.
  static void WalkObjects(twObjectMgr* manager, uint32_t kind, bool hide)
  {
    if (!manager)
      return;
    manager->SetTraversalFilter(true, false, false);
    int index = 0;
    // The manager advances index in place, and a false answer from either call ends the loop.
    for (bool more = manager->GetFirstObjectIndex(&index); more; more = manager->GetNextObjectIndex(&index)) {
      twBasicObject* object = manager->GetObject(index);
      // Objects of another kind in the same manager keep their visibility.
      if (object && object->GetKind() == kind)
        object->SetVisible(!hide, true);
    }
  }

  bool Delete()
  {
    // Deleting needs a current tool even for the kinds removed directly below; without one nothing
    // is deleted and the answer is true.
    twTool* tool = tools_ ? tools_->GetCurrentTool() : nullptr;
    if (!manager_ || !tool)
      return true;
    switch (typeCode_) {
      case kPoints: return DeleteThrough<twTaskDataPointCloudDelete>(tool, 0x1002, 1, 0);
      case kMeshes: return DeleteThrough<twTaskDataDeleteMesh>(tool, 0x200b, 1, 1);
      // Same task as for plain meshes. The record's targetKind, taken from the id, tells the two
      // apart, as does the texture layer.
      case kConstrainedMeshes: return DeleteThrough<twTaskDataDeleteMesh>(tool, 0x200b, 1, 2);
      case kComposites: return DeleteThrough<twTaskDataPatchDelete>(tool, 0x6001, 2, 3);
      case kCurves: return DeleteThrough<twTaskDataDeleteCurve>(tool, 0x5004, 1, 4);
      case kAnalytics:
      case kImages:
        // No delete task and no trash: gone at once.
        manager_->DeleteObject(index_, false);
        return true;
      default: return true;
    }
  }

  // The mesh record names its index field differently. For that type overload resolution prefers
  // this plain function to the template below.
  static void SetIndex(twTaskDataDeleteMesh& record, int index) { record.meshIndex = index; }
  template <class Record>
  static void SetIndex(Record& record, int index)
  {
    record.objectIndex = index;
  }

  // Fills a fresh task record and lets the current tool decide on it. If no record can be created,
  // or it has another class, nothing is requested and the answer is true.
  template <class Record>
  bool DeleteThrough(twTool* tool, int taskId, int opCode, int layer)
  {
    twTaskMgr* tasks = app_->GetTaskMgr();
    twTaskData* created = tasks ? tasks->CreateTaskData(taskId) : nullptr;
    if (!created)
      return true;
    // Holds a reference of its own across the request, so that the record outlives whatever the
    // tool does with its references; the Release below gives it back.
    created->AddRef();
    bool answer = true;
    if (auto* record = dynamic_cast<Record*>(created)) {
      SetIndex(*record, index_);
      record->targetKind = static_cast<int32_t>(typeCode_);
      record->opCode = opCode;
      if (images_)
        images_->InvalidateMeshTextures(layer);
      answer = tool->OnTaskRequest(taskId, record, true);
    }
    created->Release();
    return answer;
  }

  twApp* app_;
  twTaskDataTreeUpdate& record_;
  twDataBaseMgr* database_;
  twToolMgr* tools_;
  tw2DImageMgr* images_ = nullptr;
  uint32_t typeCode_ = 0;
  int index_ = 0;
  twObjectMgr* manager_ = nullptr;
  twBasicObject* object_ = nullptr;
};

}  // namespace

// A failed allocation gives null instead of an exception, so callers must test the result.
twTaskData* twTaskTreeUpdate::CreateTaskData() { return new (std::nothrow) twTaskDataTreeUpdate; }

twTaskData* twTaskTreeUpdate::GetDefaultTaskData() { return &g_defaults; }

// Copies nothing unless both records are tree-update records; a null pointer fails the same casts.
void twTaskTreeUpdate::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataTreeUpdate*>(source);
  auto* to = dynamic_cast<twTaskDataTreeUpdate*>(destination);
  if (!from || !to)
    return;
  // Assigns only the part inherited from twTaskData; the fields of the derived record follow one
  // by one, so a field added there needs its own line here.
  static_cast<twTaskData&>(*to) = *from;
  to->operation = from->operation;
  // The whole buffers are copied rather than strings, so a text that fills its buffer without a
  // terminator does no harm here.
  std::wmemcpy(to->text1, from->text1, std::size(to->text1));
  std::wmemcpy(to->text, from->text, std::size(to->text));
  to->objectId = from->objectId;
}

// The tool manager has carried the edit out by the time the task runs.
bool twTaskTreeUpdate::Execute(twTaskData*) { return true; }

bool twTaskTreeUpdate::ApplyEdit(twApp* app, twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataTreeUpdate*>(data);
  if (!app || !record)
    return true;
  return TreeEdit(app, *record).Run();
}
