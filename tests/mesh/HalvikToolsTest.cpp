// The Halvik scanner control tool (0x300F), the Halvik variant of the mesh
// align tool (0x3010) and the turntable calibration tool (0x3011) as the
// desktop program drives them: requests through twApi_OnTaskRequest,
// periodic turns through twApi_OnTimer, clicks and drags on an offscreen
// view.
//
// No module of the program registers a Halvik task.  The test module's
// simulated digitizer (plugins/HalvikDeviceStandIn.h) does when
// TW_TEST_HALVIK_DEVICE is "1": it notes every run and its scans build the
// calibration wedge (a face towards +z and one towards +x meeting at the
// edge x = z = 0).  The calibration markers live in the tests' marker
// manager (tests/support/twRecordingMarkerMgr), offered when
// TW_TEST_MARKER_MANAGER is "1".  No test waits for time: a busy kernel is
// the probe's blocker run, held until the test lets it go.

#include "HalvikDeviceLog.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "ScopedEnv.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataHalvikMultiControl.h"
#include "twTaskMgr.h"
#include "twToolHalvikTurnTableCalibration.h"
#include "twToolMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Named: the tests of this program share unity batches.
namespace halvik_tools_test {

constexpr int kScannerTool = 0x300F;
constexpr int kAlignTool = 0x3010;
constexpr int kCalibrationTool = 0x3011;
constexpr int kFamily = 0x8001;      // served devices of type 2
constexpr int kFamilyOne = 0x801C;   // type 1: its poll sends only the notice
constexpr int kDevice = 0x8002;      // first device of kFamily
constexpr int kMulti = 0x8000;
constexpr int kAutoSequence = 0x1A000, kSequenceA = 0x1A001, kSequenceB = 0x1A003, kHideFirst = 0x1A002;
constexpr int kMonitor = 0x1015D;
constexpr int kAngle = 0x49000;
constexpr int kScanCounter = 0x28000;
constexpr int kAxisPoint = 0x64003, kAxisDirection = 0x64004;

class HalvikTools : public ::testing::Test {
public:
  explicit HalvikTools(bool markers = false)
      : offerMarkers("TW_TEST_MARKER_MANAGER", markers ? "1" : nullptr), host(std::make_unique<MeshToolHost>())
  {
  }

  void Start(int toolId)
  {
    ASSERT_TRUE(host->Ready());
    app = host->App();
    if (auto* get = reinterpret_cast<HalvikDeviceLog* (*)()>(host->TestModuleSymbol("MeshToolTestHalvik")))
      device = get();
    ASSERT_NE(device, nullptr);
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host->TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    ASSERT_TRUE(host->SetTool(toolId));
    tool = app->GetToolMgr()->GetCurrentTool();
    ASSERT_NE(tool, nullptr);
    device->Clear();
    host->Drain();
  }

  twTaskDataHalvikControl* Defaults(int taskId)
  {
    return dynamic_cast<twTaskDataHalvikControl*>(app->GetTaskMgr()->GetDefaultTaskData(taskId));
  }
  twTaskDataHalvikMultiControl* MultiDefaults()
  {
    return dynamic_cast<twTaskDataHalvikMultiControl*>(app->GetTaskMgr()->GetDefaultTaskData(kMulti));
  }
  // The host's request: the default record with an operation.
  bool Request(int taskId, int opCode)
  {
    twTaskData* record = app->GetTaskMgr()->GetDefaultTaskData(taskId);
    if (!record)
      return false;
    record->opCode = opCode;
    return twApi_OnTaskRequest(taskId, record, 1) == 1;
  }
  // One periodic turn of the tool (no background run ends on it).
  void Update() { twApi_OnTimer(0); }
  // Waits for the worker, then the tick on which the tool hears the end.
  void Finish()
  {
    while (twApi_IsTaskComplete() != 1) {
    }
    twApi_OnTimer(0);
  }
  size_t Runs(int opCode) { return device->CallsWith(opCode).size(); }
  // The values float flag `flag` took, in order, as its messages tell.
  std::vector<float> FloatChanges(const std::vector<twMsg>& msgs, int flag)
  {
    std::vector<float> out;
    for (const twMsg& m : MeshToolHost::Of(msgs, 1, 4))
      if (m.GetInt(0) == flag)
        out.push_back(m.GetFloat(1));
    return out;
  }

