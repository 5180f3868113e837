// The scanner control task's operations on a real kernel host with one
// stand-in scanner on COM1: estimates, previews and scans started and
// stopped, conversions through requests, and the device faults of each
// guarded call.  Step mode keeps every started scan waiting for its first
// line, so nothing here depends on how fast the stand-in runs.

#include "ZnvScannerHost.h"

#include "twAppImpl.h"
#include "twPluginMaps.h"
#include "twTask.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

using znv_op::kCheck;
using znv_op::kEstimate;
using znv_op::kPreview;
using znv_op::kStart;
using znv_op::kStop;
using znv_op::kStopFrame;

constexpr const char* kOneScanner = "reset=1;ports=COM1;scanners=COM1;step=1";

using Record = twTaskDataOstrelZnvControl;

void Planar(Record& r)
{
  r.port = 1;
  r.scanKind = 1;
}

void Rotary(Record& r)
{
  r.port = 1;
  r.scanKind = 0;
}

class ZnvControl : public testing::Test {
protected:
  ZnvScannerHost scanner{TW_ZNVDRV, kOneScanner};

  // Makes the task's dump go to the host's scratch folder.
  void DumpHere(Record& r, const char16_t* base)
  {
    const std::u16string folder = scanner.Host().Folder().u16string();
    std::copy(folder.begin(), folder.end(), r.filePath);
    r.filePath[folder.size()] = 0;
    std::u16string name(base);
    std::copy(name.begin(), name.end(), r.fileBaseFileName);
    r.fileBaseFileName[name.size()] = 0;
  }

  void SetWaitLimit(int milliseconds)
  {
    using Fn = void (*)(int32_t);
    auto set = reinterpret_cast<Fn>(scanner.Host().ModuleExport("twOZnv.so", "twOZnvSetWaitLimit"));
    ASSERT_NE(set, nullptr);
    set(milliseconds);
  }
};

// 25 planar frames of 1,890 lines of 1,151 points: 149 s each on the
// stand-in's time model, 3,725 s in all.
TEST_F(ZnvControl, EstimateReportsHoursMinutesSeconds)
{
  ASSERT_TRUE(scanner.Run(kEstimate, [](Record& r) {
    Planar(r);
    r.numOfPlane = 25;
    r.smartWidthSetting = false;
    r.widthMin = -100.0f;
    r.widthMax = 100.0f;
    r.heightMin = 0.0f;
    r.heightMax = 1889.0f / 254.0f;
  }));
  EXPECT_EQ(scanner.LastRecord().estimatedSeconds, 3725);
  const auto estimates = MessagesOf(scanner.TakeMessages(), 0, 131);
  ASSERT_EQ(estimates.size(), 1u);
  EXPECT_EQ(estimates[0].GetInt(0), 1);
  EXPECT_EQ(estimates[0].GetInt(1), 2);
  EXPECT_EQ(estimates[0].GetInt(2), 5);
  EXPECT_EQ(estimates[0].GetInt(3), 3725);
}

TEST_F(ZnvControl, PlanarEstimateCoversEveryFrameAndQuietPostsNothing)
{
  auto frames = [](int n) {
    return [n](Record& r) {
      Planar(r);
      r.numOfPlane = n;
      r.smartWidthSetting = false;
      r.quietEstimate = 1;
    };
  };
  ASSERT_TRUE(scanner.Run(kEstimate, frames(1)));
  const int32_t one = scanner.LastRecord().estimatedSeconds;
  ASSERT_TRUE(scanner.Run(kEstimate, frames(4)));
  EXPECT_EQ(scanner.LastRecord().estimatedSeconds, 4 * one);
  EXPECT_TRUE(MessagesOf(scanner.TakeMessages(), 0, 131).empty());
}

// With no preview since the module loaded there is no outline: the width
// range the user set stands, and no width limits are announced.
TEST_F(ZnvControl, SmartWidthWithoutPreviewKeepsRecordWidth)
{
  ASSERT_TRUE(scanner.Run(kEstimate, [](Record& r) {
    Planar(r);
    r.smartWidthSetting = true;
    r.widthMin = -1.5f;
    r.widthMax = 2.0f;
  }));
  const Record& r = scanner.LastRecord();
  EXPECT_EQ(r.widthMin, -1.5f);
  EXPECT_EQ(r.widthMax, 2.0f);
  EXPECT_LT(r.widthMinSteps, 0);
  EXPECT_GT(r.widthMaxSteps, 0);
  const auto messages = scanner.TakeMessages();
  EXPECT_TRUE(MessagesOf(messages, 1, 129).empty());
  EXPECT_TRUE(MessagesOf(messages, 1, 130).empty());
}

