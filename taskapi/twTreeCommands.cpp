// The object tree commands that a table row cannot state: the name and the
// description, which take 8-bit text and may refuse it, and the show and
// hide commands for kinds the kernel's tree task does not walk.  The rest
// of the family is in the command table.

#include "twTaskApi.h"
#include "twTaskDataTreeUpdate.h"
#include "twTaskFrame.h"

namespace {

constexpr int32_t kRename = 4;
constexpr int32_t kDescribe = 5;

// Hosts pass UTF-8; the record holds the decoded text.  A text that does not
// fit the field with its terminating zero, or none, is refused before the
// record changes, so the id and the operation of the last command stay too.
bool SetObjectText(int32_t operation, int objectId, const char* text)
{
  return twTaskFrame::Guard(false, [&] {
    const auto record = twTaskRecord<twTaskDataTreeUpdate>::Default(twTaskDataTreeUpdate::kTaskId);
    if (!record || !twTaskFrame::CopyText(record->text, text))
      return false;
    record->objectId = objectId;
    record->operation = operation;
    twTaskFrame::Submit(twTaskDataTreeUpdate::kTaskId, record.get(), twTaskFrame::kRedraw.flag);
    return true;
  });
}

}  // namespace

TW_TASKAPI bool doSetObjectName(int objectId, const char* name) { return SetObjectText(kRename, objectId, name); }

TW_TASKAPI bool doSetObjectDescription(int objectId, const char* description)
{
  return SetObjectText(kDescribe, objectId, description);
}

// The tree task walks meshes, point clouds and curves only; for composite
// surfaces, images and primitives (its operations 15, 16, 22 and 23) it
// does nothing and still reports success.  These commands answer false
// instead and ask nothing, so that a host does not take the objects for
// shown or hidden.
TW_TASKAPI bool doSetShowAllPatch(bool /*redraw*/) { return false; }
TW_TASKAPI bool doSetShowAllImage(bool /*redraw*/) { return false; }
TW_TASKAPI bool doSetHideAllPatch(bool /*redraw*/) { return false; }
TW_TASKAPI bool doSetShowAllPrimitive(bool /*redraw*/) { return false; }
// One command under three names, at one address.
TW_TASKAPI bool doSetHideAllPrimitive(bool redraw) __attribute__((alias("doSetShowAllPrimitive")));
TW_TASKAPI bool doSetHideAllImage(bool redraw) __attribute__((alias("doSetShowAllPrimitive")));
