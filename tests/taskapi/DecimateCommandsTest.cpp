// The decimation commands on the stand-in kernel.  The expected table is
// written from the command descriptions: task 0x2012, the decimation
// record, which record, which operation code, which fields, which flag.
// doDecimateSelectedMesh asks the mesh manager for its selection first: a
// small application, database and mesh manager stand behind twApi_GetApp.

#include "DefaultRecordTest.h"
#include "FakeKernel.h"
#include "FakeSurfaceMgr.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataDecimateMesh.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::Run;
using familyrows::SeedHeader;
using Decimate = twTaskDataDecimateMesh;
using DecimateRow = CommandRow<Decimate>;

constexpr int kDecimateTask = 0x2012;
// What a seeded record holds where the queries read their answers.
constexpr int32_t kSeedFaceCount = 4321;
constexpr float kSeedPercent = -66.25f;

// Values no command writes, so that a field a command sets always shows.
// `boundary` is the one bool: the boundary rows run on both seeds.
void SeedDecimateWith(Decimate& r, bool boundary)
{
  SeedHeader(r);
  r.scope = 77;
  r.meshIndex = 78;
  r.lockBoundary = boundary;
  r.loopCount = -3;
  r.useFaceCount = 55;
  r.method = 56;
  r.percent = kSeedPercent;
  r.faceCount = kSeedFaceCount;
  r.contractLimit = 0.5f;
  r.sliverResolution = 0.75f;
  r.flatnessLimit = 0.125f;
}
void SeedDecimate(Decimate& r) { SeedDecimateWith(r, true); }
void SeedUnlocked(Decimate& r) { SeedDecimateWith(r, false); }

// A mesh manager whose selection the test sets; every other operation is
// neutral.
class SelectionMeshMgr : public FakeSurfaceMgr {
public:
  std::list<int> selection;
  std::list<int>* GetSelectionList() override { return &selection; }
};

class MeshDataBaseMgr : public FakeDataBaseMgr {
public:
  twSurfaceMgr* meshes = nullptr;
  twSurfaceMgr* GetSurfaceMgr() override { return meshes; }
};

// The application the stand-in kernel hands out, with a mesh manager.
struct MeshKernel {
  FakeApp app;
  MeshDataBaseMgr database;
  SelectionMeshMgr meshes;
  MeshKernel()
  {
    app.dataBaseMgr = &database;
    database.meshes = &meshes;
  }
};

MeshKernel& Kernel()
{
  static MeshKernel kernel;
  return kernel;
}

// The stand-in kernel forgets its application at every reset: the call
// hands it over each time, with two meshes selected.
bool DecimateTwoSelectedMeshes()
{
  Kernel().meshes.selection = {4, 9};
  twStubKernel::Get().app = &Kernel().app;
  return doDecimateSelectedMesh();
}

Fields<Decimate> DecimateMethod(int32_t code) { return Field<Decimate>(&Decimate::method, code); }

