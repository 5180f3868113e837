// The texture commands that a table row cannot state: the projection axis,
// which refuses an axis the task has no projection for, and the two texts
// of the texture-map record, which take a pointer and may refuse it.  The
// rest of the family is in the command table.

#include "twTaskApi.h"
#include "twTaskDataCreateMeshTextureMap.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTaskFrame.h"

namespace {

using Coordinates = twTaskDataMeshTextureCoordinateEditor;
using Maps = twTaskDataCreateMeshTextureMap;
using MapText = char16_t (Maps::*)[Maps::kTextUnits];

// A text that does not fit its array with its terminating zero, or no text
// at all, is refused and the stored one stays.
bool SetTextureMapText(MapText field, const wchar_t* text)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Maps> record = twTaskRecord<Maps>::Default(Maps::kTaskId);
    return record && twTaskFrame::CopyText((*record).*field, text);
  });
}

}  // namespace

TW_TASKAPI bool doSetTextureProjectionAxis(int axis)
{
  // x, y or z.  The task would take any other value for y; refused before
  // the record is asked for, so the axis stays as it was.
  if (axis < 0 || axis > 2)
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Coordinates>(Coordinates::kTaskId, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                         twTaskFrame::kNoRequest,
                                         [&](Coordinates& r) { r.projectionAxis = axis; });
  });
}

TW_TASKAPI bool setTextureMapImageBasePath(const wchar_t* path)
{
  return SetTextureMapText(&Maps::imageBasePath, path);
}

TW_TASKAPI bool setTextureMapImageBaseName(const wchar_t* name)
{
  return SetTextureMapText(&Maps::imageBaseName, name);
}