  ScopedEnv offerDevice{"TW_TEST_HALVIK_DEVICE", "1"};
  ScopedEnv offerMarkers;
  std::unique_ptr<MeshToolHost> host;
  twApp* app = nullptr;
  twTool* tool = nullptr;
  HalvikDeviceLog* device = nullptr;
  twRecordingMarkerMgr* markers = nullptr;
};

// --- Scanner control: the automatic sequence and the monitor ------------------------------------

// An automatic turntable scan runs nothing at once; its steps start in the
// background on every eleventh update, while the host keeps 0x1A000 set.
void AutomaticSequence(HalvikTools& t, twApp* app)
{
  twTaskDataHalvikControl* defaults = t.Defaults(kFamily);
  ASSERT_NE(defaults, nullptr);
  defaults->turnTableEnabled = true;
  defaults->turnTableManual = false;
  app->SetFloatFlag(kAngle, 90.0f, false);
  ASSERT_TRUE(t.Request(kFamily, twHalvikOp::kScanTriangulate));
  EXPECT_TRUE(t.device->Calls().empty());
  EXPECT_TRUE(app->GetBooleanFlag(kAutoSequence));
  EXPECT_TRUE(app->GetBooleanFlag(kSequenceA));
  EXPECT_FALSE(app->GetBooleanFlag(kSequenceB));
  EXPECT_EQ(app->GetFloatFlag(kAngle), 0.0f);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int update = 1; update <= 10; ++update)
      t.Update();
    EXPECT_EQ(t.Runs(twHalvikOp::kAutoTurnTableScan), size_t(round));
    t.Update();
    t.Finish();
    const std::vector<HalvikDeviceLog::Call> steps = t.device->CallsWith(twHalvikOp::kAutoTurnTableScan);
    ASSERT_EQ(steps.size(), size_t(round + 1));
    EXPECT_EQ(steps.back().taskId, kFamily);
    EXPECT_NE(steps.back().thread, std::this_thread::get_id()) << "a step runs in the background";
    EXPECT_GE(steps.back().scanMesh, 0);
  }
  // The host ends the sequence: the updates run no further step.
  app->SetBooleanFlag(kAutoSequence, false, false);
  defaults->continuousMonitor = true;
  for (int update = 0; update < 30; ++update)
    t.Update();
  EXPECT_EQ(t.Runs(twHalvikOp::kAutoTurnTableScan), 2u);
}

TEST_F(HalvikTools, AnAutomaticTurntableScanStepsOnEveryEleventhUpdate)
{
  Start(kScannerTool);
  AutomaticSequence(*this, app);
}

TEST_F(HalvikTools, TheAlignToolDrivesTheSameSequence)
{
  Start(kAlignTool);
  AutomaticSequence(*this, app);
}

TEST_F(HalvikTools, TheMonitorRefreshesOnEverySixthUpdateAndWaitsForABusyKernel)
{
  Start(kScannerTool);
  twTaskDataHalvikControl* defaults = Defaults(kFamily);
  ASSERT_NE(defaults, nullptr);
  defaults->continuousMonitor = true;
  ASSERT_TRUE(Request(kFamily, twHalvikOp::kUpdateRange));
  ASSERT_EQ(Runs(twHalvikOp::kUpdateRange), 1u);
  EXPECT_EQ(device->Calls().front().thread, std::this_thread::get_id());
  EXPECT_TRUE(app->GetBooleanFlag(kMonitor)) << "set on entry";

  for (int update = 1; update <= 5; ++update)
    Update();
  EXPECT_EQ(Runs(twHalvikOp::kUpdateVideo), 0u);
  Update();
  ASSERT_EQ(Runs(twHalvikOp::kUpdateVideo), 1u);
  EXPECT_EQ(device->CallsWith(twHalvikOp::kUpdateVideo).front().thread, std::this_thread::get_id());

  // Five more updates bring the tick to 5 again; a busy kernel holds it
  // there for as long as it stays busy.
  for (int update = 1; update <= 5; ++update)
    Update();
  twTaskData* blocker = app->GetTaskMgr()->CreateTaskData(MeshToolProbe::kBlockerTask);
  ASSERT_NE(blocker, nullptr);
  blocker->AddRef();
  blocker->runMode = 1;
  ASSERT_EQ(twApi_OnTaskRequest(MeshToolProbe::kBlockerTask, blocker, 0), 1);
  while (!host->Probe()->IsWaiting(MeshToolProbe::kBlockerTask)) {
  }
  for (int update = 0; update < 20; ++update)
    Update();
  EXPECT_EQ(Runs(twHalvikOp::kUpdateVideo), 1u);
  host->Probe()->Release(MeshToolProbe::kBlockerTask);
  Finish();
  EXPECT_EQ(Runs(twHalvikOp::kUpdateVideo), 1u) << "the end of the run is delivered instead of a turn";
  Update();
  EXPECT_EQ(Runs(twHalvikOp::kUpdateVideo), 2u);
  blocker->Release();

  // Without the monitor each update ends the monitoring.
  defaults->continuousMonitor = false;
  device->Clear();
  Update();
  Update();
  EXPECT_EQ(Runs(twHalvikOp::kEndMonitoring), 2u);
  EXPECT_EQ(Runs(twHalvikOp::kUpdateVideo), 0u);
}

