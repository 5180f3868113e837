/*
 * Writes the scene's point sets or mesh vertices into one shared file or one file per object.
 * Export checks the request and picks a path; each path walks its manager's objects, opens a file
 * through OpenFor or once at the start, and hands the set to a writing routine. These routines
 * count what they write in written_, and CloseShared compares that with held_, what the scene held
 * at the start, to decide whether the shared file is kept. Per-object exports have no such last
 * step, so ChoosesAnything decides before the first file is opened.
 */
#include "twPointCloudExporter.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twFileNotices.h"
#include "twImportExportData.h"
#include "twPointCloudScene.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSliceChainOrder.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPointCloudSort.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <cstdio>
#include <vector>

namespace {

using twPointCloudScene::kColourIndices;
using twPointCloudScene::RequestPath;
using twTypeCode::kMeshes;
using twTypeCode::kPointSets;
using twVertexAttr::kColours;
using twVertexAttr::kPositions;

constexpr int kFlagSliceLevelAsZ = 0x10A02;

// The values of the request's columnLayout; Export tests the range by the first and the last, so
// they must stay consecutive.
enum Layout { kCounted = 0, kIntensities = 1, kSlices = 2, kVertexList = 3 };

// The used elements of a set in ascending index; none when the set has no
// positions to give.
template <class Visit>
void ForEachUsed(twPointSet& set, Visit visit)
{
  if (!set.HasAttribute(kPositions))
    return;
  const int count = set.GetNumElements();
  for (int i = 0; i < count; ++i)
    if (set.IsElementUsed(i))
      visit(i);
}

}  // namespace

// Members are initialised in the order of their declaration, so path_ must stay declared before
// namer_, which is built from it.
twPointCloudExporter::twPointCloudExporter(twApp* app, const twImportExportData& request, bool filePerObject)
    : app_(app), request_(request), filePerObject_(filePerObject), path_(RequestPath(request)), namer_(path_)
{
}

bool twPointCloudExporter::Export()
{
  if (!app_ || !app_->GetDataBaseMgr())
    return false;
  // An unknown layout is refused before a file is touched.
  const int layout = request_.columnLayout;
  // A mesh export does not use the layout, so the value is not tested for it.
  if (!request_.asMesh && (layout < kCounted || layout > kVertexList))
    return false;
  held_ = twSceneContents::Of(app_->GetDataBaseMgr());
  if (filePerObject_ && !ChoosesAnything())
    return Refuse();
  bool exported = false;
  if (request_.asMesh && request_.asPointCloud && !filePerObject_)
    exported = ExportMeshesAndPointSets();
  else
    exported = request_.asMesh ? ExportMeshes() : ExportPointSets();
  if (!exported)
    return false;
  // Per object the meshes go alone: the clouds asked for beside them are
  // named as left out.
  if (request_.asMesh && request_.asPointCloud && filePerObject_) {
    twSceneContents clouds;
    clouds.pointClouds = twSceneContents::Of(app_->GetDataBaseMgr(), request_.selectedOnly != 0).pointClouds;
    if (clouds.Any())
      twFileNotice::PostNotCarried(app_, twFileNotice::kLeftOut, path_, clouds);
  }
  return true;
}

// Ends an export that would write nothing. The result is false even when the scene is empty and no
// notice is posted.
bool twPointCloudExporter::Refuse()
{
  if (held_.Any())
    twFileNotice::PostNotCarried(app_, twFileNotice::kNotCarried, path_, held_);
  return false;
}

bool twPointCloudExporter::CloseShared()
{
  // The one file would hold none of what the scene holds: it is dropped
  // and whatever was at the path stays.
  if (written_ == 0 && held_.Any()) {
    writer_.Discard();
    return Refuse();
  }
  // An empty scene comes here too and gets its file, though nothing was written.
  return writer_.Close();
}

