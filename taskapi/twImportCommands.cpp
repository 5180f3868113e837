// The import options: no task runs; they edit the kernel's import request
// record, which the host then hands to twApi_ImportFile.

#include "twTaskApi.h"
#include "twTaskFrame.h"

namespace {

constexpr int32_t kTexturePerVertex = 0;
constexpr int32_t kTexturePerFace = 1;

template <class Change>
bool Edit(Change&& change)
{
  return twTaskFrame::Guard(false, [&] { return twTaskFrame::EditImportData(change); });
}

}  // namespace

TW_TASKAPI bool doSetImportMeshOnly(void)
{
  // Everything the host set before (path, file type, every other option)
  // goes back to the database manager's start values first.
  return Edit([](twImportExportData& request) {
    request.Reset();
    request.asMesh = 1;
  });
}

TW_TASKAPI bool doSetImportMesh(void)
{
  return Edit([](twImportExportData& request) { request.asMesh = 1; });
}

TW_TASKAPI bool doSetImportTexturePerVertex(void)
{
  return Edit([](twImportExportData& request) { request.textureMode = kTexturePerVertex; });
}

TW_TASKAPI bool doSetImportTexturePerFace(void)
{
  return Edit([](twImportExportData& request) { request.textureMode = kTexturePerFace; });
}
