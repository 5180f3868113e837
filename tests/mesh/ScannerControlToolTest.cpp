// The scanner control tool (0x3012) on the real kernel and twMesh with an
// offscreen view, the scanner control task stood in by the test module's
// spy (the real one needs the scanner plug-in's driver); the floater
// removal also on a host with the real twMeshSelection.  Growing scan
// meshes are built here through the mesh manager as the plug-in builds
// them: flag bit 0 clear, vertex attribute 39 = (line << 16) | column.
// The tool manager's update is driven by twApi_OnTimer; the pause before
// the next planar frame runs on a clock the test sets.

#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "MeshTopologyChecker.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataOstrelVrdControl.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskMgr.h"
#include "twTriSet.h"
#include "twToolMgr.h"
#include "twToolOstrelScannerControl.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kScannerTool = twToolOstrelScannerControl::kToolId;
constexpr int kScannerTask = 0x8036;
constexpr int kScanFileTask = 0x802E;
constexpr int kTriangulateTask = 0x1F03;
constexpr int kCopyTask = 0x2014;
constexpr int kGridPlace = 39;
constexpr int kPositions = 27;

constexpr int kFlagAutoStop = 0x1A005;
constexpr int kFlagFrameStop = 0x1A006;
constexpr int kFlagNextFrame = 0x1A007;
constexpr int kFlagPickArea = 0x1A004;
constexpr int kFlagAreaPicking = 0x10170;
constexpr int kFlagAreaPicked = 0x10190;
constexpr int kFlagAreaMin = 0x65002;
constexpr int kFlagAreaMax = 0x65003;

std::chrono::steady_clock::time_point testNow{};
std::chrono::steady_clock::time_point TestClock() { return testNow; }

using Line = std::vector<twVec3f>;

class ScannerControlToolTest : public ::testing::Test {
protected:
  explicit ScannerControlToolTest(const std::vector<std::pair<std::string, std::string>>& extraModules = {})
      : host(true, extraModules)
  {
  }

  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
    ASSERT_GE(host.Import("grid", MeshFixtures::Grid({-2.0f, -2.0f, 0.0f}, 0.25f, 16, 16)), 0);
    ASSERT_TRUE(host.SetTool(kScannerTool));
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    twTool* current = app->GetToolMgr()->GetCurrentTool();
    ASSERT_NE(current, nullptr);
    // The tool's class information lives in twMesh alone: the object is
    // reached through its most-derived address.
    tool = static_cast<twToolOstrelScannerControl*>(dynamic_cast<void*>(current));
    tool->SetClock(&TestClock);
    scanner = dynamic_cast<twTaskDataOstrelZnvControl*>(app->GetTaskMgr()->GetDefaultTaskData(kScannerTask));
    ASSERT_NE(scanner, nullptr);
    host.Probe()->Clear();
    host.Drain();
  }

  void TearDown() override
  {
    if (tool)
      tool->SetClock(nullptr);
  }

  // A scan mesh as the plug-in starts one: still growing, no vertices yet.
  twTriMesh* NewScanMesh(int gridKind, bool withGridPlace = true)
  {
    const int index = meshes->GetNewObjectIndex();
    twTriMesh* mesh = meshes->CreateMesh(index, 0x12000000, L"scan", L"test scan");
    if (!mesh)
      return nullptr;
    mesh->SetFlag0(false, true);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->SetGridKind(gridKind);
    vertices->CreateAttribute(kPositions);
    if (withGridPlace)
      vertices->CreateAttribute(kGridPlace);
    return mesh;
  }

  static void AddLine(twTriMesh* mesh, int line, const Line& points)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    const bool withPlace = vertices->HasAttribute(kGridPlace);
    for (size_t column = 0; column < points.size(); ++column) {
      const int i = vertices->AddElement();
      vertices->SetPointV(i, &points[column]);
      if (withPlace) {
        const uint32_t place = uint32_t(line) << 16 | uint32_t(column);
        vertices->SetAttributeElement(kGridPlace, i, &place);
      }
    }
    vertices->MarkChanged();
    mesh->MarkChanged();
  }

  // A horizontal line across the view at height y.
  static Line Across(float y) { return {{-1.5f, y, 0.5f}, {0.0f, y, 0.5f}, {1.5f, y, 0.5f}}; }

  static bool Yellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }

  // Whether some pixel within 2 pixels of the scene point shows yellow.
  bool YellowAt(const std::vector<unsigned char>& pixels, const twVec3d& p)
  {
    const twVec2d w = host.Oracle().Window(p);
    const int cx = int(w.x + 0.5), cy = MeshToolHost::kHeight - 1 - int(w.y + 0.5);
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x)
        if (x >= 0 && y >= 0 && x < MeshToolHost::kWidth && y < MeshToolHost::kHeight &&
            Yellow(&pixels[3 * (size_t(y) * MeshToolHost::kWidth + size_t(x))]))
          return true;
    return false;
  }

  static int YellowCount(const std::vector<unsigned char>& pixels)
  {
    int n = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
      n += Yellow(&pixels[i]);
    return n;
  }

  static void Tick() { twApi_OnTimer(0); }

  std::vector<MeshToolProbe::Run> ScannerRuns() { return host.Probe()->RunsOf(kScannerTask); }

  MeshToolHost host;
  twApp* app = nullptr;
  twSurfaceMgr* meshes = nullptr;
  twToolOstrelScannerControl* tool = nullptr;
  twTaskDataOstrelZnvControl* scanner = nullptr;
};