TEST_F(ZnvControl, ConversionsRunOnTheRecordsModeAndUnit)
{
  // The planar mode's width step per height step.
  ASSERT_TRUE(scanner.Run(12, Planar));
  EXPECT_GE(scanner.LastRecord().widthPitchUnit, 1);

  ASSERT_TRUE(scanner.Run(6, [](Record& r) {
    Planar(r);
    r.unitInch = false;
    r.heightMin = 25.4f;
  }));
  EXPECT_EQ(scanner.LastRecord().heightMin, 25.4f);
  EXPECT_GT(scanner.LastRecord().heightMinSteps, 0);
  EXPECT_EQ(scanner.Host().App().GetLongFlag(0x26000), 3);

  ASSERT_TRUE(scanner.Run(kCheck, Planar));
  EXPECT_EQ(scanner.Host().App().GetLongFlag(0x26000), 9);
  EXPECT_FALSE(scanner.Run(24, Planar));
}

TEST_F(ZnvControl, PreviewStopsWithFinishMessages)
{
  ASSERT_TRUE(scanner.Run(kPreview, Rotary));
  scanner.TakeMessages();
  EXPECT_TRUE(scanner.Run(kStop, Rotary));
  const auto messages = scanner.TakeMessages();
  EXPECT_FALSE(MessagesOf(messages, 1, 0xA005).empty());
  const auto finished = MessagesOf(messages, 1, 127);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].GetInt(0), 0);
  // Nothing is left running: a new preview starts at once.
  EXPECT_TRUE(scanner.Run(kPreview, Rotary));
  EXPECT_TRUE(scanner.Run(kStopFrame, Rotary));
}

// The preview scans the whole turn every 20 steps, half an inch apart in
// height, from the first half inch at or above the lower height limit.
TEST_F(ZnvControl, PreviewAreaStartsOnHalfInchAtOrAboveLowerLimit)
{
  ASSERT_TRUE(scanner.Run(kPreview, [](Record& r) {
    Rotary(r);
    r.heightMinSteps = 130;
    r.heightMaxSteps = 1500;
  }));
  const twZnv::ScanArea area = scanner.DriverParam(0).area;
  EXPECT_TRUE(scanner.Run(kStop, Rotary));
  const int32_t halfInch = 254 / 2;
  EXPECT_EQ(area.pitch0, 20);
  EXPECT_EQ(area.pitch1, halfInch);
  EXPECT_EQ(area.start0, 0);
  EXPECT_EQ(area.end0, 1800);
  EXPECT_EQ(area.start1, 2 * halfInch);
  EXPECT_EQ(area.end1, 1500);
}

TEST_F(ZnvControl, PlanarFrameStandsAtItsTurntablePosition)
{
  struct Case {
    float endDeg;
    int frame;
    int32_t steps;
  };
  for (const Case& c : {Case{360.0f, 2, 1600}, Case{360.0f, 3, 2400}, Case{180.0f, 1, 533}, Case{180.0f, 2, 1066}}) {
    ASSERT_TRUE(scanner.Run(kStart, [&](Record& r) {
      Planar(r);
      r.numOfPlane = 4;
      r.frameIndex = c.frame;
      r.rotateEndDeg = c.endDeg;
      r.smartWidthSetting = false;
      r.autoSaveInOriginalFileFormat = false;
    }));
    EXPECT_EQ(scanner.DriverParam(1).area.turntable, c.steps) << c.endDeg << " frame " << c.frame;
    EXPECT_TRUE(scanner.Run(kStopFrame, Planar));
  }
}