// Goes through the same objects with the same tests as the export loops, and must change with
// them. One live element in one chosen object is enough.
bool twPointCloudExporter::ChoosesAnything()
{
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  bool chosen = false;
  int index = -1;
  if (request_.asMesh) {
    twSurfaceMgr* meshes = database->GetSurfaceMgr();
    for (bool more = meshes && meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
      twTriMesh* mesh = meshes->GetMesh(index);
      if (!mesh || mesh->GetKind() != kMeshes)
        continue;
      chosen = true;
      if (twPointSet* vertices = mesh->GetPointSetSlot(0); vertices && vertices->GetNumLiveElements() > 0)
        return true;
    }
    // A scene that holds nothing still writes its empty meshes' files.
    return chosen && !held_.Any();
  }
  const int layout = request_.columnLayout;
  twPointMgr* points = database->GetPointMgr();
  for (bool more = points && points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
    twPointSet* set = ChosenPointSet(*points, index);
    if (!set)
      continue;
    chosen = true;
    // The slice layout writes only members of slices, so live points outside them do not count.
    if (layout == kSlices ? HasSlicePoint(*set) : set->GetNumLiveElements() > 0)
      return true;
  }
  return chosen && !held_.Any();
}

// Null stands for an object to pass over: no set at this index, another kind, or not selected when
// only the selection is asked for.
twPointSet* twPointCloudExporter::ChosenPointSet(twPointMgr& points, int index) const
{
  twPointSet* set = points.GetPointSet(index);
  if (!set || set->GetKind() != kPointSets || (request_.selectedOnly && !set->IsSelected()))
    return nullptr;
  return set;
}

// In per-object mode a failed open or close ends the export at once; files finished before it
// stay.
bool twPointCloudExporter::ExportPointSets()
{
  const int layout = request_.columnLayout;
  twPointMgr* points = app_->GetDataBaseMgr()->GetPointMgr();
  if (!points)
    return false;
  if (!filePerObject_ && !Open(path_))
    return false;
  int index = -1;
  for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
    twPointSet* set = ChosenPointSet(*points, index);
    if (!set)
      continue;
    // Does nothing in shared mode, where the file is already open.
    if (!OpenFor(index, set->GetName()))
      return false;
    switch (layout) {
    case kCounted:
      WriteCounted(*set);
      break;
    case kIntensities:
      WriteIntensities(*set);
      break;
    case kSlices:
      WriteSlices(*set, index);
      break;
    case kVertexList:
      WriteVertexList(*set);
      break;
    }
    // The one writer is used again for the next object, so its file is closed first.
    if (filePerObject_ && !writer_.Close())
      return false;
  }
  return filePerObject_ || CloseShared();
}

bool twPointCloudExporter::ExportMeshes()
{
  // The manager is tested here because WriteMeshes uses it without a test.
  if (!app_->GetDataBaseMgr()->GetSurfaceMgr())
    return false;
  if (!filePerObject_ && !Open(path_))
    return false;
  if (!WriteMeshes())
    return false;
  return filePerObject_ || CloseShared();
}

// Used only for one shared file. One of the two managers may be missing, and the point sets go out
// as bare positions whatever columnLayout says.
bool twPointCloudExporter::ExportMeshesAndPointSets()
{
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twPointMgr* points = database->GetPointMgr();
  if (!database->GetSurfaceMgr() && !points)
    return false;
  if (!Open(path_))
    return false;
  if (database->GetSurfaceMgr() && !WriteMeshes())
    return false;
  if (points) {
    int index = -1;
    for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
      if (twPointSet* set = ChosenPointSet(*points, index))
        WriteVertices(*set);
    }
  }
  return CloseShared();
}

bool twPointCloudExporter::WriteMeshes()
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  int index = -1;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || mesh->GetKind() != kMeshes)
      continue;
    if (!OpenFor(index, mesh->GetName()))
      return false;
    // A mesh without a vertex set writes nothing here, yet still gets its file in per-object mode.
    if (twPointSet* vertices = mesh->GetPointSetSlot(0))
      WriteVertices(*vertices);
    if (filePerObject_ && !writer_.Close())
      return false;
  }
  return true;
}

bool twPointCloudExporter::OpenFor(int index, const wchar_t* name)
{
  if (!filePerObject_)
    return true;
  // An empty name makes the namer fall back to the index form.
  return Open(namer_.FileFor(index, name ? name : L"", request_.fileNameFromObject != 0));
}

bool twPointCloudExporter::Open(const std::wstring& path)
{
  const std::string file = twWideToUtf8(path);
  if (writer_.Open(file))
    return true;
  std::printf("Open file %s failes, abort loading...\n", file.c_str());
  return false;
}

