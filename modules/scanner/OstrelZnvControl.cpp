// The scanner control task.  Execute first makes sure a driver is bound
// and a scanner connected (searching the serial ports when none is), then
// reads the scan mode of the record and runs the operation.
//
// Driver calls: every call that can fault goes through twZnvDriver::Guarded
// and, on a fault, prints "ZnvDrv: <procedure> crashed" and posts {2, 120}
// (the port search prints only: it reports its outcome as {1, 125} and
// {2, 121}; a port list that cannot be read is the one fault there that
// posts {2, 120}, since no search follows to report anything).  A fault after `scanning` was set clears it again, since no
// finish callback will come for a scan the driver never started.  A fault
// that keeps the next frame of a planar scan from starting ends the scan,
// its dump closed whole before the fault is posted.

#include "OstrelZnvControl.h"

#include "twApp.h"
#include "twAppTryLock.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twVrdDumpWriter.h"
#include "twZnvCodes.h"
#include "twZnvDriver.h"
#include "twZnvLineQueue.h"
#include "twZnvScanMesher.h"
#include "twZnvScanRange.h"
#include "twZnvScanState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using twZnvCode::kFlagScanAutoStop;
using twZnvCode::kFlagScanFrameStop;
using twZnvCode::kFlagScanNextFrame;
using twZnvCode::kMsgDumpFailed;
using twZnvCode::kMsgScanBegin;
using twZnvCode::kMsgScanEnd;
using twZnvCode::kMsgWidthMax;
using twZnvCode::kMsgWidthMin;
using twZnvCode::kUnitInch;
using twZnvCode::kUnitMillimetre;

// Messages (class, code).
constexpr int kMsgDriverMissing = 119;
constexpr int kMsgDeviceFault = 120;
constexpr int kMsgNoPort = 121;
constexpr int kMsgManyScanners = 123;
constexpr int kMsgScannerFound = 125;
constexpr int kMsgEstimate = 131;

constexpr int kFlagSceneUnit = 0x26000;
constexpr int kFlagModelModified = 0x10A00;

constexpr auto kPollInterval = std::chrono::milliseconds(100);

// A planar frame is one area; its record is the header and that area.
constexpr int32_t kParamHeaderSize = int32_t(sizeof(twZnv::ScanParamHeader));

// The module's one scanner: driver, connection and scan state.
struct Module {
  twZnvDriver driver;
  bool scannerConnected = false;
  twZnvScanState scan;
  twVrdDumpWriter dump;
  std::chrono::milliseconds waitLimit{10000};
  // Scan events the driver's thread parked for a holder of the
  // application lock, and what applies them.
  twZnvLineQueue parked;
  twZnvScanMesher mesher{scan, dump};
  // Lines that came while no scan was running (after their scan's finish).
  std::atomic<int32_t> strayLines{0};
  // The thread starting a later frame of a planar scan, while it does: a
  // fault there ends the whole scan.  No other thread's fault does (the
  // driver's thread may report a line of the frame just started).
  std::atomic<std::thread::id> laterFrameStarter{};
  // Starts the driver took (DoScanning answered).
  uint64_t startsTaken = 0;
};

Module& M()
{
  static Module module;
  return module;
}

twTaskDataOstrelZnvControl& Defaults()
{
  static twTaskDataOstrelZnvControl defaults;
  return defaults;
}

void Post(twMsg msg)
{
  if (twApp* app = M().scan.app)
    app->SendMsg(&msg);
}

void Post(int cls, int code) { Post(twMsg(uint16_t(cls), uint16_t(code))); }

void PostFloat(int cls, int code, float value)
{
  twMsg msg{uint16_t(cls), uint16_t(code)};
  msg.SetFloat(0, value);
  Post(msg);
}

// Prints the crash line of a guarded call; the task's callers also post
// {2, 120}.
void Crashed(const char* procedure) { std::printf("ZnvDrv: %s crashed\n", procedure); }

// A planar scan whose next frame cannot start is over: no finish will come
// for it.  Its dump is completed and closed, so that the frames it holds
// (with the dumped models deleted, their only copy) read back whole.
void EndScanWithoutNextFrame()
{
  Module& m = M();
  m.laterFrameStarter = std::thread::id();
  m.scan.betweenFrames = false;
  if (m.dump.IsOpen() && !m.dump.Close())
    Post(2, kMsgDumpFailed);
  Post(1, kMsgScanEnd);
}

bool DeviceFault(const char* procedure)
{
  Crashed(procedure);
  // Ended before the fault is posted: whoever hears of it finds the dump
  // closed.
  if (M().laterFrameStarter.load() == std::this_thread::get_id())
    EndScanWithoutNextFrame();
  Post(2, kMsgDeviceFault);
  return false;
}

