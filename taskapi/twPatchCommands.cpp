// The patch commands that a table row cannot state: the two text options,
// which take a pointer and may refuse it, and the one option with six
// arguments, of which the third is accepted and not read.  The rest of the
// family is in the command table.

#include "twTaskApi.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskDataPatchMapCreator.h"
#include "twTaskFrame.h"

#include <span>

namespace {

constexpr int kPatchEditorTask = twTaskDataPatchEditor::kTaskId;
constexpr int kPatchMapTask = twTaskDataPatchMapCreator::kTaskId;

using PatchMapTextField = std::span<char16_t> (*)(twTaskDataPatchMapCreator&);

// Both text options: a text that does not fit its array with its
// terminating zero, or no text at all, is refused and the stored one stays.
bool SetPatchMapText(PatchMapTextField field, const wchar_t* text)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<twTaskDataPatchMapCreator> record =
        twTaskRecord<twTaskDataPatchMapCreator>::Default(kPatchMapTask);
    if (!record)
      return false;
    const std::span<char16_t> units = field(*record);
    return twTaskFrame::CopyText(units.data(), units.size(), text);
  });
}

}  // namespace

TW_TASKAPI bool doSetPatchMapPath(const wchar_t* folder)
{
  return SetPatchMapText([](twTaskDataPatchMapCreator& r) { return std::span<char16_t>(r.outputFolder); }, folder);
}

TW_TASKAPI bool doSetPatchMapName(const wchar_t* baseName)
{
  return SetPatchMapText([](twTaskDataPatchMapCreator& r) { return std::span<char16_t>(r.baseName); }, baseName);
}

TW_TASKAPI bool doSetNURBSPatchUVR(float u, float v, float /*unread*/, float r, int uCount, int vCount)
{
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<twTaskDataPatchEditor>(kPatchEditorTask, twTaskFrame::Source::kDefault,
                                                   twTaskFrame::kNoOp, twTaskFrame::kNoRequest,
                                                   [&](twTaskDataPatchEditor& record) {
                                                     record.uValue = u;
                                                     record.vValue = v;
                                                     record.rValue = r;
                                                     record.uCount = uCount;
                                                     record.vCount = vCount;
                                                   });
  });
}