TEST_F(HalvikTools, AManualScanLowersTheAngleOneTurnAtATimeAndEndsOnAnyAngle)
{
  Start(kScannerTool);
  twTaskDataHalvikControl* defaults = Defaults(kFamily);
  ASSERT_NE(defaults, nullptr);
  defaults->turnTableEnabled = true;
  defaults->turnTableManual = true;
  defaults->multiFocus = false;
  app->SetBooleanFlag(kAutoSequence, true, false);

  app->SetFloatFlag(kAngle, 725.0f, false);
  host->Drain();
  ASSERT_TRUE(Request(kFamily, twHalvikOp::kScanTriangulate));
  EXPECT_EQ(FloatChanges(host->Drain(), kAngle), (std::vector<float>{365.0f, 5.0f}));
  EXPECT_FALSE(app->GetBooleanFlag(kAutoSequence));
  Finish();
  ASSERT_EQ(Runs(twHalvikOp::kScanTriangulate), 1u);
  EXPECT_NE(device->Calls().back().thread, std::this_thread::get_id());

  // An angle that subtracting a turn cannot lower, or none at all, would
  // keep the loop going forever.
  struct Case {
    float angle;
    float lowest, highest;
  };
  const Case cases[] = {{1e30f, 0.0f, 360.0f},
                        {std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
                        {359.5f, 359.5f, 359.5f},
                        // Past 2^32 a float steps by 512, so angle - 360
                        // rounds to angle - 512: one turn at a time would
                        // end on a wrong angle after millions of steps.
                        {5e9f, std::fmod(5e9f, 360.0f), std::fmod(5e9f, 360.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    app->SetFloatFlag(kAngle, c.angle, false);
    ASSERT_TRUE(Request(kFamily, twHalvikOp::kScanTriangulate));
    Finish();
    const float angle = app->GetFloatFlag(kAngle);
    EXPECT_GE(angle, c.lowest);
    EXPECT_LE(angle, c.highest);
  }
  EXPECT_EQ(Runs(twHalvikOp::kScanTriangulate), 6u);
}

TEST_F(HalvikTools, ScanRequestsChooseTheirPathByTheTurntableSettings)
{
  Start(kScannerTool);
  twTaskDataHalvikControl* defaults = Defaults(kFamily);
  ASSERT_NE(defaults, nullptr);
  const int shown = host->Import("shown", MeshFixtures::Grid({-1, -1, 0}, 0.5f, 4, 4));
  ASSERT_GE(shown, 0);
  twTriMesh* mesh = app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(shown);

  // A plain scan: hidden meshes first, then a background run.
  ASSERT_TRUE(app->GetBooleanFlag(kHideFirst));
  app->SetBooleanFlag(kAutoSequence, true, false);
  app->SetFloatFlag(kAngle, 45.0f, false);
  defaults->turnTableEnabled = false;
  defaults->focusStart = 7;
  ASSERT_TRUE(Request(kFamily, twHalvikOp::kScanTriangulate));
  EXPECT_FALSE(mesh->IsVisible());
  EXPECT_FALSE(app->GetBooleanFlag(kAutoSequence));
  EXPECT_EQ(app->GetFloatFlag(kAngle), 0.0f);
  EXPECT_EQ(app->GetLongFlag(0x22001), 7);
  Finish();
  ASSERT_EQ(Runs(twHalvikOp::kScanTriangulate), 1u);

  // Multi-focus: the sequence flags and the notices {1, 0xA004}, then
  // {1, 0xA005} on the first poll after the host ends the sequence.
  defaults->turnTableEnabled = true;
  defaults->turnTableManual = true;
  defaults->multiFocus = true;
  host->Drain();
  ASSERT_TRUE(Request(kFamily, twHalvikOp::kScanTriangulate));
  EXPECT_TRUE(app->GetBooleanFlag(kAutoSequence));
  EXPECT_EQ(MeshToolHost::Of(host->Drain(), 1, 0xA004).size(), 1u);
  EXPECT_EQ(Runs(twHalvikOp::kScanTriangulate), 1u);
  app->SetBooleanFlag(kAutoSequence, false, false);
  defaults->continuousMonitor = true;
  Update();
  Update();
  EXPECT_EQ(MeshToolHost::Of(host->Drain(), 1, 0xA005).size(), 1u);

  // A single turntable step runs and then updates the video, only with
  // the turntable on.
  device->Clear();
  defaults->turnTableEnabled = false;
  EXPECT_TRUE(Request(kFamily, twHalvikOp::kSingleTurnTableStep));
  EXPECT_TRUE(device->Calls().empty());
  defaults->turnTableEnabled = true;
  EXPECT_TRUE(Request(kFamily, twHalvikOp::kSingleTurnTableStep));
  const std::vector<HalvikDeviceLog::Call> calls = device->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].opCode, twHalvikOp::kSingleTurnTableStep);
  EXPECT_EQ(calls[1].opCode, twHalvikOp::kUpdateVideo);
}

TEST_F(HalvikTools, TheMultiDeviceControlRunsEachEnabledDeviceOnItsFamily)
{
  Start(kScannerTool);
  twTaskDataHalvikMultiControl* multi = MultiDefaults();
  ASSERT_NE(multi, nullptr);
  multi->devices[0].deviceType = 2;
  multi->devices[0].deviceEnabled = true;
  multi->devices[1].deviceType = 1;
  multi->devices[1].deviceEnabled = true;
  multi->devices[2].deviceType = 4;
  multi->devices[2].deviceEnabled = false;
  multi->devices[3].deviceType = 3;  // names no family
  multi->devices[3].deviceEnabled = true;
  multi->devices[5].deviceType = 4;
  multi->devices[5].deviceEnabled = true;
  multi->autoFocus = true;
  multi->scanCounter = 40;

  using Runs = std::vector<std::pair<int, int>>;  // task id, operation
  const auto runs = [&] {
    Runs out;
    for (const HalvikDeviceLog::Call& c : device->Calls()) {
      out.emplace_back(c.taskId, c.opCode);
      EXPECT_EQ(c.thread, std::this_thread::get_id());
    }
    device->Clear();
    return out;
  };
  struct Row {
    bool all;
    int operation;
    int current;
    Runs expected;
  };
  const Row rows[] = {
      {true, 0, 0, {{0x8002, 5}, {0x801E, 5}, {0x8010, 5}, {0x8002, 10}, {0x801E, 10}, {0x8010, 10}}},
      {true, 1, 0, {}},
      {true, 2, 0, {{0x8002, 8}, {0x801E, 8}, {0x8010, 8}}},
      {true, 3, 0, {{0x801E, 9}}},
      {true, 4, 0, {}},
      {false, 0, 1, {{0x801E, 4}}},
      {false, 1, 5, {{0x8010, 5}}},
      {false, 2, 0, {{0x8002, 8}}},
      {false, 3, 1, {{0x801E, 9}}},
      {false, 4, 1, {{0x801E, 10}}},
      {false, 0, 2, {}},  // disabled
      {false, 0, 3, {}},  // no family
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "all " << row.all << " operation " << row.operation << " device "
                                    << row.current);
    multi->allDevices = row.all;
    multi->currentDevice = row.current;
    EXPECT_TRUE(Request(kMulti, row.operation));
    EXPECT_EQ(runs(), row.expected);
  }
  // Every scan start shows the counter, then counts on (also for an
  // enabled device of no family, which then runs nothing); the device's own
  // focus switch follows the control's.
  EXPECT_EQ(multi->scanCounter, 47);
  EXPECT_EQ(app->GetLongFlag(kScanCounter), 46);
  EXPECT_TRUE(multi->devices[5].autoFocus);
  EXPECT_FALSE(multi->devices[2].autoFocus);
}