// The parameter record as the driver sizes it, never smaller than one
// area: the edits below write into the first area whatever the driver said.
std::vector<int32_t> ParamBuffer(int32_t size)
{
  const size_t bytes = std::max<size_t>(size_t(std::max(size, 0)), sizeof(twZnv::ScanParam));
  return std::vector<int32_t>((bytes + 3) / 4, 0);
}

twZnv::ScanParamHeader& Header(std::vector<int32_t>& buffer)
{
  return *reinterpret_cast<twZnv::ScanParamHeader*>(buffer.data());
}

twZnv::ScanArea& FirstArea(std::vector<int32_t>& buffer)
{
  return *reinterpret_cast<twZnv::ScanArea*>(buffer.data() + kParamHeaderSize / 4);
}

// Walks the areas the header counts, each at the offset its predecessor's
// size gives, as far as they lie inside the buffer.
template <class Edit>
void ForEachArea(std::vector<int32_t>& buffer, Edit&& edit)
{
  const size_t bytes = buffer.size() * 4;
  size_t offset = size_t(kParamHeaderSize);
  const int32_t count = Header(buffer).areaCount;
  for (int32_t i = 0; i < count; ++i) {
    if (offset % 4 != 0 || offset + sizeof(twZnv::ScanArea) > bytes)
      break;
    auto& area = *reinterpret_cast<twZnv::ScanArea*>(reinterpret_cast<char*>(buffer.data()) + offset);
    edit(area);
    if (area.size < int32_t(sizeof(twZnv::ScanArea)))
      break;
    offset += size_t(area.size);
  }
}

// Reads the number n of a port name "COM<n>"; -1 for any other name.
int PortNumber(const char* name)
{
  int n = -1;
  if (std::sscanf(name, "COM%d", &n) != 1)
    return -1;
  return n;
}

bool WaitExpired(std::chrono::steady_clock::time_point start)
{
  return std::chrono::steady_clock::now() - start >= M().waitLimit;
}

// Applies the parked events when the application lock can be had within
// its short try (at once when this thread already holds it); otherwise the
// holder, a waiting requester or the next periodic update applies them.
void ApplyParked()
{
  Module& m = M();
  if (m.parked.Empty())
    return;
  const twAppTryLock lock(m.scan.app);
  if (!lock.Held())
    return;
  for (twZnvLineQueue::Event& event : m.parked.TakeAll()) {
    switch (event.kind) {
      case twZnvLineQueue::Kind::kStart:
        m.mesher.Start();
        break;
      case twZnvLineQueue::Kind::kLine:
        m.mesher.Line(event.reported, event.points);
        break;
      case twZnvLineQueue::Kind::kFinish:
        m.mesher.Finish();
        break;
    }
  }
}

const twZnv::Callbacks& CallbackRecord()
{
  static const twZnv::Callbacks callbacks{0, &OstrelZnvControl::OnScanStart, &OstrelZnvControl::OnScanFinish,
                                          &OstrelZnvControl::OnScanData};
  return callbacks;
}

}  // namespace

void OstrelZnvControl::SetWaitLimit(std::chrono::milliseconds limit) { M().waitLimit = limit; }

int32_t OstrelZnvControl::DroppedLines()
{
  Module& m = M();
  const twAppTryLock lock(m.scan.app);
  if (!lock.Held())
    return m.strayLines;
  return m.mesher.DroppedLines() + m.strayLines;
}

bool OstrelZnvControl::OnTimer()
{
  ApplyParked();
  return true;
}

OstrelZnvControl::~OstrelZnvControl()
{
  Module& m = M();
  if (!app_ || m.scan.app != app_)
    return;
  // The stop returns once the driver's thread has ended, finish included.
  if (m.driver.Bound())
    twZnvDriver::Guarded([&] { return m.driver.StopScanning(); });
  ApplyParked();
  m.parked.Clear();
  m.scan.scanning = false;
  // Indices of the old application's meshes would name other meshes in
  // the next one.
  m.scan.previewMesh = -1;
  m.scan.currentMesh = -1;
  m.scan.app = nullptr;
}

twTaskData* OstrelZnvControl::CreateTaskData()
{
  auto* record = new twTaskDataOstrelZnvControl;
  CopyTaskData(&Defaults(), record);
  return record;
}

twTaskData* OstrelZnvControl::GetDefaultTaskData() { return &Defaults(); }

void OstrelZnvControl::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataOstrelZnvControl*>(source);
  auto* to = dynamic_cast<twTaskDataOstrelZnvControl*>(destination);
  if (!from || !to || from == to)
    return;
  // The assignment copies the header without the reference count, then
  // every field; the operation code is left to the task.
  *to = *from;
  to->opCode = from->opCode;
}

// ---------------------------------------------------------------------------
// Driver binding and port search