std::vector<DecimateRow> DecimateRows()
{
  return {
      Option<Decimate>("doSetDecimateMethodQuadric", [] { return doSetDecimateMethodQuadric(); }, kDecimateTask,
                       DecimateMethod(9)),
      Option<Decimate>("doSetDecimateMethod3Faces", [] { return doSetDecimateMethod3Faces(); }, kDecimateTask,
                       DecimateMethod(0)),
      Option<Decimate>("doSetDecimateMethod4Faces", [] { return doSetDecimateMethod4Faces(); }, kDecimateTask,
                       DecimateMethod(1)),
      Option<Decimate>("doSetDecimateMethod3And4Faces", [] { return doSetDecimateMethod3And4Faces(); }, kDecimateTask,
                       DecimateMethod(2)),
      Option<Decimate>("doSetDecimateMethodComboLargeModel", [] { return doSetDecimateMethodComboLargeModel(); },
                       kDecimateTask, DecimateMethod(14)),
      Option<Decimate>("doSetDecimateMethodEdgeLength2", [] { return doSetDecimateMethodEdgeLength2(); }, kDecimateTask,
                       DecimateMethod(3)),
      Option<Decimate>("doSetDecimateMethodFaceAngle", [] { return doSetDecimateMethodFaceAngle(); }, kDecimateTask,
                       DecimateMethod(6)),
      Option<Decimate>("doSetDecimateMethodEdgeLengthAndAngle",
                       [] { return doSetDecimateMethodEdgeLengthAndAngle(); }, kDecimateTask, DecimateMethod(6)),
      Option<Decimate>("doSetDecimateMethodVolumnOptimized", [] { return doSetDecimateMethodVolumnOptimized(); },
                       kDecimateTask, DecimateMethod(8)),
      Option<Decimate>("doSetDecimateMethodVertexPlaneDist", [] { return doSetDecimateMethodVertexPlaneDist(); },
                       kDecimateTask, DecimateMethod(10)),
      Option<Decimate>("doSetDecimateMethodPlyDecimate", [] { return doSetDecimateMethodPlyDecimate(); }, kDecimateTask,
                       DecimateMethod(12)),
      Option<Decimate>("doSetDecimateMethodRemoveSliver", [] { return doSetDecimateMethodRemoveSliver(); },
                       kDecimateTask, DecimateMethod(11)),
      Option<Decimate>("doSetDecimateLoopCount", [] { return doSetDecimateLoopCount(17); }, kDecimateTask,
                       Field<Decimate>(&Decimate::loopCount, int32_t{17})),
      Option<Decimate>("doSetDecimateRemainPercent", [] { return doSetDecimateRemainPercent(37.5f); }, kDecimateTask,
                       Field<Decimate>(&Decimate::percent, 37.5f)),
      Option<Decimate>("doSetDecimateRemainFaceCount", [] { return doSetDecimateRemainFaceCount(1234); }, kDecimateTask,
                       All<Decimate>({Field<Decimate>(&Decimate::useFaceCount, int32_t{1}),
                                      Field<Decimate>(&Decimate::faceCount, int32_t{1234})})),
      // A whole percentage on a new record: the default record keeps its
      // target.
      Run<Decimate>("doComputeDecimateFaceFromPercent", [] { return doComputeDecimateFaceFromPercent(50); },
                    kDecimateTask, true, 2, kNoRedraw,
                    All<Decimate>({Field<Decimate>(&Decimate::percent, 50.0f), Field<Decimate>(&Decimate::useFaceCount, int32_t{0})})),
      // The queries answer the record's field as it stands after the
      // request: here the seed, since the stand-in runs nothing; 0 when
      // the record is missing.
      Run<Decimate>("doComputeDecimatePercentToFaceCount",
                    [] { return doComputeDecimatePercentToFaceCount(12.5f) == kSeedFaceCount; }, kDecimateTask,
                    false, 1, kNoRedraw,
                    All<Decimate>({Field<Decimate>(&Decimate::percent, 12.5f), Field<Decimate>(&Decimate::useFaceCount, int32_t{1})})),
      Run<Decimate>("doComputeDecimateFaceCountToPercent",
                    [] { return doComputeDecimateFaceCountToPercent(800) == kSeedPercent; }, kDecimateTask, false, 3,
                    kNoRedraw,
                    All<Decimate>({Field<Decimate>(&Decimate::faceCount, int32_t{800}),
                                   Field<Decimate>(&Decimate::useFaceCount, int32_t{1})})),
      Run<Decimate>("doDecimateAllMesh", [] { return doDecimateAllMesh(); }, kDecimateTask, true, 0, kRedraw,
                    Field<Decimate>(&Decimate::scope, int32_t{0})),
      Run<Decimate>("doDecimateSelectedFace", [] { return doDecimateSelectedFace(); }, kDecimateTask, false, 0, kRedraw,
                    Field<Decimate>(&Decimate::scope, int32_t{3})),
      Run<Decimate>("doDecimateSelectedMesh", DecimateTwoSelectedMeshes, kDecimateTask, true, 0, kRedraw,
                    Field<Decimate>(&Decimate::scope, int32_t{1})),
  };
}

TEST(DecimateCommandsTest, EveryCommandFillsItsRecordRequestsItsTaskAndFreesWhatItMade)
{
  for (const DecimateRow& row : DecimateRows())
    CheckCommandRow<Decimate>(row, SeedDecimate);
}

