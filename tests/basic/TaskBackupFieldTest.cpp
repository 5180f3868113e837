// The field-backup task driven directly, the way the tool manager drives
// it: a record with an operation code and a scope, on a stand-in kernel
// with the real point-set manager and, once the kernel has one, the real
// mesh manager.  Paging files go to a private temporary folder per test.

#include "FakeKernel.h"
#include "FakeSurfaceMgr.h"
#include "tw2DImageMgr.h"
#include "twAttributeIds.h"
#include "twNeutralObjectMgr.h"
#include "twPluginMaps.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twSharedLibrary.h"
#include "twSurfaceMgr.h"
#include "twTask.h"
#include "twTaskBackupField.h"
#include "twTaskDataBackupField.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#if __has_include("twSurfaceMgrImpl.h")
#include "twSurfaceMgrImpl.h"
// Set only when the header exists, so the same source builds with and without the real mesh
// manager.
#define TW_HAVE_MESH_MANAGER 1
#endif

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using twTypeCode::kMeshes;
using twTypeCode::kPointSets;
using twVertexAttr::kColours;
using twVertexAttr::kPositions;

// Null in a build without the real manager. The fixture then leaves the database's mesh pointer
// null as well, and tests that can do without meshes check for that.
std::unique_ptr<twSurfaceMgr> MakeMeshManager()
{
#ifdef TW_HAVE_MESH_MANAGER
  return std::make_unique<twSurfaceMgrImpl>();
#else
  return nullptr;
#endif
}

// A flag reads as on only while its id is in the set, so a test can suspend and resume the task by
// inserting and clearing.
class BackupApp : public FakeApp {
public:
  std::set<int> flagsOn;
  bool GetBooleanFlag(int id) override { return flagsOn.count(id) != 0; }
};

// The pointers are borrowed, and tests swap them at will. Null stands for a kernel that lacks the
// manager, which is how the failure table reaches those cases.
class BackupDataBase : public FakeDataBaseMgr {
public:
  twPointMgr* points = nullptr;
  twSurfaceMgr* meshes = nullptr;
  tw2DImageMgr* images = nullptr;

  twPointMgr* GetPointMgr() override { return points; }
  twSurfaceMgr* GetSurfaceMgr() override { return meshes; }
  tw2DImageMgr* Get2DImageMgr() override { return images; }
};

// Keeps the layer of every invalidation in call order, so a test can check how often the task
// marked views stale as well as which layer it named.
class TextureLayers : public twNeutralObjectMgr, public tw2DImageMgr {
public:
  std::vector<int> invalidated;
  void InvalidateViewImages(int layer) override { invalidated.push_back(layer); }
};

// Managers whose trash fails: the task must pass the failure on.
class FailingPointTrash : public twPointMgrImpl {
public:
  bool PurgeDeletedObjects() override { return false; }
  bool RestoreDeletedObjects() override { return false; }
};

// Built on the fake and not on the real mesh manager, so the failure table can also run in a build
// that has no real one.
class FailingMeshTrash : public FakeSurfaceMgr {
public:
  bool PurgeDeletedObjects() override { return false; }
  bool RestoreDeletedObjects() override { return false; }
};

using Points = std::vector<twVec3f>;

// The positions of the live elements, in index order.
Points LivePositions(twPointSet* set)
{
  // Values are copied out, so the result stays as it was when the set is edited later. Deleted
  // elements keep their index but are skipped: three points with the last one deleted give a list
  // of two.
  Points out;
  for (int i = 0; i < set->GetNumElements(); ++i)
    if (set->IsElementUsed(i))
      out.push_back(*set->GetPoint(i));
  return out;
}

