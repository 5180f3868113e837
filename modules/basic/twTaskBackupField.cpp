// The field-backup task.  Every operation reaches the data through the
// database manager's point-set, mesh and image managers; the mesh field
// operations are one functor (MeshFieldsFunc) applied with a list of
// (operation type, attribute) steps, the paging-file operations one functor
// per kind of object.
//
// Failures: the objects' backup calls answer nothing, so a failure can only
// show where a manager answers false or where an object's paging leaves it
// paged out.  Such failures do not stop the walk: the other objects are
// still backed up or restored, and the task answers false at the end.

#include "twTaskBackupField.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMeshFunc.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twPointSetFunc.h"
#include "twSurfaceMgr.h"
#include "twTaskDataBackupField.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <span>
#include <type_traits>

namespace {

using twTypeCode::kMeshes;
using twTypeCode::kPointSets;

// Vertex attributes of the field groups; -1 is the element count and the
// free list of a set.
constexpr int kCountAndFreeList = -1;
using twVertexAttr::kColours;
using twVertexAttr::kNormals;
using twVertexAttr::kPackedNormals;
using twVertexAttr::kPositions;

// Built when the module is loaded; commands edit it in place.
twTaskDataBackupField g_backupFieldDefaults;

// Paging states 0 and 1 mean that data lives only in the paging file.
bool IsPagedOut(int memoryState) { return memoryState == 0 || memoryState == 1; }

// Writes the object's data into its paging file and keeps it in memory.
// Our paging interface gives no answer, so the one failure that can be seen
// is an object left paged out (it could not come back before the write).
template <class Pageable>
bool CopyToPagingFile(Pageable* object)
{
  if constexpr (std::is_same_v<decltype(object->SwapOut(0, false)), bool>)
    return object->SwapOut(0, false);
  else {
    object->SwapOut(0, false);
    return !IsPagedOut(object->GetMemoryState());
  }
}

template <class Pageable>
bool ReadFromPagingFile(Pageable* object)
{
  if constexpr (std::is_same_v<decltype(object->SwapIn()), bool>)
    return object->SwapIn();
  else {
    object->SwapIn();
    return !IsPagedOut(object->GetMemoryState());
  }
}

// One field operation on one mesh, V its vertex set and F its face set:
//
//   type  0 / 8 / 16   V: back up / restore / drop the backup of the attribute
//   type  1 / 9 / 17   V: save / restore / clear the saved element selection
//   type  2 / 10 / 18  F: as 0 / 8 / 16
//   type  3 / 11 / 19  F: as 1 / 9 / 17
//   type 24, 25        normals recomputed, face and vertex fans repaired
//   type 26            bounding box recomputed
//
// Other types do nothing.  A mesh without its vertex or face set cannot
// take part in a backup and counts as a failure.
class MeshFieldsFunc : public twMeshFunc {
public:
  MeshFieldsFunc(int type, int attribute) : type_(type), attribute_(attribute) {}

  void Apply(int) override
  {
    if (!mesh) {
      failed = true;
      return;
    }
    if (type_ == 24 || type_ == 25) {
      mesh->UpdateNormals(true, true, true);
      return;
    }
    if (type_ == 26) {
      mesh->ResetBoundingBox();
      return;
    }
    const int step = type_ >> 3;  // 0 back up, 1 restore, 2 drop
    const int target = type_ & 7;  // bit 1: face set, bit 0: selection
    if (type_ < 0 || step > 2 || target > 3)
      return;
    twIndexedSet* set = (target & 2) ? static_cast<twIndexedSet*>(mesh->GetTriSet())
                                     : static_cast<twIndexedSet*>(mesh->GetPointSetSlot(0));
    if (!set) {
      failed = true;
      return;
    }
    if (target & 1) {
      if (step == 0)
        set->SaveSelection();
      else if (step == 1)
        set->RestoreSelection();
      else
        set->ClearSavedSelection();
    } else {
      if (step == 0)
        set->BackupAttribute(attribute_);
      else if (step == 1)
        set->RestoreAttribute(attribute_);
      else
        set->DeleteAttributeBackup(attribute_);
    }
  }