// --- Live drawing ----------------------------------------------------------------------------------

TEST_F(ScannerControlToolTest, EachUpdateDrawsTheNextLineInYellowWithoutARedraw)
{
  twTriMesh* mesh = NewScanMesh(0);
  ASSERT_NE(mesh, nullptr);
  AddLine(mesh, 0, Across(-0.5f));
  AddLine(mesh, 1, Across(0.5f));
  ASSERT_TRUE(host.Redraw());
  const std::vector<unsigned char> before = host.Pixels();
  ASSERT_EQ(YellowCount(before), 0);

  Tick();
  const std::vector<unsigned char> first = host.Pixels();
  EXPECT_TRUE(YellowAt(first, {-0.75, -0.5, 0.5}));
  EXPECT_TRUE(YellowAt(first, {0.75, -0.5, 0.5}));
  // Of two new lines only the first is drawn by one update.
  EXPECT_FALSE(YellowAt(first, {0.75, 0.5, 0.5}));
  // Nothing but the line changed: the scene was not drawn again.
  EXPECT_EQ(MeshToolHost::Differences(before, first), YellowCount(first));

  Tick();
  const std::vector<unsigned char> second = host.Pixels();
  EXPECT_TRUE(YellowAt(second, {0.75, 0.5, 0.5}));

  // No new vertices: the updates draw nothing more.
  Tick();
  Tick();
  EXPECT_EQ(host.Pixels(), second);

  // Every frame starts the counters again: the following updates draw the
  // lines afresh from the mesh's first vertex on, one per update.
  AddLine(mesh, 2, Across(0.0f));
  ASSERT_TRUE(host.Redraw());
  ASSERT_EQ(YellowCount(host.Pixels()), 0);
  Tick();
  const std::vector<unsigned char> again = host.Pixels();
  EXPECT_TRUE(YellowAt(again, {0.75, -0.5, 0.5}));
  EXPECT_FALSE(YellowAt(again, {0.75, 0.5, 0.5}));
  EXPECT_FALSE(YellowAt(again, {0.75, 0.0, 0.5}));
  Tick();
  Tick();
  const std::vector<unsigned char> all = host.Pixels();
  EXPECT_TRUE(YellowAt(all, {0.75, 0.5, 0.5}));
  EXPECT_TRUE(YellowAt(all, {0.75, 0.0, 0.5}));
}