class BackupFieldTest : public ::testing::Test {
protected:
  BackupFieldTest()
  {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/twBackupFieldTestXXXXXX";
    folder_ = mkdtemp(pattern);
    // The value is copied into a string before setenv runs, since the pointer from getenv may no
    // longer hold it afterwards. The separate flag tells an unset variable from an empty one.
    if (const char* saved = std::getenv("TMPDIR")) {
      hadTmpDir_ = true;
      savedTmpDir_ = saved;
    }
    setenv("TMPDIR", folder_.c_str(), 1);

    app.dataBaseMgr = &database;
    database.points = &points;
    database.images = &images;
    // Managers are registered under their type code as well as through the typed getters, so both
    // ways of looking one up lead to the same object.
    database.UseObjectMgr(kPointSets, &points);
    points.SetApp(&app);
    points.SetTypeCode(kPointSets);
    meshes = MakeMeshManager();
    if (meshes) {
      database.meshes = meshes.get();
      database.UseObjectMgr(kMeshes, meshes.get());
      meshes->SetApp(&app);
      meshes->SetTypeCode(kMeshes);
    }
    task.SetApp(&app);
    task.SetTaskId(twTaskBackupField::kTaskId);
  }

  ~BackupFieldTest() override
  {
    // The managers are emptied while the folder and the redirected TMPDIR are still in place; only
    // then is the variable put back and the folder removed with whatever files are left in it.
    if (meshes)
      meshes->Clear();
    points.Clear();
    if (hadTmpDir_)
      setenv("TMPDIR", savedTmpDir_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }

  // Operation codes come in groups of four, in the order backup, commit, restore, discard: 27 to
  // 30 for deleted point sets, 31 to 34 for deleted meshes, 51 to 54 for point files, 55 to 58 for
  // mesh geometry, 59 to 62 for mesh files and 63 to 66 for vertex colours. Scope 0 goes with
  // point sets, 2 and 3 with meshes. The attribute matters to direct field operations such as 8.
  bool Run(int operation, int scope, int attribute = 0)
  {
    // A new record for each call, so a backup that a later call finds again cannot have travelled
    // in the record.
    twTaskDataBackupField record;
    record.opCode = operation;
    record.objectSelection = scope;
    record.attributeId = attribute;
    return task.Execute(&record);
  }

  // The point manager owns the returned set, and the fixture's Clear call disposes of it. The
  // position attribute is created before the first element, because the loop writes a position as
  // soon as an element is added.
  twPointSet* MakeCloud(const Points& positions)
  {
    const int index = points.GetNewObjectIndex();
    twPointSet* cloud = points.CreatePointSet({index, kPointSets, nullptr, nullptr});
    cloud->CreateAttribute(kPositions);
    for (const twVec3f& p : positions)
      cloud->SetPointXYZ(cloud->AddElement(), p.x, p.y, p.z);
    return cloud;
  }

  // A unit square of two faces in z = 0, admitted by the task's traversal
  // filter (Flag0 set, visible).
  twTriMesh* MakeSquare(int index)
  {
    // The caller picks the index and must not call this without a mesh manager. The manager owns
    // the mesh.
    twTriMesh* mesh = meshes->CreateMesh(index, kMeshes, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(kPositions);
    for (const twVec3f& p : kSquare)
      vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(twFaceAttr::kTriples);
    // Both faces share the diagonal from corner 0 to corner 2 and run the same way round, so their
    // normals agree.
    const int triples[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& f : triples)
      faces->SetFaceVertices(faces->AddElement(), f);
    // Topology is built from the faces, so this has to wait until the triples are filled in.
    mesh->BuildTopology(1, 0, 100);
    mesh->SetFlag0(true, false);
    mesh->SetVisible(true, false);
    return mesh;
  }

  void RequireMeshManager()
  {
    if (!meshes)
      GTEST_SKIP() << "no mesh manager in the kernel yet";
  }

  // The corners go round the square in order, which is what the face triples in MakeSquare rely
  // on.
  static inline const Points kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  static inline const Points kCloud = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};

  // Members are destroyed in reverse order, so the application and the database outlive the
  // managers and the task that were given pointers to them.
  BackupApp app;
  BackupDataBase database;
  twPointMgrImpl points;
  TextureLayers images;
  std::unique_ptr<twSurfaceMgr> meshes;
  twTaskBackupField task;

private:
  std::string folder_;
  std::string savedTmpDir_;
  bool hadTmpDir_ = false;
};

// --- The record and the module ----------------------------------------------------------------

TEST(BackupFieldRecord, FreshRecordsStartFromTheDefaultsAndCopiesKeepTheirReferenceCount)
{
  twTaskBackupField task;
  auto* defaults = dynamic_cast<twTaskDataBackupField*>(task.GetDefaultTaskData());
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults, task.GetDefaultTaskData()) << "one default record per module";
  EXPECT_EQ(defaults->taskId, -1);
  EXPECT_EQ(defaults->targetKind, -1);
  EXPECT_EQ(defaults->runMode, 2);
  EXPECT_EQ(defaults->objectSelection, 2);
  EXPECT_EQ(defaults->report, 0);