bool OstrelZnvControl::LoadZnvDriver()
{
  Module& m = M();
  if (m.driver.Loaded())
    return m.driver.Bound();
  connectedPort = -1;
  portNames.clear();
  portNamesSize = 0;
  portCount = 0;

  // Only the copy beside the program: a driver found on the library search
  // path or in the current folder could be anyone's.
  std::string path;
  if (app_ && app_->GetPluginPath() && *app_->GetPluginPath())
    path = twWideToUtf8(app_->GetPluginPath()) + "/" + twZnv::kDriverFileName;
  const twZnvDriver::LoadResult result =
      path.empty() ? twZnvDriver::LoadResult::kNoLibrary : m.driver.Load(path);
  const char* shown = path.empty() ? twZnv::kDriverFileName : path.c_str();
  if (result == twZnvDriver::LoadResult::kNoLibrary) {
    Post(2, kMsgDriverMissing);
    std::printf("Can't find ZNV driver %s\n", shown);
    return false;
  }
  if (result == twZnvDriver::LoadResult::kMissingProcedure) {
    Post(2, kMsgDriverMissing);
    std::printf("Loading %s failed\n", shown);
    return false;
  }
  const std::optional<int32_t> version = twZnvDriver::Guarded([&] { return m.driver.GetDrvVersion(); });
  std::printf("ZNV Driver %s Version %d\n", shown, version.value_or(0));
  return true;
}

std::vector<std::pair<std::string, int>> OstrelZnvControl::PortList() const
{
  // The driver's count is believed only as far as the buffer holds names.
  std::vector<std::pair<std::string, int>> ports;
  size_t offset = 0;
  const size_t end = std::min(portNames.size(), size_t(std::max(portNamesSize, 0)));
  for (int i = 0; i < portCount && offset < end; ++i) {
    const char* name = portNames.data() + offset;
    const size_t length = strnlen(name, end - offset);
    if (length == 0)
      break;
    ports.emplace_back(std::string(name, length), PortNumber(name));
    offset += length + 1;
  }
  return ports;
}

const char* OstrelZnvControl::KeepModelText(const char* firmware)
{
  const char* space = std::strchr(firmware, ' ');
  return modelTexts.insert(space ? std::string(space) : std::string()).first->c_str();
}

bool OstrelZnvControl::doInitializeTask(twTaskDataOstrelZnvControl& record)
{
  Module& m = M();
  twZnvDriver& d = m.driver;

  // Without the port list there is no search and so no outcome of one to
  // report: the fault itself is posted, or the requester (the scan page
  // waiting for its preview or scan) would never hear that nothing runs.
  const std::optional<int32_t> size = twZnvDriver::Guarded([&] { return d.GetIOPortName(nullptr, 0, &portCount); });
  if (!size) {
    std::printf("ZnvDrv: fnProcGetIOPortName crashed (1)\n");
    m.scannerConnected = false;
    Post(2, kMsgDeviceFault);
    return false;
  }
  portNamesSize = *size;
  portNames.assign(size_t(portNamesSize) + 1, '\0');
  if (!twZnvDriver::Guarded([&] { return d.GetIOPortName(portNames.data(), portNamesSize, &portCount); })) {
    std::printf("ZnvDrv: fnProcGetIOPortName crashed (2)\n");
    m.scannerConnected = false;
    Post(2, kMsgDeviceFault);
    return false;
  }
  const std::vector<std::pair<std::string, int>> ports = PortList();

  if (!m.scannerConnected) {
    scannerModels.clear();
    std::printf("Try %d COM Ports\n", portCount);
    record.scannersFound = 0;
    // The scanner that answered last stays connected; a port tried after
    // it leaves the driver on that port, so it is selected again below.
    const std::string* connectedName = nullptr;
    bool triedAfter = false;
    for (const auto& [name, n] : ports) {
      std::printf("Try COM Port %s\n", name.c_str());
      if (!twZnvDriver::Guarded([&] { return d.SelectIOPort(name.c_str()); })) {
        std::printf("ZnvDrv: fnProcSelectIOPort(%s) crashed\n", name.c_str());
        triedAfter = connectedName != nullptr;
        continue;
      }
      triedAfter = connectedName != nullptr;
      const std::optional<int32_t> answered = twZnvDriver::Guarded([&] { return d.InitVelmo(&CallbackRecord()); });
      if (!answered)
        std::printf("ZnvDrv: fnProcInitVelmo crashed\n");
      if (!answered || *answered == 0) {
        connectedPort = -1;
        std::printf("COM Port %s is not connected to ZNV scanner\n", name.c_str());
        continue;
      }
      const std::optional<int32_t> firmware =
          twZnvDriver::Guarded([&] { return d.GetFirmVersion(firmwareText, 256, 1000); });
      firmwareText[255] = '\0';
      if (!firmware)
        std::printf("ZnvDrv: fnProcGetFirmVersion crashed\n");
      if (!firmware || *firmware == 0) {
        std::printf("Failed Getting ZVN firmware version, check com port\n");
        continue;
      }
      ++record.scannersFound;
      m.scannerConnected = true;
      connectedPort = n;
      record.port = n;
      connectedName = &name;
      triedAfter = false;
      std::printf("ZNV Firmware Version %s\n", firmwareText);
      const char* model = KeepModelText(firmwareText);
      scannerModels[n] = model;
      twMsg found(1, kMsgScannerFound);
      found.SetInt(0, n);
      found.SetPointer(1, model);
      Post(found);
    }
    if (m.scannerConnected && triedAfter) {
      // Without this the driver would talk to the last port tried while
      // the module believes the scanner connected elsewhere.
      const int n = PortNumber(connectedName->c_str());
      connectedPort = -1;
      m.scannerConnected = false;
      if (twZnvDriver::Guarded([&] { return d.SelectIOPort(connectedName->c_str()); })) {
        const std::optional<int32_t> answered = twZnvDriver::Guarded([&] { return d.InitVelmo(&CallbackRecord()); });
        if (answered && *answered != 0) {
          connectedPort = n;
          m.scannerConnected = true;
        }
      } else {
        std::printf("ZnvDrv: fnProcSelectIOPort(%s) crashed\n", connectedName->c_str());
      }
    }
    if (!m.scannerConnected) {
      std::printf("Connection to ZVN scanner failed\n");
      Post(2, kMsgNoPort);
    }
  }

  if (m.scannerConnected && connectedPort != record.port) {
    for (const auto& [name, n] : ports) {
      if (n != record.port)
        continue;
      SelectPort(name, record);
      break;
    }
  }

  std::printf("Leaving doInitializeTask\n");
  std::fflush(stdout);
  return m.scannerConnected;
}