TEST_F(ScannerControlToolTest, MeshesThatAreNotGrowingScansAreNeverDrawn)
{
  struct Case {
    const char* what;
    bool gridPlace;
    bool finished;
  };
  for (const Case& c : {Case{"no line numbers", false, false}, Case{"flag bit 0 set", true, true}}) {
    SCOPED_TRACE(c.what);
    twTriMesh* mesh = NewScanMesh(0, c.gridPlace);
    ASSERT_NE(mesh, nullptr);
    AddLine(mesh, 0, Across(-0.5f));
    AddLine(mesh, 1, Across(0.5f));
    if (c.finished)
      mesh->SetFlag0(true, true);
    ASSERT_TRUE(host.Redraw());
    Tick();
    Tick();
    EXPECT_EQ(YellowCount(host.Pixels()), 0);
    meshes->DeleteObject(mesh->GetIndex(), false);
  }
}

TEST_F(ScannerControlToolTest, AClosedGridDrawsItsLineAsALoop)
{
  // The closing side runs from the last point back to the first.
  const Line triangle{{-1.0f, -0.8f, 0.5f}, {1.0f, -0.8f, 0.5f}, {0.0f, 0.8f, 0.5f}};
  const twVec3d closing{-0.5, 0.0, 0.5};
  const twVec3d side{0.5, 0.0, 0.5};
  for (const int grid : {0, 2}) {
    SCOPED_TRACE(grid);
    twTriMesh* mesh = NewScanMesh(grid);
    ASSERT_NE(mesh, nullptr);
    AddLine(mesh, 0, triangle);
    tool->Resume();
    ASSERT_TRUE(host.Redraw());
    Tick();
    const std::vector<unsigned char> pixels = host.Pixels();
    EXPECT_TRUE(YellowAt(pixels, side));
    EXPECT_EQ(YellowAt(pixels, closing), grid == 2);
    meshes->DeleteObject(mesh->GetIndex(), false);
  }
}

// --- Flags ---------------------------------------------------------------------------------------

TEST_F(ScannerControlToolTest, FlagsAreHandledInTheirOrder)
{
  scanner->numOfPlane = 3;
  scanner->frameIndex = 0;
  scanner->scanKind = 0;
  app->SetBooleanFlag(kFlagFrameStop, true, false);
  app->SetBooleanFlag(kFlagNextFrame, true, false);
  Tick();
  // The frame stop alone; the next frame waits for a later update.
  std::vector<MeshToolProbe::Run> runs = ScannerRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].opCode, 2);
  EXPECT_EQ(runs[0].record, scanner);
  EXPECT_FALSE(app->GetBooleanFlag(kFlagFrameStop));
  EXPECT_TRUE(app->GetBooleanFlag(kFlagNextFrame));

  // The scanner's pause: the flag stays set until a second has passed.
  Tick();
  testNow += std::chrono::milliseconds(999);
  Tick();
  EXPECT_EQ(ScannerRuns().size(), 1u);
  EXPECT_TRUE(app->GetBooleanFlag(kFlagNextFrame));
  testNow += std::chrono::milliseconds(1);
  Tick();
  runs = ScannerRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].opCode, 0);
  EXPECT_EQ(scanner->frameIndex, 1);
  EXPECT_EQ(scanner->scanKind, 1);
  EXPECT_FALSE(app->GetBooleanFlag(kFlagNextFrame));
  Tick();
  EXPECT_EQ(ScannerRuns().size(), 2u);

  // Auto stop ends the frames and lets the frame stop follow at once.
  app->SetBooleanFlag(kFlagAutoStop, true, false);
  app->SetBooleanFlag(kFlagFrameStop, true, false);
  Tick();
  runs = ScannerRuns();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[2].opCode, 1);
  EXPECT_EQ(runs[3].opCode, 2);
  EXPECT_EQ(scanner->frameIndex, 3);
  EXPECT_FALSE(app->GetBooleanFlag(kFlagAutoStop));
}