void twPointCloudExporter::WriteCounted(twPointSet& set)
{
  // A column needs both the request and the data: colours asked for from a set without them are
  // left out of its lines.
  const bool colours = request_.withColors && set.HasAttribute(kColours);
  const bool normals = request_.withNormals && set.HasNormals(0);
  writer_.Count(set.GetNumLiveElements());
  ForEachUsed(set, [&](int i) {
    ++written_;
    const twVec3f& p = *set.GetPoint(i);
    if (colours && normals)
      writer_.PointColourNormal(p, *set.GetColour(i), set.GetNormal(i, 0));
    else if (colours)
      writer_.PointColour(p, *set.GetColour(i));
    else if (normals)
      writer_.PointNormal(p, set.GetNormal(i, 0));
    else
      writer_.Point(p);
  });
}

void twPointCloudExporter::WriteIntensities(twPointSet& set)
{
  const bool colours = request_.withColors && set.HasAttribute(kColours);
  // The intensity column is written in any case, as 0 without colour indices. An index of 3000
  // gives 952, and 0 gives -2048.
  const bool indices = set.HasAttribute(kColourIndices);
  writer_.Count(set.GetNumLiveElements());
  ForEachUsed(set, [&](int i) {
    ++written_;
    // The colour-table index back on the scale centred at 0.
    const int intensity = indices ? static_cast<int16_t>(set.GetValueUShort(kColourIndices, i)) - 2048 : 0;
    if (colours)
      writer_.PointIntensityColour(*set.GetPoint(i), intensity, *set.GetColour(i));
    else
      writer_.PointIntensity(*set.GetPoint(i), intensity);
  });
}

void twPointCloudExporter::WriteSlices(twPointSet& set, int index)
{
  // The sort task may fill or renew the slice lists; without it the set
  // keeps the slices it has.
  if (twTaskMgr* tasks = app_->GetTaskMgr()) {
    auto* sort = new twTaskDataPointCloudSort;
    // This reference keeps the record alive until RunTaskDirect returns; Release then gives it up.
    sort->AddRef();
    sort->objectIndex = index;
    tasks->RunTaskDirect(twTaskDataPointCloudSort::kTaskId, sort);
    sort->Release();
  }
  const bool levelAsZ = app_->GetBooleanFlag(kFlagSliceLevelAsZ);
  const int count = set.GetNumElements();
  // Read after the sort, which may have changed the slices.
  const int slices = set.GetNumSlices();
  std::vector<twVec3f> members;
  for (int slice = 0; slice < slices; ++slice) {
    const float level = set.GetSliceLevel(slice);
    const std::vector<int>* list = set.GetSlicePoints(slice);
    if (!list)
      continue;
    // Slice lists are not kept in step with deletions: a member that is
    // gone is not written.
    members.clear();
    for (int member : *list)
      if (member >= 0 && member < count && set.IsElementUsed(member))
        members.push_back(*set.GetPoint(member));
    written_ += members.size();
    // Chain order always writes the slice level as z; otherwise each point keeps its own z unless
    // the flag asks for the level.
    if (request_.sliceChainOrder) {
      for (const twVec3f& p : twSliceChainOrder::Order(members))
        writer_.SlicePoint(p.x, p.y, level);
    }
    else {
      for (const twVec3f& p : members)
        writer_.SlicePoint(p.x, p.y, levelAsZ ? level : p.z);
    }
  }
}

// Applies the same member test as WriteSlices and stops at the first hit.
bool twPointCloudExporter::HasSlicePoint(twPointSet& set)
{
  const int count = set.GetNumElements();
  for (int slice = 0; slice < set.GetNumSlices(); ++slice)
    if (const std::vector<int>* list = set.GetSlicePoints(slice))
      for (int member : *list)
        if (member >= 0 && member < count && set.IsElementUsed(member))
          return true;
  return false;
}

void twPointCloudExporter::WriteVertexList(twPointSet& set)
{
  writer_.VertexListHead(set.GetNumLiveElements());
  // Numbers count the points written, not the element indices: used elements 0, 2 and 5 become 0,
  // 1 and 2.
  int number = 0;
  ForEachUsed(set, [&](int i) {
    ++written_;
    writer_.VertexListPoint(number++, *set.GetPoint(i));
  });
  writer_.VertexListTail();
}

// Positions only; mesh vertices and the clouds of a combined export both come through here, so
// their lines look alike.
void twPointCloudExporter::WriteVertices(twPointSet& set)
{
  ForEachUsed(set, [&](int i) {
    ++written_;
    writer_.Point(*set.GetPoint(i));
  });
}