  twTaskData* created = task.CreateTaskData();
  auto* fresh = dynamic_cast<twTaskDataBackupField*>(created);
  ASSERT_NE(fresh, nullptr);
  // A new record starts with no references. The AddRef below takes the first one, and the Release
  // at the end of the test gives it back.
  EXPECT_EQ(fresh->refCount, 0);
  EXPECT_EQ(fresh->objectSelection, 2);
  EXPECT_EQ(fresh->targetKind, -1);

  // The fields checked above get other values here, for instance runMode 1 instead of 2 and
  // objectSelection 3 instead of 2, so a field left out of the copy would show.
  twTaskDataBackupField source;
  source.refCount = 7;
  source.status = 3;
  source.targetKind = kMeshes;
  source.flags = 5;
  source.runMode = 1;
  source.opCode = 57;
  source.objectSelection = 3;
  source.attributeId = 33;
  source.spare = 11;
  source.report = 1;
  fresh->AddRef();
  task.CopyTaskData(&source, fresh);
  // Had the count been copied it would read 7, and the single Release at the end would leave 6
  // references that nobody holds.
  EXPECT_EQ(fresh->refCount, 1) << "the destination keeps its own count";
  EXPECT_EQ(fresh->status, 3);
  EXPECT_EQ(fresh->targetKind, kMeshes);
  EXPECT_EQ(fresh->flags, 5);
  EXPECT_EQ(fresh->runMode, 1);
  EXPECT_EQ(fresh->opCode, 57);
  EXPECT_EQ(fresh->objectSelection, 3);
  EXPECT_EQ(fresh->attributeId, 33);
  EXPECT_EQ(fresh->spare, 11);
  EXPECT_EQ(fresh->report, 1);

  twTaskData other;
  other.opCode = 99;
  task.CopyTaskData(&other, fresh);
  EXPECT_EQ(fresh->opCode, 57) << "a record of another class is not copied";
  fresh->Release();
}

TEST(BackupFieldRecord, AnotherRecordClassOrNoApplicationFails)
{
  twTaskBackupField task;
  twTaskDataBackupField record;
  // Operation 27 has nothing to do, so a failure can come only from the missing application or the
  // wrong record class, not from the operation itself.
  record.opCode = 27;
  EXPECT_FALSE(task.Execute(&record)) << "no application to reach the managers";

  FakeKernel kernel;
  task.SetApp(&kernel.app);
  twTaskData other;
  other.opCode = 27;
  EXPECT_FALSE(task.Execute(&other));
  EXPECT_TRUE(task.Execute(&record));
}