TEST_F(HalvikTools, CompletionsRedrawByFamilyAndDeviceAndGiveTheRecordBack)
{
  ASSERT_TRUE(host->OpenViews(2));
  Start(kScannerTool);
  twDisplayMgr* display = app->GetDisplayMgr();
  EXPECT_FALSE(tool->OnTaskDone(kFamily, nullptr, 3));
  EXPECT_TRUE(tool->OnTaskDone(kDevice, nullptr, 3));

  struct Row {
    int taskId;
    bool halvikRecord;
    int opCode;
    bool view0, view1;  // queued redraws afterwards
  };
  const Row rows[] = {
      {kFamily, true, twHalvikOp::kUpdateVideo, false, true},
      {kFamily, true, twHalvikOp::kScanTriangulate, true, true},
      {kFamily, false, 0, false, false},
      {kDevice, true, twHalvikOp::kUpdateVideo, true, true},
      {kDevice, false, 0, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.taskId << " " << row.halvikRecord << " " << row.opCode);
    // Every queued redraw served first.
    for (const int view : {1, 0}) {
      ASSERT_TRUE(host->DrawView(view));
      for (int served = 0; served < 20 && display->HasPendingRedraw(view); ++served)
        display->OnTimer(view);
    }
    ASSERT_FALSE(display->HasPendingRedraw(0));
    ASSERT_FALSE(display->HasPendingRedraw(1));
    twTaskData* record = app->GetTaskMgr()->CreateTaskData(row.halvikRecord ? row.taskId : MeshToolProbe::kPlainTask);
    ASSERT_NE(record, nullptr);
    record->opCode = row.opCode;
    record->AddRef();
    record->AddRef();
    EXPECT_TRUE(tool->OnTaskDone(row.taskId, record, 3));
    EXPECT_EQ(record->Release(), 0) << "the tool gave its reference back";
    EXPECT_EQ(display->HasPendingRedraw(0), row.view0);
    EXPECT_EQ(display->HasPendingRedraw(1), row.view1);
  }
}