// The argument says whether the boundary may move; the record keeps
// whether it is locked, so each value shows against the opposite seed.
TEST(DecimateCommandsTest, BoundaryOptionStoresTheOppositeOfItsArgument)
{
  CheckCommandRow<Decimate>(Option<Decimate>("doSetDecimateBoundary(true)",
                                             [] { return doSetDecimateBoundary(true); }, kDecimateTask,
                                             Field<Decimate>(&Decimate::lockBoundary, false)),
                            SeedDecimate);
  CheckCommandRow<Decimate>(Option<Decimate>("doSetDecimateBoundary(false)",
                                             [] { return doSetDecimateBoundary(false); }, kDecimateTask,
                                             Field<Decimate>(&Decimate::lockBoundary, true)),
                            SeedUnlocked);
}

class DecimateQueryTest : public DefaultRecordTest<Decimate> {
protected:
  DecimateQueryTest() : DefaultRecordTest(kDecimateTask, SeedDecimate) {}
};

// The answer is what the task wrote during the request, not the value the
// command stored before it.
TEST_F(DecimateQueryTest, QueriesAnswerWhatTheTaskLeftInTheRecord)
{
  twStubKernel::Get().onRequest = [](int, twTaskData* record, int) {
    auto* r = static_cast<Decimate*>(record);
    if (r->opCode == twDecimateOp::kPercentToFaceCount)
      r->faceCount = 777;
    else
      r->percent = 42.5f;
  };
  EXPECT_EQ(doComputeDecimatePercentToFaceCount(10.0f), 777);
  EXPECT_FLOAT_EQ(defaults_.percent, 10.0f);
  EXPECT_EQ(doComputeDecimateFaceCountToPercent(3000), 42.5f);
  EXPECT_EQ(defaults_.faceCount, 3000);
  EXPECT_EQ(defaults_.opCode, twDecimateOp::kFaceCountToPercent) << "the last query's operation stays";
  EXPECT_EQ(defaults_.useFaceCount, 1);
}

TEST_F(DecimateQueryTest, QueriesAnswerZeroWithoutTheirRecord)
{
  CheckRefusedWithoutItsRecord([] {
    EXPECT_EQ(doComputeDecimatePercentToFaceCount(10.0f), 0);
    EXPECT_EQ(doComputeDecimateFaceCountToPercent(3000), 0.0f);
  });
}

class DecimateSelectedMeshTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    twStubKernel& stub = twStubKernel::Get();
    stub.Reset();
    stub.app = &kernel_.app;
    stub.newRecords[kDecimateTask] = [this]() -> twTaskData* { return new CountedRecord<Decimate>(ledger_); };
  }
  void TearDown() override { twStubKernel::Get().Reset(); }
  MeshKernel kernel_;
  RecordLedger ledger_;
};

TEST_F(DecimateSelectedMeshTest, NoMeshSelectedIsDoneWithoutARecord)
{
  kernel_.meshes.selection.clear();
  EXPECT_TRUE(doDecimateSelectedMesh());
  EXPECT_TRUE(twStubKernel::Get().CallsOf("CreateTaskData").empty()) << "no record is made";
  EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty());
}

// The application is asked for with the type the kernel was started with.
TEST_F(DecimateSelectedMeshTest, AsksForTheApplicationOfTheKernelsType)
{
  twStubKernel::Get().appType = 7;
  kernel_.meshes.selection = {2};
  EXPECT_TRUE(doDecimateSelectedMesh());
  const auto asked = twStubKernel::Get().CallsOf("GetApp");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].id, 7);
  EXPECT_EQ(twStubKernel::Get().CallsOf("OnTaskRequest").size(), 1u);
  EXPECT_EQ(ledger_.deletes, 1);
}

// Without a mesh manager there is no selection to go by: false, and no
// record is made (the task would otherwise decimate whatever it finds).
TEST_F(DecimateSelectedMeshTest, NoApplicationDatabaseOrMeshManagerGivesFalse)
{
  kernel_.meshes.selection = {2};
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  };
  const Case cases[] = {
      {"no application", [] { twStubKernel::Get().app = nullptr; }},
      {"no database manager", [this] { kernel_.app.dataBaseMgr = nullptr; }},
      {"no mesh manager", [this] { kernel_.database.meshes = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    kernel_.app.dataBaseMgr = &kernel_.database;
    kernel_.database.meshes = &kernel_.meshes;
    c.breakIt();
    EXPECT_FALSE(doDecimateSelectedMesh());
    EXPECT_TRUE(twStubKernel::Get().CallsOf("CreateTaskData").empty());
    EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty());
  }
}

}  // namespace