TEST(BackupFieldModule, OffersAFreshBackupTaskUnderIdOne)
{
  twSharedLibrary module;
  ASSERT_TRUE(module.Open(TW_BASIC_PLUGIN)) << module.Error();
  auto tasks = module.Function<twGetTaskMapFn>("GetTaskMap");
  ASSERT_NE(tasks, nullptr);
  // Both maps are copied, so the second call cannot change what the first one returned and the
  // task pointers can be compared.
  const twTaskMap first = *tasks();
  const twTaskMap second = *tasks();
  ASSERT_EQ(first.count(twTaskBackupField::kTaskId), 1u);
  ASSERT_EQ(second.count(twTaskBackupField::kTaskId), 1u);
  EXPECT_NE(first.at(twTaskBackupField::kTaskId), second.at(twTaskBackupField::kTaskId))
      << "a fresh task on every call";

  // The module's records are recognised here: the tool manager casts them.
  twTaskData* record = second.at(twTaskBackupField::kTaskId)->CreateTaskData();
  // The cast works only if the module and this program agree on the record's type, which is not a
  // given across a library boundary.
  EXPECT_NE(dynamic_cast<twTaskDataBackupField*>(record), nullptr);
  record->AddRef();
  record->Release();
  // Whoever asks owns what the factory made.
  for (const twTaskMap* made : {&first, &second})
    for (const auto& [id, task] : *made)
      delete task;

  module.Detach();
}

// --- Point sets ---------------------------------------------------------------------------------

TEST_F(BackupFieldTest, DeletedPointSetsComeBackOnRestoreUntilPurged)
{
  struct Row {
    const char* name;
    int purge;
  };
  // Commit and discard both empty the trash, so the same steps must hold for either code.
  for (const Row row : {Row{"commit", 28}, Row{"discard", 30}}) {
    SCOPED_TRACE(row.name);
    const int index = MakeCloud(kCloud)->GetIndex();
    ASSERT_TRUE(Run(27, 0));
    ASSERT_TRUE(points.DeleteObject(index, true));
    // Drops whatever the creation and the deletion have recorded, so the checks below see the
    // restore alone.
    images.invalidated.clear();

    ASSERT_TRUE(Run(29, 0));
    EXPECT_TRUE(points.HasObject(index)) << "the restore puts the trashed set back";
    // Made stale by the restore, and again by the cloud coming back.
    EXPECT_FALSE(images.invalidated.empty());
    // The number of calls is left open; what counts is that every one of them names layer 8.
    EXPECT_EQ(std::count(images.invalidated.begin(), images.invalidated.end(), 8),
              std::ptrdiff_t(images.invalidated.size()));

    ASSERT_TRUE(points.DeleteObject(index, true));
    ASSERT_TRUE(Run(row.purge, 0));
    // Restoring from an empty trash still succeeds, so only the missing object shows that the
    // purge took effect.
    ASSERT_TRUE(Run(29, 0));
    EXPECT_FALSE(points.HasObject(index)) << "nothing is left to restore after the purge";
  }
}

TEST_F(BackupFieldTest, PointCloudFileBackupRestoresPositionsAndDeletedPoints)
{
  twPointSet* cloud = MakeCloud(kCloud);
  twPointSet* other = MakeCloud({{7, 7, 7}});
  ASSERT_TRUE(Run(51, 0));

  // Three kinds of damage in two sets: a moved point, a deleted point and a change to the second
  // cloud. One restore has to undo them all.
  cloud->SetPointXYZ(1, 9, 9, 9);
  cloud->DeleteElement(2);
  other->SetPointXYZ(0, 0, 0, 0);
  images.invalidated.clear();
  ASSERT_TRUE(Run(53, 0));
  EXPECT_EQ(LivePositions(cloud), kCloud);
  EXPECT_EQ(LivePositions(other), (Points{{7, 7, 7}}));
  // One invalidation for the whole walk, although two clouds were restored.
  EXPECT_EQ(images.invalidated, std::vector<int>{8});

  // A second undo before any commit finds the same backup.
  cloud->SetPointXYZ(0, 5, 5, 5);
  ASSERT_TRUE(Run(53, 0));
  EXPECT_EQ(LivePositions(cloud), kCloud);

  // The commit takes the edited state as the new backup; the discard
  // keeps the data as it is.
  cloud->SetPointXYZ(0, 5, 5, 5);
  ASSERT_TRUE(Run(52, 0));
  cloud->SetPointXYZ(1, 6, 6, 6);
  ASSERT_TRUE(Run(53, 0));
  // Point 0 keeps the (5, 5, 5) it had at the commit, while point 1 goes back from (6, 6, 6) to
  // (1, 2, 3), since that edit came after the commit.
  EXPECT_EQ(LivePositions(cloud), (Points{{5, 5, 5}, {1, 2, 3}, {4, 5, 6}}));
  ASSERT_TRUE(Run(54, 0));
  EXPECT_EQ(LivePositions(cloud), (Points{{5, 5, 5}, {1, 2, 3}, {4, 5, 6}}));
}