TEST_F(ZnvControl, RotaryStartAsksForNoFurtherFrame)
{
  ASSERT_TRUE(scanner.Run(kStart, [](Record& r) {
    Rotary(r);
    r.numOfPlane = 3;
  }));
  EXPECT_EQ(scanner.LastRecord().frameIndex, 3);
  // The driver's start callback posts it too, whenever its thread gets there.
  EXPECT_FALSE(MessagesOf(scanner.TakeMessages(), 1, 0xA004).empty());
  EXPECT_TRUE(scanner.Run(kStop, Rotary));
  const auto finished = MessagesOf(scanner.TakeMessages(), 1, 127);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].GetInt(0), 1);
}

TEST_F(ZnvControl, PlanarStartOpensTheDumpBesideTheScans)
{
  ASSERT_TRUE(scanner.Run(kStart, [&](Record& r) {
    Planar(r);
    r.numOfPlane = 1;
    r.smartWidthSetting = false;
    DumpHere(r, u"Part");
  }));
  const std::u16string name(scanner.LastRecord().dumpFileName);
  EXPECT_EQ(std::filesystem::path(name), scanner.Host().Folder() / "Part.vrd");
  EXPECT_TRUE(std::filesystem::exists(scanner.Host().Folder() / "Part.vrd"));
  EXPECT_TRUE(scanner.Run(kStop, Planar));
  const auto finished = MessagesOf(scanner.TakeMessages(), 1, 127);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].GetInt(0), 2);
}

// The scanner tool's turn: a frame that ends before the last asks for the
// next one; the last ends the scan, and the one dump holds both frames.
TEST_F(ZnvControl, PlanarFramesAskForTheNextUntilTheLast)
{
  auto frame = [&](int index) {
    return [this, index](Record& r) {
      Planar(r);
      r.numOfPlane = 2;
      r.frameIndex = index;
      r.smartWidthSetting = false;
      DumpHere(r, u"Frames");
    };
  };
  twApp& app = scanner.Host().App();
  ASSERT_TRUE(scanner.Run(kStart, frame(0)));
  EXPECT_TRUE(scanner.Run(kStopFrame, Planar));
  EXPECT_TRUE(app.GetBooleanFlag(106503));
  EXPECT_TRUE(MessagesOf(scanner.TakeMessages(), 1, 127).empty());

  app.SetBooleanFlag(106503, false, false);
  ASSERT_TRUE(scanner.Run(kStart, frame(1)));
  EXPECT_TRUE(scanner.Run(kStopFrame, Planar));
  EXPECT_FALSE(app.GetBooleanFlag(106503));
  const auto finished = MessagesOf(scanner.TakeMessages(), 1, 127);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].GetInt(0), 2);
  // One dump for the whole scan, not one per frame.
  EXPECT_TRUE(std::filesystem::exists(scanner.Host().Folder() / "Frames.vrd"));
  EXPECT_FALSE(std::filesystem::exists(scanner.Host().Folder() / "Frames-2.vrd"));
}

TEST_F(ZnvControl, DumpThatCannotBeCreatedStartsNoScan)
{
  EXPECT_FALSE(scanner.Run(kStart, [&](Record& r) {
    Planar(r);
    r.smartWidthSetting = false;
    DumpHere(r, u"no/such/folder");
  }));
  const auto messages = scanner.TakeMessages();
  EXPECT_EQ(MessagesOf(messages, 2, 122).size(), 1u);
  EXPECT_TRUE(MessagesOf(messages, 1, 0xA004).empty());
  // Nothing runs: a preview starts without waiting.
  EXPECT_TRUE(scanner.Run(kPreview, Rotary));
  EXPECT_TRUE(scanner.Run(kStop, Rotary));
}

// Each guarded call made to fail on its own: the request answers false
// with {2, 120} and a crash line naming the procedure, and the scanner is
// usable again once the fault is gone.
struct FaultRow {
  const char* procedure;
  int op;
  void (*fill)(Record&);
  const char* printed;
};

const FaultRow kFaultRows[] = {
    {"GetScanModeInfo", kCheck, Rotary, "ZnvDrv: fnProcGetScanModeInfo crashed"},
    {"GetScanParam", kPreview, Rotary, "ZnvDrv: fnProcGetScanParam crashed"},
    {"SetScanParam", kPreview, Rotary, "ZnvDrv: fnProcSetScanParam + fnProcDoScanning crashed"},
    {"DoScanning", kPreview, Rotary, "ZnvDrv: fnProcSetScanParam + fnProcDoScanning crashed"},
    {"DoScanning", kStart, Rotary, "Scan failed"},
    {"SetScanParam", kEstimate, Rotary, "ZnvDrv: fnProcSetScanParam crashed"},
    {"GetEstimatedProcessTime", kEstimate, Rotary, "ZnvDrv: fnProcGetEstimatedProcessTime crashed"},
    {"StopScanning", kStop, Rotary, "ZnvDrv: fnProcStopScanning crashed"},
    {"StopScanning", kPreview, Rotary, "ZnvDrv: fnProcStopScanning crashed"},
};

