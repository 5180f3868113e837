// The face commands that a table row cannot state: locking and hiding faces
// by their selection.  The tag editor changes the faces' flags, then the
// mesh selection task clears the face selection, so that no face stays
// selected that can no longer be edited or seen.  Both default records are
// obtained first, so that a missing one stops the command before either
// task runs.

#include "twTaskApi.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataTagEditor.h"
#include "twTaskFrame.h"

namespace {

constexpr int kTagTask = twTaskDataTagEditor::kTaskId;
constexpr int kSelectionTask = twTaskDataMeshSelection::kTaskId;

// Tag editor walks.
constexpr int32_t kAllFaces = 5;
constexpr int32_t kSelectedFaces = 6;
constexpr int32_t kUnselectedFaces = 7;
// Tag editor actions.
constexpr int32_t kLock = 6;
constexpr int32_t kUnlock = 7;
constexpr int32_t kHide = 15;
// Mesh selection: clear the face selection.
constexpr int32_t kClearFaceSelection = 22;

bool TagThenClearSelection(int32_t walk, int32_t action, twTaskFrame::Request tagRequest)
{
  return twTaskFrame::Guard(false, [&] {
    const auto tags = twTaskRecord<twTaskDataTagEditor>::Default(kTagTask);
    const auto selection = twTaskRecord<twTaskDataMeshSelection>::Default(kSelectionTask);
    if (!tags || !selection)
      return false;
    tags->opCode = walk;
    tags->tagKind = action;
    twTaskFrame::Submit(kTagTask, tags.get(), tagRequest.flag);
    selection->opCode = kClearFaceSelection;
    twTaskFrame::Submit(kSelectionTask, selection.get(), twTaskFrame::kRedraw.flag);
    return true;
  });
}

}  // namespace

TW_TASKAPI bool doLockSelecteFace(void)
{
  return TagThenClearSelection(kSelectedFaces, kLock, twTaskFrame::kNoRedraw);
}

TW_TASKAPI bool doLockUnselecteFace(void)
{
  return TagThenClearSelection(kUnselectedFaces, kLock, twTaskFrame::kNoRedraw);
}

TW_TASKAPI bool doUnlockSelecteFace(void)
{
  return TagThenClearSelection(kSelectedFaces, kUnlock, twTaskFrame::kNoRedraw);
}

// Unlike the lock, this walks every face, selected ones included, and
// redraws after both runs; kept as hosts have always seen it behave.
TW_TASKAPI bool doUnlockUnselecteFace(void)
{
  return TagThenClearSelection(kAllFaces, kUnlock, twTaskFrame::kRedraw);
}

TW_TASKAPI bool doHideSelectedFace(void)
{
  return TagThenClearSelection(kSelectedFaces, kHide, twTaskFrame::kNoRedraw);
}