TEST_F(HalvikTools, ForeignRecordsAreRefusedAndLeavingEndsTheMonitoring)
{
  Start(kScannerTool);
  twTaskData* foreign = app->GetTaskMgr()->CreateTaskData(MeshToolProbe::kPlainTask);
  ASSERT_NE(foreign, nullptr);
  foreign->AddRef();
  foreign->opCode = twHalvikOp::kScanTriangulate;
  EXPECT_EQ(twApi_OnTaskRequest(kFamily, foreign, 1), 0);
  EXPECT_TRUE(device->Calls().empty());
  foreign->Release();

  // The family of type 1 polls for the notice alone.
  twTaskDataHalvikControl* one = Defaults(kFamilyOne);
  ASSERT_NE(one, nullptr);
  one->continuousMonitor = false;
  ASSERT_TRUE(Request(kFamilyOne, twHalvikOp::kFocus));
  device->Clear();
  for (int update = 0; update < 12; ++update)
    Update();
  EXPECT_TRUE(device->Calls().empty());

  // Leaving ends the monitoring of the last task asked for.
  one->continuousMonitor = true;
  app->SetBooleanFlag(kAutoSequence, true, false);
  ASSERT_TRUE(host->SetTool(0x3000));
  const std::vector<HalvikDeviceLog::Call> calls = device->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].taskId, kFamilyOne);
  EXPECT_EQ(calls[0].opCode, twHalvikOp::kEndMonitoring);
  EXPECT_FALSE(one->continuousMonitor);
  EXPECT_FALSE(app->GetBooleanFlag(kAutoSequence));
  EXPECT_FALSE(app->GetBooleanFlag(kMonitor));
  EXPECT_FALSE(app->GetBooleanFlag(0x1015E));
}

// --- Turntable calibration ----------------------------------------------------------------------

class TurnTableCalibration : public HalvikTools {
public:
  TurnTableCalibration() : HalvikTools(true) {}