TEST_F(BackupFieldTest, APointCloudThatCannotPageInFailsTheBackupAndTheRestore)
{
  twPointSet* stranded = MakeCloud(kCloud);
  twPointSet* healthy = MakeCloud({{7, 7, 7}});
  // State 0 means that the data has left memory, so from here on the set depends on its paging
  // file.
  stranded->SetMemoryState(0);
  ASSERT_EQ(stranded->GetMemoryState(), 0);
  // Its paging file is gone: the data cannot come back.
  for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR")))
    fs::remove(entry.path());

  // The result is false because of the stranded set alone. The walk does not stop there, so the
  // healthy cloud gets its backup in this same call.
  EXPECT_FALSE(Run(51, 0));
  EXPECT_FALSE(Run(53, 0));
  // The other clouds are still backed up and restored.
  healthy->SetPointXYZ(0, 1, 1, 1);
  // The call must fail again, and yet the edit to the healthy cloud has to be undone.
  ASSERT_FALSE(Run(53, 0));
  EXPECT_EQ(LivePositions(healthy), (Points{{7, 7, 7}}));
}

// --- Suspension, managers and scopes ------------------------------------------------------------

TEST_F(BackupFieldTest, SuspendFlagLeavesEveryFieldAlone)
{
  twPointSet* cloud = MakeCloud(kCloud);
  const int trashed = MakeCloud(kCloud)->GetIndex();
  ASSERT_TRUE(Run(51, 0));
  cloud->SetPointXYZ(0, 9, 9, 9);
  ASSERT_TRUE(points.DeleteObject(trashed, true));
  // The mesh half is optional, so the point-set half is tested in a build without a mesh manager
  // too.
  twTriMesh* mesh = meshes ? MakeSquare(1) : nullptr;
  if (mesh) {
    ASSERT_TRUE(Run(55, 2));
    mesh->GetPointSetSlot(0)->SetPointXYZ(2, 5, 5, 5);
  }
  images.invalidated.clear();

  app.flagsOn.insert(twTaskBackupField::kSuspendFlag);
  // The purge comes last on purpose. If it had run despite the flag, the restore at the end of the
  // test would find an empty trash.
  for (int operation : {53, 29, 28})
    EXPECT_TRUE(Run(operation, 0)) << operation;
  // These codes answer true even without a mesh manager, because the suspension is decided before
  // any manager is needed.
  for (int operation : {57, 58, 33, 61, 65, 8})
    EXPECT_TRUE(Run(operation, 2, kPositions)) << operation;
  EXPECT_TRUE(Run(57, 0)) << "even a scope the walks do not know";
  EXPECT_EQ(LivePositions(cloud)[0], (twVec3f{9, 9, 9}));
  EXPECT_FALSE(points.HasObject(trashed));
  EXPECT_TRUE(images.invalidated.empty());
  if (mesh) {
    EXPECT_EQ(*mesh->GetPointSetSlot(0)->GetPoint(2), (twVec3f{5, 5, 5}));
  }

  app.flagsOn.clear();
  ASSERT_TRUE(Run(29, 0));
  EXPECT_TRUE(points.HasObject(trashed)) << "the trash was kept while suspended";
}