TEST_F(ScannerControlToolTest, TheNextFrameAfterTheLastPlaneFinishesTheScan)
{
  scanner->numOfPlane = 5;
  scanner->frameIndex = 4;
  app->SetBooleanFlag(kFlagNextFrame, true, false);
  Tick();
  testNow += std::chrono::seconds(1);
  Tick();
  EXPECT_TRUE(ScannerRuns().empty());
  EXPECT_EQ(scanner->frameIndex, 5);
  EXPECT_FALSE(app->GetBooleanFlag(kFlagNextFrame));
  EXPECT_EQ(MeshToolHost::Of(host.Drain(), 1, 0xA005).size(), 1u);
}

TEST_F(ScannerControlToolTest, AQueuedMeshDelaysTheFlagsByOneUpdate)
{
  twTriMesh* mesh = NewScanMesh(0);
  ASSERT_NE(mesh, nullptr);
  AddLine(mesh, 0, Across(0.0f));
  mesh->SetFlag0(true, true);
  meshes->PushMeshQueue(mesh->GetIndex());
  app->SetBooleanFlag(kFlagFrameStop, true, false);
  Tick();
  EXPECT_TRUE(ScannerRuns().empty());
  EXPECT_TRUE(app->GetBooleanFlag(kFlagFrameStop));
  Tick();
  ASSERT_EQ(ScannerRuns().size(), 1u);
  EXPECT_EQ(ScannerRuns()[0].opCode, 2);
}

// --- Post-processing -----------------------------------------------------------------------------

TEST_F(ScannerControlToolTest, UntriangulatedScansAreTriangulatedAndKeepTheirLinesUnlessThatSucceeded)
{
  struct Case {
    int grid;
    int option;
    bool succeeds;
  };
  int runs = 0;
  for (const Case& c : {Case{3, 8, true}, Case{4, 12, true}, Case{5, 10, false}}) {
    SCOPED_TRACE(c.grid);
    host.Probe()->SetResult(kTriangulateTask, c.succeeds);
    twTriMesh* mesh = NewScanMesh(c.grid);
    ASSERT_NE(mesh, nullptr);
    AddLine(mesh, 0, Across(0.0f));
    mesh->SetFlag0(true, true);
    meshes->PushMeshQueue(mesh->GetIndex());
    Tick();
    const std::vector<MeshToolProbe::Run> triangulations = host.Probe()->RunsOf(kTriangulateTask);
    ASSERT_EQ(int(triangulations.size()), ++runs);
    EXPECT_EQ(triangulations.back().option, c.option);
    EXPECT_EQ(mesh->GetPointSetSlot(0)->HasAttribute(kGridPlace), !c.succeeds);
  }
}

TEST_F(ScannerControlToolTest, FloaterRemovalWithoutTheIslandSelectionKeepsTheUsersFaces)
{
  // No module of the host offers the face feature selection: the islands
  // are never selected, and the faces the user selected must stay.
  const int grid = host.Oracle().MeshIndices().front();
  twTriMesh* gridMesh = meshes->GetMesh(grid);
  ASSERT_NE(gridMesh, nullptr);
  for (int f = 0; f < 10; ++f)
    gridMesh->GetTriSet()->SelectElement(f, false);
  const auto usedFaces = [&] {
    twTriSet* set = gridMesh->GetTriSet();
    int n = 0;
    for (int f = 0; f < set->GetNumElements(); ++f)
      n += set->IsElementUsed(f);
    return n;
  };
  const int faces = usedFaces();
  scanner->deleteFloater = true;
  twTriMesh* mesh = NewScanMesh(2);
  ASSERT_NE(mesh, nullptr);
  AddLine(mesh, 0, Across(0.0f));
  mesh->SetFlag0(true, true);
  meshes->PushMeshQueue(mesh->GetIndex());
  Tick();
  EXPECT_EQ(host.Oracle().SelectedFaces(grid).size(), 10u);
  EXPECT_EQ(usedFaces(), faces);
}