  twToolHalvikTurnTableCalibration* Calibration()
  {
    return static_cast<twToolHalvikTurnTableCalibration*>(dynamic_cast<void*>(tool));
  }
  // A calibration scan through the host's request, ended; what the tool
  // printed meanwhile.
  std::string Calibrate()
  {
    twTaskDataHalvikControl* defaults = Defaults(kFamily);
    if (!defaults)
      return {};
    defaults->deviceType = 2;
    testing::internal::CaptureStdout();
    const bool requested = Request(kFamily, twHalvikOp::kCalibrateTurnTable);
    Finish();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(requested);
    return out;
  }
  twVec3f Flag(int id) { return app->GetVec3fFlag(id); }
  void ExpectAxisOnTheEdge()
  {
    const twVec3f d = Flag(kAxisDirection), q = Flag(kAxisPoint);
    EXPECT_NEAR(d.x, 0.0f, 1e-6f);
    EXPECT_NEAR(d.y, 1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-4f);
    EXPECT_NEAR(q.z, 0.0f, 1e-4f);
    EXPECT_GE(q.y, -1.0f - 1e-4f);
    EXPECT_LE(q.y, 1.0f + 1e-4f);
  }
  twVec2f WindowOf(const twVec3f& p)
  {
    const twVec2d w = host->Oracle().Window(twVec3d(p.x, p.y, p.z));
    return {float(w.x), float(w.y)};
  }
  twVec3f MarkerAt(int marker)
  {
    float p[3] = {0, 0, 0};
    markers->GetMarkerPosition(p, marker, 0);
    return {p[0], p[1], p[2]};
  }
};

void ScanPlacesBothMarkers(TurnTableCalibration& t, bool sideFirst)
{
  t.Start(kCalibrationTool);
  ASSERT_NE(t.markers, nullptr);
  t.device->SetSideFirst(sideFirst);
  const int shown = t.host->Import("shown", MeshFixtures::Grid({3, 3, 0}, 0.5f, 2, 2));
  ASSERT_GE(shown, 0);
  const std::string out = t.Calibrate();

  twToolHalvikTurnTableCalibration* tool = t.Calibration();
  const std::vector<HalvikDeviceLog::Call> scans = t.device->CallsWith(twHalvikOp::kCalibrateTurnTable);
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_EQ(scans[0].deviceType, 2);
  EXPECT_NE(scans[0].thread, std::this_thread::get_id());
  EXPECT_EQ(tool->GetCalibrationMesh(), scans[0].scanMesh);
  EXPECT_FALSE(t.app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(shown)->IsVisible());
  ASSERT_NE(tool->GetAxisMarker1(), -1);
  ASSERT_NE(tool->GetAxisMarker2(), -1);
  EXPECT_EQ(t.markers->GetNumMarkers(), 2);
  // The first marker stands on the face listed first.
  const twVec3f first = t.MarkerAt(tool->GetAxisMarker1()), second = t.MarkerAt(tool->GetAxisMarker2());
  EXPECT_NEAR(sideFirst ? first.x : first.z, 0.0f, 1e-6f);
  EXPECT_NEAR(sideFirst ? second.z : second.x, 0.0f, 1e-6f);
  EXPECT_NE(out.find("Point "), std::string::npos);
  EXPECT_NE(out.find("Axis "), std::string::npos);
  t.ExpectAxisOnTheEdge();
}

TEST_F(TurnTableCalibration, TheScanPlacesBothMarkersAndTheAxisFollowsTheEdge) { ScanPlacesBothMarkers(*this, false); }

TEST_F(TurnTableCalibration, TheOtherMarkerOrderGivesTheSameAxis) { ScanPlacesBothMarkers(*this, true); }