bool OstrelZnvControl::SelectPort(const std::string& name, twTaskDataOstrelZnvControl& record)
{
  Module& m = M();
  twZnvDriver& d = m.driver;
  if (!twZnvDriver::Guarded([&] { return d.SelectIOPort(name.c_str()); })) {
    std::printf("ZnvDrv: fnProcSelectIOPort(%s) crashed\n", name.c_str());
    return false;
  }
  const std::optional<int32_t> answered = twZnvDriver::Guarded([&] { return d.InitVelmo(&CallbackRecord()); });
  if (!answered || *answered == 0) {
    std::printf("Select COM Port %s failed!\n", name.c_str());
    return false;
  }
  std::printf("Select COM Port %s success\n", name.c_str());
  const std::optional<int32_t> firmware = twZnvDriver::Guarded([&] { return d.GetFirmVersion(firmwareText, 256, 1000); });
  firmwareText[255] = '\0';
  if (!firmware)
    std::printf("ZnvDrv: fnProcGetFirmVersion crashed\n");
  if (!firmware || *firmware == 0) {
    m.scannerConnected = false;
    std::printf("Failed Getting ZVN firmware version, check com port\n");
    return false;
  }
  m.scannerConnected = true;
  connectedPort = record.port;
  return true;
}

bool OstrelZnvControl::InitializeScanner(twTaskDataOstrelZnvControl& record)
{
  Module& m = M();
  if (m.driver.Loaded()) {
    // Unloading under a running scan would leave the driver's thread in
    // unmapped code.
    if (m.scan.scanning)
      WaitForStop();
    m.driver.Unload();
  }
  m.scannerConnected = false;
  if (LoadZnvDriver()) {
    connectedPort = -1;
    doInitializeTask(record);
  }
  return m.driver.Bound() && m.scannerConnected;
}

// ---------------------------------------------------------------------------
// Execute

bool OstrelZnvControl::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataOstrelZnvControl*>(data);
  if (!record)
    return false;
  Module& m = M();
  if (record->opCode != 0 || record->frameIndex <= 0 || !m.scan.betweenFrames)
    return ExecuteOperation(record);
  // The scanner tool's start of the next frame of a planar scan.  Whatever
  // keeps it from starting ends the scan, or the dump would stay open
  // without its end until the next scan, and the frames in it could not be
  // read back.
  const std::thread::id self = std::this_thread::get_id();
  m.laterFrameStarter = self;
  const uint64_t starts = m.startsTaken;
  const bool result = ExecuteOperation(record);
  if (m.laterFrameStarter.load() == self) {
    if (m.startsTaken == starts && !m.scan.scanning)
      EndScanWithoutNextFrame();
    m.laterFrameStarter = std::thread::id();
  }
  return result;
}