TEST_F(BackupFieldTest, MissingOrFailingManagersAreReported)
{
  FailingPointTrash failingPoints;
  failingPoints.SetApp(&app);
  FailingMeshTrash failingMeshes;
  // A null manager in a row means that the database offers none of that kind.
  struct Row {
    const char* name;
    twPointMgr* points;
    twSurfaceMgr* meshes;
    int operation;
    int scope;
    bool expected;
  };
  // Purges, restores, backups and direct field operations need their manager and fail without it.
  // Codes 27, 31, 54 and 62 have no work to do and succeed with no manager at all. In the last row
  // the manager exists but holds no mesh, and an empty walk counts as success.
  const Row rows[] = {
      {"point purge fails", &failingPoints, nullptr, 28, 0, false},
      {"point discard fails", &failingPoints, nullptr, 30, 0, false},
      {"point restore fails", &failingPoints, nullptr, 29, 0, false},
      {"mesh purge fails", nullptr, &failingMeshes, 32, 2, false},
      {"mesh discard fails", nullptr, &failingMeshes, 34, 2, false},
      {"mesh restore fails", nullptr, &failingMeshes, 33, 2, false},
      {"no point manager: purge", nullptr, nullptr, 28, 0, false},
      {"no point manager: restore", nullptr, nullptr, 29, 0, false},
      {"no point manager: file backup", nullptr, nullptr, 51, 0, false},
      {"no point manager: file restore", nullptr, nullptr, 53, 0, false},
      {"no mesh manager: purge", nullptr, nullptr, 32, 2, false},
      {"no mesh manager: restore", nullptr, nullptr, 33, 2, false},
      {"no mesh manager: geometry", nullptr, nullptr, 55, 2, false},
      {"no mesh manager: file backup", nullptr, nullptr, 59, 2, false},
      {"no mesh manager: colours", nullptr, nullptr, 65, 2, false},
      {"no mesh manager: direct field operation", nullptr, nullptr, 8, 2, false},
      {"nothing to do for deleted point sets", nullptr, nullptr, 27, 0, true},
      {"nothing to do for deleted meshes", nullptr, nullptr, 31, 2, true},
      {"nothing to discard of point files", nullptr, nullptr, 54, 0, true},
      {"nothing to discard of mesh files", nullptr, nullptr, 62, 2, true},
      {"walks over no mesh succeed", nullptr, &failingMeshes, 57, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Replaces the fixture's own managers, so each row sees just the two it names.
    database.points = row.points;
    database.meshes = row.meshes;
    EXPECT_EQ(Run(row.operation, row.scope), row.expected);
  }
}

TEST_F(BackupFieldTest, NoImageManagerStillRestores)
{
  // Without an image manager there are no views to mark stale; that step must be passed over and
  // not turn the restore into a failure.
  database.images = nullptr;
  const int index = MakeCloud(kCloud)->GetIndex();
  ASSERT_TRUE(points.DeleteObject(index, true));
  EXPECT_TRUE(Run(29, 0));
  EXPECT_TRUE(points.HasObject(index));
}

TEST_F(BackupFieldTest, AScopeTheWalksDoNotKnowTouchesNothing)
{
  twPointSet* cloud = MakeCloud(kCloud);
  // The backup is taken under a valid scope, so the failing restore below has something it could
  // have put back.
  ASSERT_TRUE(Run(51, 0));
  cloud->SetPointXYZ(0, 9, 9, 9);
  EXPECT_FALSE(Run(53, 2)) << "the point-set walk takes scope 0 only";
  EXPECT_EQ(LivePositions(cloud)[0], (twVec3f{9, 9, 9}));
  if (!meshes)
    return;
  twTriMesh* mesh = MakeSquare(1);
  ASSERT_TRUE(Run(55, 2));
  mesh->GetPointSetSlot(0)->SetPointXYZ(2, 5, 5, 5);
  // The mesh walk knows scopes 2 and 3. Any of these others must fail before a mesh is touched.
  for (int scope : {0, 1, 4})
    EXPECT_FALSE(Run(57, scope)) << scope;
  EXPECT_EQ(*mesh->GetPointSetSlot(0)->GetPoint(2), (twVec3f{5, 5, 5}));
}

// --- Meshes -------------------------------------------------------------------------------------

TEST_F(BackupFieldTest, MeshGeometryRestoreBringsPositionsAndTheBoxBack)
{
  RequireMeshManager();
  twTriMesh* mesh = MakeSquare(1);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_TRUE(Run(55, 2));

  vertices->SetPointXYZ(2, 3, 4, 5);
  mesh->ResetBoundingBox();
  images.invalidated.clear();
  ASSERT_TRUE(Run(57, 2));
  EXPECT_EQ(LivePositions(vertices), kSquare);
  EXPECT_EQ(images.invalidated, std::vector<int>{8});
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  // The edit moved corner 2 to (3, 4, 5), so a box left over from it would reach that far. The
  // restored square ends at (1, 1, 0).
  EXPECT_EQ(box.max, (twVec3f{1, 1, 0})) << "the box is recomputed after the restore";

  // The commit takes a fresh backup; the discard drops it, so a later
  // restore finds nothing to put back.
  vertices->SetPointXYZ(0, -1, -1, 0);
  ASSERT_TRUE(Run(56, 2));
  vertices->SetPointXYZ(1, 2, 0, 0);
  ASSERT_TRUE(Run(57, 2));
  // Corner 0 stays at (-1, -1, 0), where the commit found it; corner 1 was moved to (2, 0, 0)
  // after the commit and comes back to (1, 0, 0).
  EXPECT_EQ(LivePositions(vertices), (Points{{-1, -1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  ASSERT_TRUE(Run(58, 2));
  vertices->SetPointXYZ(1, 2, 0, 0);
  ASSERT_TRUE(Run(57, 2));
  EXPECT_EQ(*vertices->GetPoint(1), (twVec3f{2, 0, 0}));
}

TEST_F(BackupFieldTest, VertexColoursRestoreThroughTheGroupAndTheDirectOperation)
{
  RequireMeshManager();
  twTriMesh* mesh = MakeSquare(1);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(kColours);
  TData32 red;
  red.rgba = {255, 0, 0, 255};
  TData32 blue;
  blue.rgba = {0, 0, 255, 255};
  for (int i = 0; i < 4; ++i)
    vertices->SetColour(i, &red);
  // The word holds all four channels, so one comparison covers the whole colour.
  auto colourOf = [&](int i) { return vertices->GetColour(i)->word; };

  ASSERT_TRUE(Run(63, 2));
  vertices->SetColour(1, &blue);
  // A position is changed along with the colour, to show that the colour group leaves other
  // attributes alone.
  vertices->SetPointXYZ(3, 0, 2, 0);
  ASSERT_TRUE(Run(65, 2));
  EXPECT_EQ(colourOf(1), red.word);
  EXPECT_EQ(*vertices->GetPoint(3), (twVec3f{0, 2, 0})) << "only the colours belong to this group";

  // Operation 8 with attribute 33 is a direct vertex-attribute restore;
  // operation 5 is a field operation type that does nothing.
  vertices->SetColour(2, &blue);
  EXPECT_TRUE(Run(5, 2, kColours));
  EXPECT_EQ(colourOf(2), blue.word);
  // This reads the backup taken by operation 63, which the restore by 65 has not used up.
  EXPECT_TRUE(Run(8, 2, kColours));
  EXPECT_EQ(colourOf(2), red.word);

  ASSERT_TRUE(Run(66, 2));
  vertices->SetColour(0, &blue);
  ASSERT_TRUE(Run(65, 2));
  EXPECT_EQ(colourOf(0), blue.word) << "the discarded backup restores nothing";
}

TEST_F(BackupFieldTest, OnlyAdmittedMeshesAreBackedUpAndRestored)
{
  RequireMeshManager();
  twTriMesh* selected = MakeSquare(1);
  twTriMesh* unselected = MakeSquare(2);
  twTriMesh* hidden = MakeSquare(3);
  hidden->SetVisible(false, false);
  // The hidden mesh is selected as well, so under scope 3 it can be skipped only for being hidden
  // and not for lack of selection.
  meshes->SelectObject(1, false);
  meshes->SelectObject(3, false);

  // Scope 2 takes every visible mesh, scope 3 only those that are also selected.
  for (int scope : {2, 3}) {
    SCOPED_TRACE(scope);
    ASSERT_TRUE(Run(55, scope));
    for (twTriMesh* mesh : {selected, unselected, hidden})
      mesh->GetPointSetSlot(0)->SetPointXYZ(0, 0, 0, 7);
    ASSERT_TRUE(Run(57, scope));
    EXPECT_EQ(*selected->GetPointSetSlot(0)->GetPoint(0), (twVec3f{0, 0, 0}));
    // Under scope 2 the unselected mesh returns to z = 0; under scope 3 the walk passes it by and
    // the edit to z = 7 stays.
    EXPECT_EQ(*unselected->GetPointSetSlot(0)->GetPoint(0), (twVec3f{0, 0, scope == 2 ? 0.0f : 7.0f}));
    EXPECT_EQ(*hidden->GetPointSetSlot(0)->GetPoint(0), (twVec3f{0, 0, 7})) << "hidden meshes are skipped";
    // Puts all three meshes back by hand, since the skipped ones still carry the edit, so that the
    // next scope starts from the same square.
    for (twTriMesh* mesh : {selected, unselected, hidden})
      mesh->GetPointSetSlot(0)->SetPointXYZ(0, 0, 0, 0);
    // Discards under the wider scope 2 in both rounds, which also reaches the unselected mesh.
    ASSERT_TRUE(Run(58, 2));
  }
}

TEST_F(BackupFieldTest, DeletedMeshesComeBackOnRestoreUntilPurged)
{
  RequireMeshManager();
  struct Row {
    const char* name;
    int purge;
  };
  for (const Row row : {Row{"commit", 32}, Row{"discard", 34}}) {
    SCOPED_TRACE(row.name);
    MakeSquare(1);
    ASSERT_TRUE(Run(31, 2));
    ASSERT_TRUE(meshes->DeleteObject(1, true));
    images.invalidated.clear();
    ASSERT_TRUE(Run(33, 2));
    // The mesh is looked up again by its index, not through a pointer kept from before the
    // deletion, and must be there before its vertices are read.
    ASSERT_NE(meshes->FindMesh(1), nullptr);
    EXPECT_EQ(LivePositions(meshes->FindMesh(1)->GetPointSetSlot(0)), kSquare);
    EXPECT_EQ(images.invalidated, std::vector<int>{8});

    ASSERT_TRUE(meshes->DeleteObject(1, true));
    ASSERT_TRUE(Run(row.purge, 2));
    ASSERT_TRUE(Run(33, 2));
    EXPECT_EQ(meshes->FindMesh(1), nullptr);
  }
}

TEST_F(BackupFieldTest, MeshFileUndoTwiceWithoutCommitReadsTheSameData)
{
  RequireMeshManager();
  twTriMesh* mesh = MakeSquare(1);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Mesh paging exists once a released mesh leaves the resident state.
  mesh->SwapOut(0, true);
  // State 4 is the resident one. A mesh that still reports it after the release does not page, and
  // the file operations would have nothing to work with.
  const bool paging = mesh->GetMemoryState() != 4;
  // Brings the data back before the state is judged, so the mesh is whole for the backup that
  // follows.
  mesh->SwapIn();
  if (!paging)
    GTEST_SKIP() << "meshes do not page yet";
  ASSERT_EQ(LivePositions(vertices), kSquare);

  ASSERT_TRUE(Run(59, 2));
  vertices->SetPointXYZ(2, 4, 4, 4);
  ASSERT_TRUE(Run(61, 2));
  EXPECT_EQ(LivePositions(vertices), kSquare);
  vertices->SetPointXYZ(2, 6, 6, 6);
  // No commit or new backup lies between the two restores, so the first one must leave the backup
  // file readable.
  ASSERT_TRUE(Run(61, 2));
  EXPECT_EQ(LivePositions(vertices), kSquare);
  EXPECT_EQ(mesh->GetMemoryState(), 4) << "the backup leaves the mesh resident";
}

}  // namespace

// Later sources of a unity batch must not see this file's probe.
#undef TW_HAVE_MESH_MANAGER