TEST_F(TurnTableCalibration, AMoveRecomputesAndSetAxisAndExitClear)
{
  ScanPlacesBothMarkers(*this, false);
  twToolHalvikTurnTableCalibration* calibration = Calibration();
  const int scan = calibration->GetCalibrationMesh();
  const int first = calibration->GetAxisMarker1();
  ASSERT_TRUE(host->Frame());

  // Drag the marker on the +z face elsewhere on that face: the axis is
  // computed again (the flags were spoiled before).
  app->SetVec3fFlag(kAxisPoint, twVec3f(5, 5, 5), false);
  app->SetVec3fFlag(kAxisDirection, twVec3f(1, 0, 0), false);
  const twVec2f from = WindowOf(MarkerAt(first));
  const twVec2f to = WindowOf(twVec3f(-0.6f, 0.4f, 0.0f));
  testing::internal::CaptureStdout();
  host->Gesture(MeshToolHost::kLeft, {from, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Axis "), std::string::npos);
  const twVec3f moved = MarkerAt(first);
  EXPECT_NEAR(moved.x, -0.6f, 0.02f);
  EXPECT_NEAR(moved.y, 0.4f, 0.02f);
  ExpectAxisOnTheEdge();
  EXPECT_EQ(markers->GetNumMarkers(), 2) << "a drag moves, it adds nothing";

  // A click beside both markers adds nothing; the middle button does
  // nothing at all.
  const twVec2f beside = WindowOf(twVec3f(-0.2f, -0.6f, 0.0f));
  host->Click(MeshToolHost::kLeft, beside.x, beside.y);
  host->Click(MeshToolHost::kMiddle, beside.x, beside.y);
  EXPECT_EQ(markers->GetNumMarkers(), 2);

  // Set axis: once more, then the markers and the scan go.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Request(kFamily, twHalvikOp::kSetTurnTableAxis));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Axis "), std::string::npos);
  EXPECT_TRUE(device->CallsWith(twHalvikOp::kSetTurnTableAxis).empty()) << "the task is not run";
  EXPECT_EQ(markers->GetNumMarkers(), 0);
  EXPECT_EQ(app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(scan), nullptr);
  EXPECT_EQ(calibration->GetAxisMarker1(), -1);
  ExpectAxisOnTheEdge();

  // A new calibration, then Exit deletes it.
  Calibrate();
  const int second = calibration->GetCalibrationMesh();
  ASSERT_GE(second, 0);
  ASSERT_EQ(markers->GetNumMarkers(), 2);
  ASSERT_TRUE(host->SetTool(0x3000));
  EXPECT_EQ(markers->GetNumMarkers(), 0);
  EXPECT_EQ(app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(second), nullptr);
}

// The user deletes the scan while calibrating and another mesh takes its
// index: leaving the tool deletes the markers, not that mesh.
TEST_F(TurnTableCalibration, LeavingSparesAMeshThatTookTheDeletedScansIndex)
{
  ScanPlacesBothMarkers(*this, false);
  twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
  const int scan = Calibration()->GetCalibrationMesh();
  ASSERT_TRUE(meshes->DeleteObject(scan, false));
  ASSERT_NE(meshes->CreateMesh(scan, 0x12000000, nullptr, nullptr), nullptr);
  ASSERT_TRUE(host->SetTool(0x3000));
  EXPECT_EQ(markers->GetNumMarkers(), 0);
  EXPECT_NE(meshes->GetMesh(scan), nullptr) << "the mesh now under the scan's index stays";
}

TEST_F(TurnTableCalibration, MissingDeletedOrParallelMarkersGiveNoAxis)
{
  ScanPlacesBothMarkers(*this, false);
  twToolHalvikTurnTableCalibration* calibration = Calibration();
  ASSERT_TRUE(host->Frame());
  const twVec3f sentinel(0.6f, 0.8f, 0.0f);
  app->SetVec3fFlag(kAxisDirection, sentinel, false);

  // The marker on the +x face is deleted behind the tool's back: it counts
  // as missing, so a click on the +z face places a new second marker.
  const int gone = calibration->GetAxisMarker2();
  ASSERT_TRUE(markers->DeleteObject(gone, false));
  const twVec2f at = WindowOf(twVec3f(-0.3f, 0.5f, 0.0f));
  testing::internal::CaptureStdout();
  host->Click(MeshToolHost::kLeft, at.x, at.y);
  const std::string out = testing::internal::GetCapturedStdout();
  const int added = calibration->GetAxisMarker2();
  EXPECT_NE(added, -1);
  EXPECT_EQ(markers->GetNumMarkers(), 2);
  // Both markers now face +z: parallel normals span no axis.
  EXPECT_NE(out.find("No marker to compute the axis!"), std::string::npos);
  EXPECT_EQ(out.find("Axis "), std::string::npos);
  const twVec3f kept = Flag(kAxisDirection);
  EXPECT_EQ(kept.x, sentinel.x);
  EXPECT_EQ(kept.y, sentinel.y);

  // Without the second marker the set-axis request says so too.
  ASSERT_TRUE(markers->DeleteObject(added, false));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Request(kFamily, twHalvikOp::kSetTurnTableAxis));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("No marker to compute the axis!"), std::string::npos);
  EXPECT_EQ(Flag(kAxisDirection).x, sentinel.x);
}