// The same host with the real face feature selection (twMeshSelection from
// the build) beside twKernel's real mesh deletion.
class ScannerControlToolWithIslandsTest : public ScannerControlToolTest {
protected:
  ScannerControlToolWithIslandsTest()
      : ScannerControlToolTest({{TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"}})
  {
  }
};

TEST_F(ScannerControlToolWithIslandsTest, FloaterRemovalTakesTheSmallPieceAndLeavesTheUsersSelection)
{
  // A finished scan: a body of 3,200 faces and, apart from it, a piece of
  // 8 (the island limit is 1 % of the mesh's faces).
  MeshFixtures::Soup frame = MeshFixtures::Grid({-1.0f, -1.0f, 0.5f}, 0.05f, 40, 40);
  const MeshFixtures::Soup piece = MeshFixtures::Grid({1.5f, 0.0f, 0.5f}, 0.05f, 2, 2);
  frame.insert(frame.end(), piece.begin(), piece.end());
  constexpr int kBodyFaces = 3200, kPieceFaces = 8;

  // The user's faces in another mesh, which holds a free face slot below
  // them (a deletion not yet compacted): the run's compaction moves them.
  const int grid = host.Oracle().MeshIndices().front();
  twTriMesh* gridMesh = meshes->GetMesh(grid);
  ASSERT_NE(gridMesh, nullptr);
  gridMesh->DeleteFaces({0}, nullptr, nullptr, false);
  ASSERT_TRUE(gridMesh->GetTriSet()->HasDeletedElements(0));
  for (int f = 10; f < 20; ++f)
    gridMesh->GetTriSet()->SelectElement(f, false);
  // Selected faces by their corners' centre, which no renumbering changes.
  const auto selectedCentres = [&] {
    std::set<std::array<float, 3>> centres;
    twPointSet* v = gridMesh->GetPointSetSlot(0);
    for (const int f : *gridMesh->GetTriSet()->GetSelectedElements()) {
      std::array<float, 3> c{};
      for (int k = 0; k < 3; ++k) {
        const twVec3f p = *v->GetPoint(gridMesh->GetTriSet()->GetFaceVertices(f)[k]);
        c[0] += p.x / 3;
        c[1] += p.y / 3;
        c[2] += p.z / 3;
      }
      centres.insert(c);
    }
    return centres;
  };
  const std::set<std::array<float, 3>> chosen = selectedCentres();
  ASSERT_EQ(chosen.size(), 10u);
  const auto used = [](twTriMesh* mesh, bool pieceOnly) {
    twTriSet* set = mesh->GetTriSet();
    twPointSet* v = mesh->GetPointSetSlot(0);
    int n = 0;
    for (int f = 0; f < set->GetNumElements(); ++f)
      if (set->IsElementUsed(f))
        n += !pieceOnly || v->GetPoint(set->GetFaceVertices(f)[0])->x > 1.2f;
    return n;
  };
  const int gridFaces = used(gridMesh, false);

  struct Case {
    const char* what;
    int gridKind;
    bool deleteFloater;
  };
  const Case cases[] = {{"planar", 0, true}, {"rotary", 2, true}, {"planarKept", 0, false}, {"rotaryKept", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int index = host.Import(c.what, frame);
    ASSERT_GE(index, 0);
    twTriMesh* mesh = meshes->GetMesh(index);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(used(mesh, false), kBodyFaces + kPieceFaces);
    mesh->GetPointSetSlot(0)->SetGridKind(c.gridKind);
    scanner->deleteFloater = c.deleteFloater;
    meshes->PushMeshQueue(index);
    Tick();
    mesh = meshes->GetMesh(index);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(used(mesh, true), c.deleteFloater ? 0 : kPieceFaces);
    EXPECT_EQ(used(mesh, false), kBodyFaces + (c.deleteFloater ? 0 : kPieceFaces));
    EXPECT_TRUE(host.Oracle().SelectedFaces(index).empty());
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(used(gridMesh, false), gridFaces) << "the user's selected faces were deleted";
    EXPECT_EQ(selectedCentres(), chosen);
    EXPECT_TRUE(CheckTopology(*gridMesh));
  }
}

// --- Requests ------------------------------------------------------------------------------------

TEST_F(ScannerControlToolTest, RequestsRunAsTheirTableSays)
{
  twTool* current = app->GetToolMgr()->GetCurrentTool();
  twTaskMgr* tasks = app->GetTaskMgr();
  // Null records: nothing runs, the answer is yes.
  for (const int id : {kTriangulateTask, kCopyTask, kScanFileTask, kScannerTask})
    EXPECT_TRUE(current->OnTaskRequest(id, nullptr, true)) << std::hex << id;
  EXPECT_TRUE(host.Probe()->Runs().empty());

  // Triangulation and copy answer their run's result.
  for (const int id : {kTriangulateTask, kCopyTask}) {
    for (const bool result : {true, false}) {
      host.Probe()->SetResult(id, result);
      app->SetBooleanFlag(kFlagAreaPicking, true, false);
      twTaskData* record = tasks->CreateTaskData(id);
      ASSERT_NE(record, nullptr);
      record->AddRef();
      EXPECT_EQ(current->OnTaskRequest(id, record, false), result) << std::hex << id;
      EXPECT_FALSE(app->GetBooleanFlag(kFlagAreaPicking));
      record->Release();
    }
  }

  // The scan-file task wants its own record.
  twTaskData* foreign = tasks->CreateTaskData(kCopyTask);
  foreign->AddRef();
  host.Probe()->Clear();
  EXPECT_FALSE(current->OnTaskRequest(kScanFileTask, foreign, false));
  EXPECT_TRUE(host.Probe()->RunsOf(kScanFileTask).empty());

  // The scanner always runs on its settings.
  EXPECT_TRUE(current->OnTaskRequest(kScannerTask, foreign, false));
  const std::vector<MeshToolProbe::Run> runs = ScannerRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].record, scanner);
  host.Probe()->SetResult(kScannerTask, false);
  EXPECT_FALSE(current->OnTaskRequest(kScannerTask, foreign, false));
  foreign->Release();

  // A finished background run of the scanner tasks: the record goes back.
  EXPECT_FALSE(current->OnTaskDone(kScannerTask, nullptr, 3));
  twTaskData* done = tasks->CreateTaskData(kScannerTask);
  done->AddRef();
  done->AddRef();
  EXPECT_TRUE(current->OnTaskDone(kScannerTask, done, 3));
  EXPECT_EQ(done->Release(), 0);
}

TEST_F(ScannerControlToolTest, LeavingStopsOnlyWhatTheToolLastStarted)
{
  // Before any scanner request: nothing is stopped.
  app->SetBooleanFlag(kFlagNextFrame, true, false);
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(host.Probe()->Runs().empty());
  EXPECT_FALSE(app->GetBooleanFlag(kFlagNextFrame));

  // After a scanner request: a stop, even with no scan running.
  ASSERT_TRUE(host.SetTool(kScannerTool));
  twTaskData* record = app->GetTaskMgr()->CreateTaskData(kScannerTask);
  record->AddRef();
  ASSERT_TRUE(app->GetToolMgr()->GetCurrentTool()->OnTaskRequest(kScannerTask, record, false));
  record->Release();
  host.Probe()->Clear();
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  std::vector<MeshToolProbe::Run> runs = ScannerRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].opCode, 1);
  EXPECT_EQ(runs[0].record, scanner);