class ZnvControlFault : public testing::TestWithParam<FaultRow> {};

TEST_P(ZnvControlFault, ReportsDeviceFaultAndRecovers)
{
  const FaultRow& row = GetParam();
  ZnvScannerHost scanner(TW_ZNVDRV, kOneScanner);
  ASSERT_TRUE(scanner.Run(kCheck, row.fill));
  scanner.TakeMessages();
  ASSERT_TRUE(scanner.Configure(std::string("error.") + row.procedure + "=-7"));
  EXPECT_FALSE(scanner.Run(row.op, row.fill));
  EXPECT_NE(scanner.Printed().find(row.printed), std::string::npos) << scanner.Printed();
  EXPECT_EQ(MessagesOf(scanner.TakeMessages(), 2, 120).size(), 1u);

  ASSERT_TRUE(scanner.Configure(std::string("error.") + row.procedure + "=0"));
  EXPECT_TRUE(scanner.Run(kPreview, Rotary));
  EXPECT_TRUE(scanner.Run(kStop, Rotary));
}

INSTANTIATE_TEST_SUITE_P(Rows, ZnvControlFault, testing::ValuesIn(kFaultRows),
                         [](const testing::TestParamInfo<FaultRow>& info) {
                           return std::string(info.param.procedure) + "Op" + std::to_string(info.param.op);
                         });

// A device that falls silent mid-scan cannot confirm a stop; the scan is
// ended with a device fault instead of keeping later requests waiting.
TEST_F(ZnvControl, SilentDeviceEndsTheScanWithFault)
{
  SetWaitLimit(300);
  ASSERT_TRUE(scanner.Configure("step=0;pace=0;disconnect=0"));
  ASSERT_TRUE(scanner.Run(kPreview, Rotary));
  scanner.TakeMessages();
  EXPECT_FALSE(scanner.Run(kStop, Rotary));
  const auto messages = scanner.TakeMessages();
  EXPECT_EQ(MessagesOf(messages, 2, 120).size(), 1u);
  EXPECT_FALSE(MessagesOf(messages, 1, 0xA005).empty());
}

}  // namespace

namespace {

// What the kernel asks of a Scanners module.
TEST(ZnvModule, ExportsTheScannerTaskAndVersion)
{
  void* module = dlopen(TW_OZNV_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto version = reinterpret_cast<float (*)(int)>(dlsym(module, "GetTWVersion"));
  auto managers = reinterpret_cast<twObjectMgrMap* (*)()>(dlsym(module, "GetObjectMgrMap"));
  auto scanners = reinterpret_cast<twTaskMap* (*)()>(dlsym(module, "GetScannerMap"));
  ASSERT_TRUE(version && managers && scanners);
  EXPECT_EQ(version(0), 4060401.0f);
  EXPECT_TRUE(managers()->empty());
  const twTaskMap* tasks = scanners();
  ASSERT_EQ(tasks->size(), 1u);
  EXPECT_EQ(tasks->begin()->first, 0x8036);
  delete tasks->begin()->second;
  // The module stays loaded: the kernel never unloads what it made objects of.
}

// The scan page edits the default record; every new request starts from it.
TEST_F(ZnvControl, NewRecordsStartFromTheEditedDefaults)
{
  Record* defaults = scanner.Defaults();
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->targetKind, -1);
  EXPECT_EQ(defaults->runMode, 2);
  defaults->port = 1;
  defaults->numOfPlane = 7;
  defaults->heightPitch = 0.125f;
  ASSERT_TRUE(scanner.Run(kCheck));
  EXPECT_EQ(scanner.LastRecord().numOfPlane, 7);
  EXPECT_EQ(scanner.LastRecord().heightPitch, 0.125f);
}

}  // namespace