TEST_F(TurnTableCalibration, AFailedScanIsNotCalibratedOn)
{
  Start(kCalibrationTool);
  device->SetResult(false);
  Calibrate();
  const std::vector<HalvikDeviceLog::Call> scans = device->CallsWith(twHalvikOp::kCalibrateTurnTable);
  ASSERT_EQ(scans.size(), 1u);
  ASSERT_GE(scans[0].scanMesh, 0);
  EXPECT_EQ(Calibration()->GetCalibrationMesh(), -1);
  EXPECT_EQ(markers->GetNumMarkers(), 0);
  // Leaving keeps the mesh the failed scan left: it was never adopted.
  ASSERT_TRUE(host->SetTool(0x3000));
  EXPECT_NE(app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(scans[0].scanMesh), nullptr);
}

TEST_F(TurnTableCalibration, OtherOperationsRunHereAndForeignRecordsAreRefused)
{
  Start(kCalibrationTool);
  EXPECT_TRUE(Request(kFamily, twHalvikOp::kRotateTurnTable));
  const std::vector<HalvikDeviceLog::Call> calls = device->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].opCode, twHalvikOp::kRotateTurnTable);
  EXPECT_EQ(calls[0].thread, std::this_thread::get_id());

  twTaskData* foreign = app->GetTaskMgr()->CreateTaskData(MeshToolProbe::kPlainTask);
  ASSERT_NE(foreign, nullptr);
  foreign->AddRef();
  foreign->opCode = twHalvikOp::kCalibrateTurnTable;
  EXPECT_EQ(twApi_OnTaskRequest(kFamily, foreign, 1), 0);
  EXPECT_EQ(device->Calls().size(), 1u);
  foreign->Release();
}

// --- The product: no digitizer, no marker manager -----------------------------------------------

TEST(HalvikToolsWithoutTheTestModule, RequestsAnswerFalseAndUpdatesDoNothing)
{
  MeshToolHost host(false);
  ASSERT_TRUE(host.Ready());
  twApp* app = host.App();
  const int mesh = host.Import("wedge", MeshFixtures::Grid({-1, -1, 0}, 0.25f, 8, 8));
  ASSERT_GE(mesh, 0);
  twTaskDataHalvikControl record;
  record.opCode = twHalvikOp::kScanTriangulate;
  testing::internal::CaptureStdout();
  for (const int toolId : {kScannerTool, kAlignTool}) {
    SCOPED_TRACE(toolId);
    ASSERT_TRUE(host.SetTool(toolId));
    host.Drain();
    for (const int taskId : {kMulti, kFamily, kDevice}) {
      EXPECT_EQ(twApi_OnTaskRequest(taskId, &record, 1), 0);
    }
    for (int update = 0; update < 30; ++update)
      twApi_OnTimer(0);
    EXPECT_FALSE(app->GetBooleanFlag(kAutoSequence));
  }
  ASSERT_TRUE(host.SetTool(kCalibrationTool));
  ASSERT_TRUE(host.Frame());
  for (const int op : {twHalvikOp::kCalibrateTurnTable, twHalvikOp::kRotateTurnTable}) {
    record.opCode = op;
    EXPECT_EQ(twApi_OnTaskRequest(kFamily, &record, 1), 0);
  }
  const twVec2d c = host.Oracle().Window({0, 0, 0});
  host.Click(MeshToolHost::kLeft, float(c.x), float(c.y));
  EXPECT_EQ(app->GetDataBaseMgr()->GetMarkerMgr(), nullptr);
  record.opCode = twHalvikOp::kSetTurnTableAxis;
  EXPECT_EQ(twApi_OnTaskRequest(kFamily, &record, 1), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("No marker to compute the axis!"), std::string::npos);
  EXPECT_EQ(out.find("Axis "), std::string::npos);
  EXPECT_EQ(app->GetVec3fFlag(kAxisDirection).y, 1.0f) << "the default axis stays";
  EXPECT_TRUE(app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(mesh)->IsVisible()) << "no scan, nothing hidden";
  ASSERT_TRUE(host.SetTool(0x3000));
}

}  // namespace halvik_tools_test