  bool failed = false;

private:
  int type_;
  int attribute_;
};

// Point clouds into / out of their paging files.  A point set drops its
// file when it pages back in, so after a restore the restored data is
// written again: an undo repeated before the next commit must find the same
// backup instead of none.
class PointSetFileFunc : public twPointSetFunc {
public:
  explicit PointSetFileFunc(bool restore) : restore_(restore) {}

  void Apply(int, int, int) override
  {
    if (!pointSet) {
      failed = true;
      return;
    }
    if (!restore_) {
      failed = !CopyToPagingFile(pointSet) || failed;
      return;
    }
    const bool restored = ReadFromPagingFile(pointSet);
    failed = !(restored && CopyToPagingFile(pointSet)) || failed;
  }

  bool failed = false;

private:
  bool restore_;
};

// Meshes into / out of their paging files; a mesh keeps its file until the
// next backup replaces it.
class MeshFileFunc : public twMeshFunc {
public:
  explicit MeshFileFunc(bool restore) : restore_(restore) {}

  void Apply(int) override
  {
    const bool ok = mesh && (restore_ ? ReadFromPagingFile(mesh) : CopyToPagingFile(mesh));
    failed = !ok || failed;
  }

  bool failed = false;

private:
  bool restore_;
};

struct FieldStep {
  int type;
  int attribute;
};

constexpr FieldStep kGeometryBackup[] = {
    {0, kPositions}, {0, kNormals}, {0, kPackedNormals}, {0, kCountAndFreeList}, {2, kCountAndFreeList}};
constexpr FieldStep kGeometryRestore[] = {{8, kPositions},         {8, kNormals},
                                          {8, kPackedNormals},     {8, kCountAndFreeList},
                                          {10, kCountAndFreeList}, {26, kCountAndFreeList}};
constexpr FieldStep kGeometryDiscard[] = {{16, kPositions},         {16, kNormals},
                                          {16, kPackedNormals},     {16, kCountAndFreeList},
                                          {18, kCountAndFreeList}, {26, kCountAndFreeList}};
constexpr FieldStep kColourBackup[] = {{0, kColours}, {0, kCountAndFreeList}};
constexpr FieldStep kColourRestore[] = {{8, kColours}};
constexpr FieldStep kColourDiscard[] = {{16, kColours}, {16, kCountAndFreeList}};

// One run of Execute: the managers it found and the record it serves.
class BackupRun {
public:
  BackupRun(twApp* app, const twTaskDataBackupField& record) : app_(app), record_(record)
  {
    twDataBaseMgr* database = app->GetDataBaseMgr();
    if (!database)
      return;
    points_ = database->GetPointMgr();
    meshes_ = database->GetSurfaceMgr();
    images_ = database->Get2DImageMgr();
  }