  // After a scan-file request: the scan file's two closing steps.
  ASSERT_TRUE(host.SetTool(kScannerTool));
  twTaskData* file = app->GetTaskMgr()->CreateTaskData(kScanFileTask);
  file->AddRef();
  ASSERT_TRUE(app->GetToolMgr()->GetCurrentTool()->OnTaskRequest(kScanFileTask, file, false));
  file->Release();
  host.Probe()->Clear();
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(ScannerRuns().empty());
  runs = host.Probe()->RunsOf(kScanFileTask);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].opCode, 5);
  EXPECT_EQ(runs[1].opCode, 2);
}

// --- Scan-area picking ---------------------------------------------------------------------------

TEST_F(ScannerControlToolTest, ABoxInTheFrontViewPicksTheScanArea)
{
  const MeshOracle oracle = host.Oracle();
  const twVec2d a = oracle.Window({-1.0, -1.0, 0.0});
  const twVec2d b = oracle.Window({1.0, 1.0, 0.0});
  app->SetBooleanFlag(kFlagPickArea, true, false);
  host.Gesture(MeshToolHost::kLeft, {{float(a.x), float(a.y)}, {float(b.x), float(b.y)}});
  const std::vector<twMsg> messages = host.Drain();
  for (const int code : {138, 139, 140, 141})
    EXPECT_EQ(MeshToolHost::Of(messages, 1, code).size(), 1u) << code;
  EXPECT_FALSE(app->GetBooleanFlag(kFlagPickArea));
  EXPECT_TRUE(app->GetBooleanFlag(kFlagAreaPicking));
  EXPECT_TRUE(app->GetBooleanFlag(kFlagAreaPicked));
  const twVec3f low = app->GetVec3fFlag(kFlagAreaMin);
  const twVec3f high = app->GetVec3fFlag(kFlagAreaMax);
  EXPECT_NEAR(low.x, -1.0f, 0.05f);
  EXPECT_NEAR(low.y, -1.0f, 0.05f);
  EXPECT_NEAR(high.x, 1.0f, 0.05f);
  EXPECT_NEAR(high.y, 1.0f, 0.05f);
  ASSERT_EQ(MeshToolHost::Of(messages, 1, 138).size(), 1u);
  EXPECT_NEAR(MeshToolHost::Of(messages, 1, 138)[0].GetFloat(0), -1.0f, 0.05f);

  // A corner off the surface: nothing picked, the request stays.  The
  // middle button clears the selection, so the box changes it again.
  host.Click(MeshToolHost::kMiddle, 5, 5);
  host.Drain();
  app->SetBooleanFlag(kFlagAreaPicking, false, false);
  app->SetBooleanFlag(kFlagPickArea, true, false);
  const twVec2d off = oracle.Window({3.0, 3.0, 0.0});
  host.Gesture(MeshToolHost::kLeft, {{float(a.x), float(a.y)}, {float(off.x), float(off.y)}});
  const std::vector<twMsg> second = host.Drain();
  EXPECT_FALSE(MeshToolHost::Of(second, 1, 138).empty());
  EXPECT_TRUE(MeshToolHost::Of(second, 1, 140).empty());
  EXPECT_TRUE(app->GetBooleanFlag(kFlagPickArea));
  EXPECT_FALSE(app->GetBooleanFlag(kFlagAreaPicked));
}

TEST_F(ScannerControlToolTest, ABoxInTheTopViewPicksNothing)
{
  ASSERT_TRUE(host.SetViewType(MeshToolHost::kTopView));
  const MeshOracle oracle = host.Oracle();
  const twVec2d c = oracle.Window({0.0, 0.0, 0.0});
  app->SetBooleanFlag(kFlagPickArea, true, false);
  app->SetBooleanFlag(kFlagAreaPicked, true, false);
  host.Gesture(MeshToolHost::kLeft, {{float(c.x - 30), float(c.y - 30)}, {float(c.x + 30), float(c.y + 30)}});
  const std::vector<twMsg> messages = host.Drain();
  for (const int code : {138, 139, 140, 141})
    EXPECT_TRUE(MeshToolHost::Of(messages, 1, code).empty()) << code;
  EXPECT_TRUE(app->GetBooleanFlag(kFlagPickArea));
  EXPECT_TRUE(app->GetBooleanFlag(kFlagAreaPicked));
  EXPECT_FALSE(app->GetBooleanFlag(kFlagAreaPicking));
}

}  // namespace