bool OstrelZnvControl::ExecuteOperation(twTaskDataOstrelZnvControl* record)
{
  Module& m = M();
  // Written only when it changes (a new application), never while a
  // driver thread of the old one may read it.
  if (m.scan.app != app_)
    m.scan.app = app_;

  // A search that finds several scanners answers every request with their
  // number until the user picks one port.
  auto initialize = [&]() -> int {
    if (!InitializeScanner(*record))
      return 0;
    if (scannerModels.size() > 1) {
      Post(twMsg::Ints(1, kMsgManyScanners, int32_t(scannerModels.size())));
      return 1;
    }
    return 2;
  };
  if (!m.scannerConnected) {
    if (m.dump.IsOpen())
      m.dump.Close();
    if (const int state = initialize(); state < 2)
      return state == 1;
  }

  const int op = record->opCode;
  if (op == 1)
    return StopScan();
  if (op == 2)
    return StopFrame();
  if (op == 23)
    return doInitializeTask(*record);

  if (connectedPort != record->port) {
    if (record->port < 0) {
      if (const int state = initialize(); state < 2)
        return state == 1;
    } else {
      doInitializeTask(*record);
    }
  }

  m.scan.scanInInch = record->unitInch;
  if (app_)
    app_->SetLongFlag(kFlagSceneUnit, record->unitInch ? kUnitInch : kUnitMillimetre, true);

  if (record->scanKind == twZnv::kModeRotary || record->scanKind == twZnv::kModePlanar) {
    const int32_t kind = record->scanKind;
    if (!twZnvDriver::Guarded([&] { return m.driver.GetScanModeInfo(kind, &m.scan.modeInfo, twZnv::kModeInfoSize); }))
      return DeviceFault("fnProcGetScanModeInfo");
  }
  std::printf("fnProcGetScanModeInfo\n");

  switch (op) {
    case 0:
      return StartOrEstimate(*record, true);
    case 3:
      return Preview(*record);
    case 4:
      return true;
    case 5:
      return StartOrEstimate(*record, false);
    default:
      if (op >= 6 && op <= 22)
        return twZnvScanRange(m.scan.modeInfo, m.scan.scanInInch).Apply(op, *record);
      return false;
  }
}

// ---------------------------------------------------------------------------
// Stopping and waiting