  bool Run()
  {
    if (meshes_)
      meshes_->SetTraversalFilter(true, true, false);

    switch (const int code = record_.opCode) {
    case 27:
    case 31:
      // Deleted objects wait in their manager's trash already.
      return true;
    case 28:
    case 30:
      return points_ && points_->PurgeDeletedObjects();
    case 29:
      InvalidateTextures();
      return points_ && points_->RestoreDeletedObjects();
    case 32:
    case 34:
      return meshes_ && meshes_->PurgeDeletedObjects();
    case 33:
      InvalidateTextures();
      return meshes_ && meshes_->RestoreDeletedObjects();
    case 51:
    case 52:
      return WalkPointSetFiles(false);
    case 53:
      InvalidateTextures();
      return WalkPointSetFiles(true);
    case 54:
    case 62:
      // The paging files are replaced by the next backup.
      return true;
    case 55:
    case 56:
      return ApplyFieldSteps(kGeometryBackup, true);
    case 57:
      InvalidateTextures();
      return ApplyFieldSteps(kGeometryRestore, true);
    case 58:
      return ApplyFieldSteps(kGeometryDiscard, false);
    case 59:
    case 60:
      return WalkMeshFiles(false);
    case 61:
      InvalidateTextures();
      return WalkMeshFiles(true);
    case 63:
    case 64:
      return ApplyFieldSteps(kColourBackup, false);
    case 65:
      return ApplyFieldSteps(kColourRestore, false);
    case 66:
      return ApplyFieldSteps(kColourDiscard, false);
    default: {
      const FieldStep direct[] = {{code, record_.attributeId}};
      return ApplyFieldSteps(direct, false);
    }
    }
  }

private:
  // Mesh walk mode of the record's scope: 0 all meshes, 1 the selected
  // ones; -1 for a scope that names no meshes.
  int MeshMode() const
  {
    switch (record_.objectSelection) {
    case 2: return 0;
    case 3: return 1;
    default: return -1;
    }
  }

  void InvalidateTextures()
  {
    if (images_)
      images_->InvalidateMeshTextures(tw2DImageMgr::kAllChannels);
  }

  // A scope outside the walk's table touches nothing: walking every mesh
  // instead could restore or drop backups the caller did not mean.
  bool ApplyFieldSteps(std::span<const FieldStep> steps, bool framesProgress)
  {
    const int mode = MeshMode();
    if (!meshes_ || mode < 0)
      return false;
    const bool report = framesProgress && record_.report != 0;
    if (framesProgress) {
      if (report) {
        app_->SetProgressRange(100);
        meshes_->SetProgressRange(true, 1, 50);
      } else {
        meshes_->SetProgressRange(false, 0, 0);
        app_->EndProgress();
      }
    }
    bool ok = true;
    bool first = true;
    for (const FieldStep& step : steps) {
      if (report && !first)
        meshes_->SetProgressRange(true, 51, 100);
      first = false;
      MeshFieldsFunc func(step.type, step.attribute);
      meshes_->ApplyMeshFunc(&func, mode, kMeshes, nullptr, 1);
      ok = ok && !func.failed;
    }
    if (report) {
      meshes_->SetProgressRange(false, 0, 0);
      app_->EndProgress();
    }
    return ok;
  }

  bool WalkMeshFiles(bool restore)
  {
    const int mode = MeshMode();
    if (!meshes_ || mode < 0)
      return false;
    MeshFileFunc func(restore);
    meshes_->ApplyMeshFunc(&func, mode, kMeshes, nullptr, 1);
    return !func.failed;
  }

  bool WalkPointSetFiles(bool restore)
  {
    if (!points_ || record_.objectSelection != 0)
      return false;
    PointSetFileFunc func(restore);
    points_->ApplyPointSetFunc(&func, 0, kPointSets, nullptr, 1);
    return !func.failed;
  }

  twApp* app_;
  const twTaskDataBackupField& record_;
  twPointMgr* points_ = nullptr;
  twSurfaceMgr* meshes_ = nullptr;
  tw2DImageMgr* images_ = nullptr;
};

}  // namespace

twTaskData* twTaskBackupField::CreateTaskData()
{
  auto* record = new twTaskDataBackupField;
  CopyTaskData(&g_backupFieldDefaults, record);
  return record;
}

twTaskData* twTaskBackupField::GetDefaultTaskData() { return &g_backupFieldDefaults; }

void twTaskBackupField::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataBackupField*>(source);
  auto* to = dynamic_cast<twTaskDataBackupField*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->objectSelection = from->objectSelection;
  to->attributeId = from->attributeId;
  to->spare = from->spare;
  to->report = from->report;
}

bool twTaskBackupField::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataBackupField*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  if (app->GetBooleanFlag(kSuspendFlag))
    return true;
  return BackupRun(app, *record).Run();
}