bool OstrelZnvControl::WaitForStop()
{
  Module& m = M();
  const auto start = std::chrono::steady_clock::now();
  while ((ApplyParked(), m.scan.scanning)) {
    if (WaitExpired(start)) {
      std::printf("ZnvDrv: scan did not end in time\n");
      AbandonScan();
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
    if (!twZnvDriver::Guarded([&] { return m.driver.StopScanning(); })) {
      Crashed("fnProcStopScanning");
      AbandonScan();
      return false;
    }
  }
  return true;
}

void OstrelZnvControl::AbandonScan()
{
  Module& m = M();
  twZnvScanState& s = m.scan;
  twZnvDriver::Guarded([&] { return m.driver.StopScanning(); });
  // What arrived is kept: the parked lines are applied and the frame's
  // mesh finished with them, when the application lock can be had.
  ApplyParked();
  if (const twAppTryLock lock(s.app); lock.Held() && s.scanning)
    m.mesher.FinishAbandoned();
  m.parked.Clear();
  // What arrived stays readable: the dump is completed and closed.
  if (!s.previewScan && s.planarScan == 1 && m.dump.IsOpen() && !m.dump.Close())
    Post(2, kMsgDumpFailed);
  s.previewScan = false;
  s.betweenFrames = false;
  s.currentMesh = -1;
  s.scanning = false;
  Post(2, kMsgDeviceFault);
  Post(1, kMsgScanEnd);
}

bool OstrelZnvControl::StopScan()
{
  Module& m = M();
  Post(1, kMsgScanEnd);
  m.scan.scanFrame = m.scan.frameCount;
  const bool stopped = StopFrame();
  // Stopped in the pause before a frame, the scan gets no finish from the
  // device; its end is posted here, or the host would wait for it forever.
  m.mesher.EndBetweenFrames();
  // What the scan's lines asked of the scanner tool and the tool has not
  // yet done (end the frame, start the next) belongs to the stopped scan:
  // left standing it would stop or advance the next scan.
  if (twApp* app = m.scan.app)
    for (int flag : {kFlagScanAutoStop, kFlagScanFrameStop, kFlagScanNextFrame})
      if (app->GetBooleanFlag(flag))
        app->SetBooleanFlag(flag, false, true);
  return stopped;
}

bool OstrelZnvControl::StopFrame()
{
  Module& m = M();
  const std::optional<int32_t> result = twZnvDriver::Guarded([&] { return m.driver.StopScanning(); });
  if (!result) {
    if (!m.scan.scanning)
      return DeviceFault("fnProcStopScanning");
    // A device that cannot confirm the stop will not send the finish
    // either; waiting for it would keep every later request waiting too.
    Crashed("fnProcStopScanning");
    AbandonScan();
    return false;
  }
  // The answer to the first stop is the request's answer; the later ones
  // only repeat it while the finish is on its way.
  const bool stopped = *result == 1;
  std::this_thread::sleep_for(kPollInterval);
  if (!WaitForStop())
    return false;
  return stopped;
}

bool OstrelZnvControl::StopBeforeStart()
{
  Module& m = M();
  if (!WaitForStop())
    return false;
  if (!twZnvDriver::Guarded([&] { return m.driver.StopScanning(); }))
    return DeviceFault("fnProcStopScanning");
  return true;
}

void OstrelZnvControl::DeletePreviewMesh()
{
  twZnvScanState& s = M().scan;
  if (s.previewMesh < 0)
    return;
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (meshes && meshes->FindMesh(s.previewMesh))
    meshes->DeleteObject(s.previewMesh, false);
  s.previewMesh = -1;
}

// ---------------------------------------------------------------------------
// Preview, start and estimate

bool OstrelZnvControl::Preview(const twTaskDataOstrelZnvControl& record)
{
  Module& m = M();
  twZnvScanState& s = m.scan;
  twZnvDriver& d = m.driver;
  if (!StopBeforeStart())
    return false;

  s.planarScan = 0;
  s.previewScan = true;
  s.maxRadius = 0.0f;
  s.lineIndex = 0;
  s.emptyLines = 0;
  // The top of an earlier preview says nothing about this object.
  s.topReached = false;
  DeletePreviewMesh();

  auto fault = [&](const char* procedure) {
    s.previewScan = false;
    return DeviceFault(procedure);
  };
  if (!twZnvDriver::Guarded([&] { return d.GetScanModeInfo(twZnv::kModeRotary, &s.modeInfo, twZnv::kModeInfoSize); }))
    return fault("fnProcGetScanModeInfo");
  // Half an inch; a mode without a height resolution would make it 0 and
  // the first line's height a division by it.
  s.previewStep = std::max(1, s.modeInfo.resolution1 / 2);

  const std::optional<int32_t> size = twZnvDriver::Guarded([&] { return d.GetScanParam(twZnv::kModeRotary, nullptr, 0); });
  std::vector<int32_t> param = ParamBuffer(size.value_or(0));
  if (!size || !twZnvDriver::Guarded([&] { return d.GetScanParam(twZnv::kModeRotary, param.data(), *size); }))
    return fault("fnProcGetScanParam");

  s.previewStart = twZnvScanRange::PreviewStart(record.heightMinSteps, s.previewStep);
  Header(param).flags24 = 0;
  twZnv::ScanArea& area = FirstArea(param);
  area.pitch0 = 20;
  area.pitch1 = s.previewStep;
  area.start0 = 0;
  area.end0 = s.modeInfo.max0;
  area.start1 = s.previewStart;
  area.end1 = record.heightMaxSteps;
  s.gridStart = s.previewStart;
  s.gridPitch = s.previewStep;
  s.gridLines = std::max(0, (record.heightMaxSteps - s.previewStart) / s.previewStep + 1);
  s.gridColumnPitch = area.pitch0;
  s.previewSawObject = false;
  s.previewReported = false;
  s.betweenFrames = false;

  // Events a finished scan left parked belong to no scan now.
  m.parked.Clear();
  s.scanning = true;
  if (!twZnvDriver::Guarded([&] { return d.SetScanParam(twZnv::kModeRotary, param.data()); }) ||
      !twZnvDriver::Guarded([&] { return d.DoScanning(twZnv::kModeRotary, 0); })) {
    s.scanning = false;
    return fault("fnProcSetScanParam + fnProcDoScanning");
  }
  return true;
}

bool OstrelZnvControl::StartOrEstimate(twTaskDataOstrelZnvControl& record, bool start)
{
  Module& m = M();
  twZnvScanState& s = m.scan;
  twZnvDriver& d = m.driver;

  if (!StopBeforeStart())
    return false;
  // Someone started a scan meanwhile; leave it to them.
  if (s.scanning) {
    twZnvDriver::Guarded([&] { return d.StopScanning(); });
    return false;
  }

  s.planarScan = record.scanKind == twZnv::kModePlanar ? 1 : 0;
  const int32_t mode = s.planarScan;
  if (!twZnvDriver::Guarded([&] { return d.GetScanModeInfo(mode, &s.modeInfo, twZnv::kModeInfoSize); }))
    return DeviceFault("fnProcGetScanModeInfo");
  const std::optional<int32_t> size = twZnvDriver::Guarded([&] { return d.GetScanParam(mode, nullptr, 0); });
  std::vector<int32_t> param = ParamBuffer(size.value_or(0));
  if (!size || !twZnvDriver::Guarded([&] { return d.GetScanParam(mode, param.data(), *size); }))
    return DeviceFault("fnProcGetScanParam");

  const twZnv::ModeInfo& info = s.modeInfo;
  const twZnvScanRange range(info, s.scanInInch);
  if (s.planarScan == 0) {
    for (int op : {6, 7, 8, 19, 20, 21})
      range.Apply(op, record);
    ForEachArea(param, [&](twZnv::ScanArea& area) {
      area.pitch0 = record.rotatePitchSteps;
      area.pitch1 = record.heightPitchSteps;
      area.start0 = record.rotateStartSteps;
      area.start1 = record.heightMinSteps;
      area.end0 = record.rotateEndSteps;
      area.end1 = record.heightMaxSteps;
    });
    s.scanFrame = record.frameIndex;
    s.frameCount = record.numOfPlane;
    s.autoStop = record.rotaryAutoStop;
    s.fullTurn = record.rotateStartDeg == 0.0f && record.rotateEndDeg == 360.0f;
    record.frameIndex = record.numOfPlane;
  } else {
    for (int op : {6, 7, 8, 9, 10, 11})
      range.Apply(op, record);
    s.scanFrame = record.frameIndex;
    s.frameCount = record.numOfPlane;
    const int32_t rev = info.revolutionSteps;
    s.frameAngleSteps = twZnvScanRange::FrameAngleSteps(s.scanFrame, record.numOfPlane, rev, record.rotateStartDeg,
                                                        record.rotateEndDeg, record.rotateStartSteps);
    s.frameAngle = twZnvScanRange::FrameAngle(s.frameAngleSteps, rev);

    // Without a preview there is no outline to fit the width to; the
    // record's own width range stands.  The outline is in the unit of its
    // preview, which need not be the record's any more: the unit list
    // stays open between the preview and the scan.
    const twBox3f outline = twZnvScanRange::InUnit(s.previewBox, s.previewBoxInInch, s.scanInInch);
    if (record.smartWidthSetting &&
        twZnvScanRange::FrameWidth(outline, s.frameAngle, record.widthMin, record.widthMax)) {
      range.Apply(9, record);
      range.Apply(10, record);
      record.widthMinSteps = twZnvScanRange::ToSteps(double(record.widthMinSteps) - 5.0 * record.widthPitchSteps);
      record.widthMaxSteps = twZnvScanRange::ToSteps(double(record.widthMaxSteps) + 5.0 * record.widthPitchSteps);
      range.Apply(16, record);
      range.Apply(17, record);
      PostFloat(1, kMsgWidthMin, record.widthMin);
      PostFloat(1, kMsgWidthMax, record.widthMax);
    }

    twZnv::ScanParamHeader& header = Header(param);
    header.areaCount = 1;
    header.flags8 = 0;
    twZnv::ScanArea& area = FirstArea(param);
    area.pitch0 = record.widthPitchSteps;
    area.pitch1 = record.heightPitchSteps;
    area.turntable = s.frameAngleSteps;
    area.start0 = record.widthMinSteps;
    area.end0 = record.widthMaxSteps;
    area.start1 = record.heightMinSteps;
    area.end1 = record.heightMaxSteps;
    header.size = area.size + kParamHeaderSize;
    s.autoStop = record.planarAutoStop;
  }

  if (!twZnvDriver::Guarded([&] { return d.SetScanParam(mode, param.data()); }))
    return DeviceFault("fnProcSetScanParam");
  if (!twZnvDriver::Guarded([&] { return d.GetScanParam(mode, param.data(), int32_t(param.size() * 4)); }))
    return DeviceFault("fnProcGetScanParam");
  s.linesPerFrame = FirstArea(param).lineCount;
  s.gridStart = FirstArea(param).start1;
  s.gridPitch = std::max(1, FirstArea(param).pitch1);
  s.gridLines = std::max(0, s.linesPerFrame);
  s.gridColumnPitch = std::max(1, FirstArea(param).pitch0);
  int32_t seconds = 0;
  if (!twZnvDriver::Guarded([&] { return d.GetEstimatedProcessTime(mode, &seconds, param.data()); }))
    return DeviceFault("fnProcGetEstimatedProcessTime");
  record.estimatedSeconds = s.planarScan == 1 ? seconds * record.numOfPlane : seconds;

  if (!start) {
    if (record.quietEstimate == 0) {
      const int32_t t = record.estimatedSeconds;
      twMsg estimate(0, kMsgEstimate);
      estimate.SetInt(0, t / 3600);
      estimate.SetInt(1, (t % 3600) / 60);
      estimate.SetInt(2, t % 60);
      estimate.SetInt(3, t);
      Post(estimate);
    }
    return true;
  }

  if (record.autoSaveInOriginalFileFormat && twVrdDumpWriter::WantsDump(record)) {
    const auto model = scannerModels.find(connectedPort);
    const std::string machine = model != scannerModels.end() ? model->second : "";
    if (!m.dump.Open(record, machine, firmwareText)) {
      Post(2, kMsgDumpFailed);
      return false;
    }
    twVrdDumpWriter::FrameHeader frame;
    frame.resolution[0] = info.resolution0;
    frame.resolution[1] = info.resolution1;
    frame.resolution[2] = info.resolution2;
    const int32_t limits[6] = {info.min0, info.min1, info.min2, info.max0, info.max1, info.max2};
    std::copy(std::begin(limits), std::end(limits), frame.limits);
    frame.stepsPerTurn = info.revolutionSteps;
    frame.frameAngleSteps = s.frameAngleSteps;
    frame.widthPitchSteps = record.widthPitchSteps;
    frame.heightPitchSteps = record.heightPitchSteps;
    frame.widthMinSteps = record.widthMinSteps;
    frame.heightMinSteps = record.heightMinSteps;
    frame.widthMaxSteps = record.widthMaxSteps;
    frame.heightMaxSteps = record.heightMaxSteps;
    frame.estimatedSeconds = seconds;
    if (!m.dump.BeginRecord(frame))
      Post(2, kMsgDumpFailed);
  }

  s.maxRadius = 0.0f;
  s.lineIndex = 0;
  s.emptyLines = 0;
  DeletePreviewMesh();
  const std::u16string_view base(record.fileBaseFileName,
                                 std::find(record.fileBaseFileName,
                                           record.fileBaseFileName + twTaskDataOstrelZnvControl::kTextUnits, u'\0'));
  s.baseName = twUtf16ToWide(base);
  if (s.baseName.size() > 255)
    s.baseName.resize(255);
  if (app_)
    app_->SetBooleanFlag(kFlagModelModified, true, true);
  Post(1, kMsgScanBegin);
  s.deleteFloater = record.deleteFloater;
  s.deleteBadFace = record.deleteBadFace;
  s.faceAngle = record.faceAngle;
  s.aspectRatio = record.aspectRatio;
  s.gridNormals = record.gridNormals;
  s.gridNormalPasses = record.gridNormalPasses;
  std::copy(std::begin(record.gridNormalWeights), std::end(record.gridNormalWeights), s.gridNormalWeights);
  std::printf("Start scan\n");
  s.previewScan = false;
  s.betweenFrames = false;
  m.parked.Clear();
  s.scanning = true;
  if (!twZnvDriver::Guarded([&] { return d.DoScanning(mode, 0); })) {
    // No finish callback will come for a scan that never started.
    std::printf("Scan failed\n");
    s.scanning = false;
    return DeviceFault("fnProcDoScanning");
  }
  ++m.startsTaken;
  return true;
}

// ---------------------------------------------------------------------------
// Driver callbacks.  They run on the driver's thread and never wait for the
// application lock: the requester waiting for the scan's end may hold it.
// Each fetches what it needs from the driver, parks it and applies the
// queue only when the lock is free.

int32_t OstrelZnvControl::OnScanStart(int32_t)
{
  M().parked.Push({twZnvLineQueue::Kind::kStart, 0, {}});
  ApplyParked();
  return 0;
}

int32_t OstrelZnvControl::OnScanData(int32_t pointCount)
{
  Module& m = M();
  twZnvScanState& s = m.scan;
  if (!s.scanning) {
    ++m.strayLines;
    return 0;
  }
  twZnvLineQueue::Event event{twZnvLineQueue::Kind::kLine, pointCount, {}};
  // A count the grid cannot hold is not fetched; the mesher drops the line.
  if (pointCount >= 0 && pointCount <= 65535) {
    // One spare record: a driver that writes one point too many must not
    // write past the buffer.
    event.points.resize(size_t(pointCount) + 1);
    const int32_t bytes = pointCount * int32_t(sizeof(twZnv::ScanPoint));
    twZnv::ScanPoint* buffer = event.points.data();
    const bool turned = s.previewScan || s.planarScan == 0;
    const std::optional<int32_t> fetched = twZnvDriver::Guarded(
        [&] { return turned ? m.driver.GetRawScanDataEx(buffer, bytes) : m.driver.GetScanDataEx(buffer, bytes); });
    if (fetched) {
      event.points.resize(size_t(pointCount));
    } else {
      DeviceFault(turned ? "fnProcGetRawScanDataEx" : "fnProcGetScanDataEx");
      event.points.clear();
      event.reported = -1;
    }
  }
  m.parked.Push(std::move(event));
  ApplyParked();
  return 0;
}

int32_t OstrelZnvControl::OnScanFinish(int32_t)
{
  Module& m = M();
  if (!m.scan.scanning)
    return 0;
  m.parked.Push({twZnvLineQueue::Kind::kFinish, 0, {}});
  ApplyParked();
  return 0;
}
