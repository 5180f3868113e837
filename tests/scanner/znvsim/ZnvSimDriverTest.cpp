// The stand-in ZNV driver on its own, loaded as the scanner plug-in loads
// it: by absolute path, its procedures bound by name.  The scans measure
// small reference objects written here as STL files, so that every point
// can be checked against geometry the test computes itself (ray against
// box, slab by slab).  Scans run at pace 0 or in step mode; the finish
// callback is the only sync point, so nothing depends on timing.

#include "twZnvDriverApi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace twZnv;

// ---- What the callbacks saw ------------------------------------------------

struct Delivery {
  int height;  // height step of the line (y for rotary, z for planar)
  bool afterFinish;
  int reported;  // the count the callback was given
  std::vector<ScanPoint> points;
};

struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  int starts = 0;
  int finishes = 0;
  std::vector<Delivery> lines;
  int stopAtLine = -1;  // the data callback stops the scan at this line
  int mode = kModeRotary;
  void Reset(int scanMode)
  {
    std::lock_guard lock(mutex);
    starts = finishes = 0;
    lines.clear();
    stopAtLine = -1;
    mode = scanMode;
  }
};

Recorder recorder;
GetRawScanDataExProc fetchLine = nullptr;
StopScanningProc stopFromCallback = nullptr;

int32_t OnStart(int32_t)
{
  std::lock_guard lock(recorder.mutex);
  ++recorder.starts;
  recorder.changed.notify_all();
  return 0;
}

int32_t OnFinish(int32_t)
{
  std::lock_guard lock(recorder.mutex);
  ++recorder.finishes;
  recorder.changed.notify_all();
  return 0;
}

int32_t OnData(int32_t n)
{
  // The line is fetched during the callback, as the plug-in does.
  std::vector<ScanPoint> points(n > 0 ? n : 0);
  const int32_t got = n > 0 ? fetchLine(points.data(), n * static_cast<int32_t>(sizeof(ScanPoint))) : 0;
  points.resize(got > 0 ? got : 0);
  bool stop;
  {
    std::lock_guard lock(recorder.mutex);
    const int height = points.empty() ? -1 : (recorder.mode == kModePlanar ? points[0].z : points[0].y);
    recorder.lines.push_back({height, recorder.finishes > 0, n, std::move(points)});
    stop = static_cast<int>(recorder.lines.size()) == recorder.stopAtLine;
    recorder.changed.notify_all();
  }
  if (stop) stopFromCallback();
  return 0;
}

// Guards against a hang only; no assertion depends on how long anything took.
constexpr auto kHangGuard = std::chrono::seconds(60);

// ---- The driver as the plug-in binds it -------------------------------------

struct Driver {
  void* handle = nullptr;
  GetDrvVersionProc GetDrvVersion;
  GetIOPortNameProc GetIOPortName;
  SelectIOPortProc SelectIOPort;
  InitVelmoProc InitVelmo;
  GetFirmVersionProc GetFirmVersion;
  GetScanModeInfoProc GetScanModeInfo;
  GetScanParamProc GetScanParam;
  SetScanParamProc SetScanParam;
  GetEstimatedProcessTimeProc GetEstimatedProcessTime;
  DoScanningProc DoScanning;
  StopScanningProc StopScanning;
  GetScanDataExProc GetScanDataEx;
  GetRawScanDataExProc GetRawScanDataEx;
  GetViewStatProc GetViewStat;
  GetStatusProc GetStatus;
  CloseProc Close;
  int32_t (*Configure)(const char*);
  void (*Step)(int32_t);

  template <class T>
  void Bind(T& proc, const char* name)
  {
    proc = reinterpret_cast<T>(dlsym(handle, name));
    ASSERT_NE(proc, nullptr) << name;
  }
  void Load(const char* path)
  {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    Bind(GetDrvVersion, "GetDrvVersion");
    Bind(GetIOPortName, "GetIOPortName");
    Bind(SelectIOPort, "SelectIOPort");
    Bind(InitVelmo, "InitVelmo");
    Bind(GetFirmVersion, "GetFirmVersion");
    Bind(GetScanModeInfo, "GetScanModeInfo");
    Bind(GetScanParam, "GetScanParam");
    Bind(SetScanParam, "SetScanParam");
    Bind(GetEstimatedProcessTime, "GetEstimatedProcessTime");
    Bind(DoScanning, "DoScanning");
    Bind(StopScanning, "StopScanning");
    Bind(GetScanDataEx, "GetScanDataEx");
    Bind(GetRawScanDataEx, "GetRawScanDataEx");
    Bind(GetStatus, "GetStatus");
    Bind(Close, "Close");
    Bind(Configure, "ZnvSimConfigure");
    Bind(Step, "ZnvSimStep");
    GetViewStat = reinterpret_cast<GetViewStatProc>(dlsym(handle, "GetViewStat"));
  }
};

const Callbacks kCallbacks{0, OnStart, OnFinish, OnData};

// ---- Reference objects --------------------------------------------------------

struct Box {
  double lo[3], hi[3];
};

// Writes the box as a binary STL file in $TMPDIR.
std::string WriteBoxStl(const Box& b, const char* name)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + std::to_string(getpid()) + ".stl";
  auto corner = [&](int i) {
    return std::array<float, 3>{float(i & 1 ? b.hi[0] : b.lo[0]), float(i & 2 ? b.hi[1] : b.lo[1]),
                                float(i & 4 ? b.hi[2] : b.lo[2])};
  };
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  std::ofstream out(path, std::ios::binary);
  char header[80] = {};
  out.write(header, 80);
  const uint32_t count = 12;
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& f : kFaces) {
    const int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (const auto& t : tris) {
      const float normal[3] = {0, 0, 0};
      out.write(reinterpret_cast<const char*>(normal), 12);
      for (int k = 0; k < 3; ++k) out.write(reinterpret_cast<const char*>(corner(t[k]).data()), 12);
      const uint16_t attribute = 0;
      out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
  }
  return path;
}

// Slab test: the entry and exit parameters of the line o + t d through the
// box; false when it misses.
bool Slabs(const Box& b, const double o[3], const double d[3], double& tIn, double& tOut)
{
  tIn = -1e300;
  tOut = 1e300;
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0) {
      if (o[k] < b.lo[k] || o[k] > b.hi[k]) return false;
      continue;
    }
    double t0 = (b.lo[k] - o[k]) / d[k], t1 = (b.hi[k] - o[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    tIn = std::max(tIn, t0);
    tOut = std::min(tOut, t1);
  }
  return tIn <= tOut;
}

Box Grown(Box b, double by)
{
  for (int k = 0; k < 3; ++k) {
    b.lo[k] -= by;
    b.hi[k] += by;
  }
  return b;
}

// A box around the turntable axis, off centre, for the surface checks.
const Box kBlock{{-1.0, 0.5, -0.8}, {1.5, 3.0, 1.2}};
// A thin fin beside the axis: rays just off its length meet its flat sides
// at a grazing angle.
const Box kFin{{0.2, 0.5, -0.05}, {2.0, 3.0, 0.05}};

// Half a depth step of quantisation, and a little for float corners.
constexpr double kDepthTolerance = 0.5 / 254 + 1e-5;

// ---- Fixture -----------------------------------------------------------------

class ZnvSimDriver : public ::testing::Test {
protected:
  static Driver driver;
  static std::string blockPath, finPath;

  static void SetUpTestSuite()
  {
    driver.Load(TW_ZNVDRV_PATH);
    fetchLine = driver.GetRawScanDataEx;
    stopFromCallback = driver.StopScanning;
    blockPath = WriteBoxStl(kBlock, "znvsim-block");
    finPath = WriteBoxStl(kFin, "znvsim-fin");
  }
  static void TearDownTestSuite()
  {
    std::remove(blockPath.c_str());
    std::remove(finPath.c_str());
  }

  void SetUp() override
  {
    ASSERT_EQ(driver.Configure("reset=1;pace=0"), 1);
    ASSERT_EQ(driver.SelectIOPort("COM1"), 1);
    ASSERT_EQ(driver.InitVelmo(&kCallbacks), 1);
  }
  void TearDown() override
  {
    driver.StopScanning();
    driver.Close();  // joins the scan thread
  }

  static ScanParam Param(int mode)
  {
    ScanParam p{};
    EXPECT_EQ(driver.GetScanParam(mode, &p, sizeof p), int32_t(sizeof p));
    return p;
  }
  static void SetArea(int mode, int pitch0, int start0, int end0, int pitch1, int start1, int end1, int turntable = 0)
  {
    ScanParam p = Param(mode);
    p.area.pitch0 = pitch0;
    p.area.start0 = start0;
    p.area.end0 = end0;
    p.area.pitch1 = pitch1;
    p.area.start1 = start1;
    p.area.end1 = end1;
    p.area.turntable = turntable;
    ASSERT_EQ(driver.SetScanParam(mode, &p), 1);
  }
  // Runs a scan to its finish callback.
  static void Scan(int mode)
  {
    recorder.Reset(mode);
    ASSERT_EQ(driver.DoScanning(mode, 0), 1);
    WaitFor([] { return recorder.finishes > 0; });
  }
  template <class Pred>
  static void WaitFor(Pred pred)
  {
    std::unique_lock lock(recorder.mutex);
    ASSERT_TRUE(recorder.changed.wait_for(lock, kHangGuard, pred)) << "the driver never got there";
  }
};

Driver ZnvSimDriver::driver;
std::string ZnvSimDriver::blockPath, ZnvSimDriver::finPath;

int32_t ReadInt(const void* record, int offset)
{
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
  return v;
}

// ---- Procedures --------------------------------------------------------------

TEST(ZnvSimLibrary, ExportsEveryProcedureAndTheVariantLacksOnlyGetViewStat)
{
  void* full = dlopen(TW_ZNVDRV_PATH, RTLD_NOW | RTLD_LOCAL);
  void* variant = dlopen(TW_ZNVDRV_NOVIEWSTAT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(variant, nullptr);
  for (const char* name : kProcedureNames) {
    EXPECT_NE(dlsym(full, name), nullptr) << name;
    EXPECT_EQ(dlsym(variant, name) != nullptr, std::strcmp(name, "GetViewStat") != 0) << name;
  }
  dlclose(variant);
  dlclose(full);
}

TEST_F(ZnvSimDriver, PortNamesComeAsSizedNulSeparatedList)
{
  ASSERT_EQ(driver.Configure("ports=COM3,COM12,COM5"), 1);
  int32_t count = -1;
  const int32_t size = driver.GetIOPortName(nullptr, 0, &count);
  EXPECT_EQ(size, 16);
  EXPECT_EQ(count, 3);
  std::vector<char> buffer(size + 1, 'x');
  EXPECT_EQ(driver.GetIOPortName(buffer.data(), size, &count), size);
  EXPECT_EQ(std::string(buffer.data(), size), std::string("COM3\0COM12\0COM5\0", 16));
  // Too small a buffer holds whole names only, and says how many.
  EXPECT_EQ(driver.GetIOPortName(buffer.data(), 12, &count), 11);
  EXPECT_EQ(count, 2);
}

TEST_F(ZnvSimDriver, ScannersAnswerOnTheirPortsOnly)
{
  ASSERT_EQ(driver.Configure("ports=COM1,COM2,COM3,COM4,COM5;scanners=COM3,COM4,COM5;dead=COM4;nofirm=COM5;"
                             "firmware.COM3=400 ZNV-Pro 2"),
            1);
  struct Case {
    const char* port;
    int32_t init;
    int32_t firmware;
    const char* text;
  } cases[] = {
      {"COM2", 0, 0, ""},                // no scanner behind it
      {"COM3", 1, 1, "400 ZNV-Pro 2"},   // its own firmware text
      {"COM4", 0, 0, ""},                // never answers
      {"COM5", 1, 0, ""},                // answers, but not with its firmware
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(driver.SelectIOPort(c.port), 1);
    EXPECT_EQ(driver.InitVelmo(&kCallbacks), c.init);
    char text[kFirmwareTextSize] = {};
    EXPECT_EQ(driver.GetFirmVersion(text, kFirmwareTextSize, kFirmwareTimeoutMs), c.firmware);
    EXPECT_STREQ(text, c.text);
  }
  EXPECT_EQ(driver.SelectIOPort("COM9"), 0);  // not a port of this machine
  // The default scanner's text is a version number, a space and the model.
  ASSERT_EQ(driver.Configure("reset=1"), 1);
  driver.SelectIOPort("COM1");
  ASSERT_EQ(driver.InitVelmo(&kCallbacks), 1);
  char text[kFirmwareTextSize] = {};
  ASSERT_EQ(driver.GetFirmVersion(text, kFirmwareTextSize, kFirmwareTimeoutMs), 1);
  int version = 0;
  char model[64] = {};
  EXPECT_EQ(std::sscanf(text, "%d %63s", &version, model), 2) << text;
}

TEST_F(ZnvSimDriver, ModeInformationAtItsByteOffsets)
{
  struct Case {
    int mode;
    int32_t res0, min0, max0, rev;
  } cases[] = {{kModeRotary, 1800, 0, 1800, 1800}, {kModePlanar, 2032, -4600, 4600, 3200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    unsigned char raw[kModeInfoSize];
    std::memset(raw, 0xcd, sizeof raw);
    ASSERT_EQ(driver.GetScanModeInfo(c.mode, reinterpret_cast<ModeInfo*>(raw), kModeInfoSize), 1);
    EXPECT_EQ(ReadInt(raw, 16), c.res0);
    EXPECT_EQ(ReadInt(raw, 20), 254);
    EXPECT_EQ(ReadInt(raw, 24), 254);
    EXPECT_EQ(ReadInt(raw, 28), c.min0);
    EXPECT_EQ(ReadInt(raw, 40), c.max0);
    EXPECT_EQ(ReadInt(raw, 32), 0);
    EXPECT_EQ(ReadInt(raw, 44), 2032);
    EXPECT_EQ(ReadInt(raw, 68), c.rev);
    EXPECT_GE(ReadInt(raw, 56), 1);
    EXPECT_GE(ReadInt(raw, 72), ReadInt(raw, 56));
  }
  ModeInfo info;
  EXPECT_LT(driver.GetScanModeInfo(2, &info, kModeInfoSize), 0);
  EXPECT_LT(driver.GetScanModeInfo(0, &info, 40), 0);
}

TEST_F(ZnvSimDriver, ScanParametersTakeTheAreaAndReportItsLines)
{
  EXPECT_EQ(driver.GetScanParam(kModePlanar, nullptr, 0), int32_t(sizeof(ScanParam)));
  struct Case {
    const char* name;
    int mode, pitch1, start1, end1, start0, end0;
    int32_t lines, start0After, end0After;
  } cases[] = {
      {"whole height", kModePlanar, 1, 0, 2032, -4600, 4600, 2033, -4600, 4600},
      {"pitch 8", kModePlanar, 8, 100, 200, -100, 100, 13, -100, 100},
      {"clamped to the mode", kModePlanar, 2, -50, 9000, -9000, 9000, 1017, -4600, 4600},
      {"empty range", kModeRotary, 1, 300, 200, 0, 1800, 0, 0, 1800},
      {"rotary partial", kModeRotary, 10, 0, 95, 100, 900, 10, 100, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetArea(c.mode, 1, c.start0, c.end0, c.pitch1, c.start1, c.end1);
    const ScanParam back = Param(c.mode);
    EXPECT_EQ(ReadInt(&back, 28), 1);
    EXPECT_EQ(ReadInt(&back, 32 + 24), c.lines);
    EXPECT_EQ(ReadInt(&back, 32 + 32), c.start0After);
    EXPECT_EQ(ReadInt(&back, 32 + 44), c.end0After);
  }
  ScanParam tooShort = Param(kModeRotary);
  tooShort.header.areaCount = 0;
  EXPECT_LT(driver.SetScanParam(kModeRotary, &tooShort), 0);
}

TEST_F(ZnvSimDriver, EstimateFollowsLinesAndPoints)
{
  struct Case {
    const char* name;
    int mode, pitch0, pitch1;
    int32_t seconds;  // 2 s setup, then 20 ms a line and 50 us a point, rounded up
  } cases[] = {
      {"rotary full", kModeRotary, 1, 1, 226},    // 2033 lines of 1800 points
      {"rotary coarse", kModeRotary, 20, 8, 9},   // 255 lines of 90 points
      {"planar full", kModePlanar, 8, 1, 160},    // 2033 lines of 1151 points
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModeInfo info = [&] {
      ModeInfo i;
      driver.GetScanModeInfo(c.mode, &i, kModeInfoSize);
      return i;
    }();
    SetArea(c.mode, c.pitch0, info.min0, info.max0, c.pitch1, 0, 2032);
    const ScanParam p = Param(c.mode);
    int32_t seconds = -1;
    ASSERT_EQ(driver.GetEstimatedProcessTime(c.mode, &seconds, &p), 1);
    EXPECT_EQ(seconds, c.seconds);
  }
}

// ---- Scans -------------------------------------------------------------------

TEST_F(ZnvSimDriver, RotaryPointsLieOnTheOutermostSurface)
{
  ASSERT_EQ(driver.Configure(("mesh=" + blockPath).c_str()), 1);
  // Heights 0.2 to 3.4 inches: lines below, through and above the block.
  SetArea(kModeRotary, 1, 0, 1800, 40, 51, 864);
  Scan(kModeRotary);
  ASSERT_EQ(recorder.lines.size(), 21u);
  int valid = 0;
  for (const Delivery& line : recorder.lines) {
    ASSERT_EQ(line.points.size(), 1800u);  // a full turn ends before its start comes round
    EXPECT_EQ(line.points.front().x, 0);
    EXPECT_EQ(line.points.back().x, 1799);
    const double h = line.height / 254.0;
    const bool inside = h >= kBlock.lo[1] && h <= kBlock.hi[1];
    for (const ScanPoint& p : line.points) {
      ASSERT_EQ(p.valid != 0, inside) << "height " << h << " step " << p.x;
      if (!p.valid) continue;
      ++valid;
      // The plug-in's formula: P = (sin a r, y / res1, cos a r).
      const double a = p.x * 2 * std::numbers::pi / 1800, r = p.z / 254.0;
      const double o[3] = {0, p.y / 254.0, 0}, d[3] = {std::sin(a), 0, std::cos(a)};
      double tIn, tOut;
      ASSERT_TRUE(Slabs(kBlock, o, d, tIn, tOut));
      EXPECT_NEAR(r, tOut, kDepthTolerance) << "step " << p.x;
    }
  }
  EXPECT_EQ(valid, 1800 * 16);  // the lines from 131 to 731 steps
  EXPECT_EQ(recorder.starts, 1);
}

TEST_F(ZnvSimDriver, PlanarPointsLieOnTheFirstSurfaceTheSensorSees)
{
  ASSERT_EQ(driver.Configure(("mesh=" + blockPath).c_str()), 1);
  recorder.mode = kModePlanar;
  for (const int turntable : {0, 400, 2600}) {
    SCOPED_TRACE(turntable);
    SetArea(kModePlanar, 8, -4600, 4600, 127, 254, 762, turntable);
    Scan(kModePlanar);
    ASSERT_EQ(recorder.lines.size(), 5u);
    const double theta = turntable * 2 * std::numbers::pi / 3200, c = std::cos(theta), s = std::sin(theta);
    int valid = 0;
    for (const Delivery& line : recorder.lines) {
      ASSERT_EQ(line.points.size(), 1151u);
      for (size_t i = 0; i < line.points.size(); ++i) {
        const ScanPoint& p = line.points[i];
        // The sensor's ray at the column's width, turned back into the
        // object's frame: it looks along -z' from far in front.
        const double w = (-4600 + 8 * double(i)) / 2032.0, h = p.z / 254.0, far = 100;
        const double o[3] = {w * c + far * s, h, -w * s + far * c}, d[3] = {-s, 0, -c};
        double tIn, tOut;
        const bool hits = Slabs(kBlock, o, d, tIn, tOut);
        if (hits != Slabs(Grown(kBlock, -1e-6), o, d, tIn, tOut) || hits != Slabs(Grown(kBlock, 1e-6), o, d, tIn, tOut))
          continue;  // along a face or an edge: either answer is fair
        Slabs(kBlock, o, d, tIn, tOut);
        ASSERT_EQ(p.valid != 0, hits) << "width " << w;
        if (!p.valid) continue;
        ++valid;
        // The point in the turntable's frame by the plug-in's formula,
        // P = (x / res0, z / res1, -y / res2): turned to the sensor, it
        // lies on the ray where the ray first meets the block.
        // Rounded to whole width and depth steps there, turned here.
        const double px = p.x / 2032.0, pz = -p.y / 254.0, turned = 0.5 / 254 + 0.5 / 2032 + 1e-5;
        EXPECT_NEAR(px * c - pz * s, w, turned) << "width " << w;
        EXPECT_NEAR(px * s + pz * c, far - tIn, turned) << "width " << w;
      }
    }
    EXPECT_GT(valid, 5 * 200);
  }
}

TEST_F(ZnvSimDriver, GrazingHitsAreInvalid)
{
  ASSERT_EQ(driver.Configure(("mesh=" + finPath).c_str()), 1);
  // At 90 degrees the ray runs along the fin and leaves through its end;
  // two degrees off it leaves through a flat side at 88 degrees.
  SetArea(kModeRotary, 10, 440, 460, 1, 400, 400);
  Scan(kModeRotary);
  ASSERT_EQ(recorder.lines.size(), 1u);
  const std::vector<ScanPoint>& points = recorder.lines[0].points;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].valid, 0);  // 88 degrees
  EXPECT_EQ(points[0].z, kInvalidCoordinate);
  EXPECT_NE(points[1].valid, 0);  // 90 degrees: the fin's end at 2 inches
  EXPECT_EQ(points[1].z, 508);
  EXPECT_EQ(points[2].valid, 0);  // 92 degrees
}

TEST_F(ZnvSimDriver, DefaultVaseHasItsLugAndItsClosedTop)
{
  // Lines at 1, 2.7, 4.4 and 6.1 inches: the belly, the lug's height, the
  // neck, above the dome.
  SetArea(kModeRotary, 1, 0, 1800, 432, 254, 1550);
  Scan(kModeRotary);
  ASSERT_EQ(recorder.lines.size(), 4u);
  auto radius = [](const ScanPoint& p) { return p.z / 254.0; };
  for (const ScanPoint& p : recorder.lines[0].points) EXPECT_NE(p.valid, 0) << p.x;
  const std::vector<ScanPoint>& lug = recorder.lines[1].points;
  ASSERT_NE(lug[450].valid, 0);
  EXPECT_NEAR(radius(lug[450]), 1.85, kDepthTolerance);  // the lug's face on +x
  EXPECT_LT(radius(lug[1350]), 1.6);                      // the bare wall opposite
  for (const ScanPoint& p : recorder.lines[2].points) EXPECT_NE(p.valid, 0) << p.x;
  for (const ScanPoint& p : recorder.lines[3].points) EXPECT_EQ(p.valid, 0) << p.x;
}

TEST_F(ZnvSimDriver, SameSeedSameNoiseAndDropoutsRemovePoints)
{
  ASSERT_EQ(driver.Configure(("mesh=" + blockPath + ";noise=0.01;seed=7").c_str()), 1);
  SetArea(kModeRotary, 4, 0, 1800, 64, 254, 508);
  auto run = [&] {
    Scan(kModeRotary);
    std::vector<ScanPoint> all;
    for (const Delivery& line : recorder.lines) all.insert(all.end(), line.points.begin(), line.points.end());
    return all;
  };
  auto same = [](const std::vector<ScanPoint>& a, const std::vector<ScanPoint>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ScanPoint)) == 0;
  };
  const std::vector<ScanPoint> first = run(), again = run();
  EXPECT_TRUE(same(first, again));
  ASSERT_EQ(driver.Configure("seed=8"), 1);
  EXPECT_FALSE(same(first, run()));
  ASSERT_EQ(driver.Configure("noise=0"), 1);
  const std::vector<ScanPoint> clean = run();
  ASSERT_EQ(driver.Configure("dropout=0.5"), 1);
  const std::vector<ScanPoint> dropped = run();
  ASSERT_EQ(clean.size(), dropped.size());
  size_t lost = 0;
  for (size_t i = 0; i < clean.size(); ++i) {
    ASSERT_NE(clean[i].valid, 0);
    if (!dropped[i].valid) ++lost;
    else EXPECT_EQ(dropped[i].z, clean[i].z);
  }
  EXPECT_GT(lost, clean.size() / 4);
  EXPECT_LT(lost, clean.size() * 3 / 4);
}

// ---- Threads -----------------------------------------------------------------

TEST_F(ZnvSimDriver, StepModeDeliversOneLinePerStep)
{
  ASSERT_EQ(driver.Configure("step=1"), 1);
  SetArea(kModeRotary, 60, 0, 1800, 10, 100, 190);
  recorder.Reset(kModeRotary);
  ASSERT_EQ(driver.DoScanning(kModeRotary, 0), 1);  // returns at once
  for (int k = 1; k <= 3; ++k) {
    driver.Step(1);
    WaitFor([&] { return static_cast<int>(recorder.lines.size()) == k; });
    int32_t index = -1, count = -1;
    ASSERT_EQ(driver.GetViewStat(&index, &count), 1);
    EXPECT_EQ(index, k);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(driver.GetStatus(), 1);
  }
  // A busy scanner refuses a second scan.
  EXPECT_LT(driver.DoScanning(kModeRotary, 0), 0);
  driver.Step(100);
  WaitFor([] { return recorder.finishes == 1; });
  EXPECT_EQ(recorder.lines.size(), 10u);
  for (size_t i = 0; i < recorder.lines.size(); ++i) EXPECT_EQ(recorder.lines[i].height, 100 + 10 * int(i));
}

TEST_F(ZnvSimDriver, StopFromAnotherThreadEndsWithTheFinish)
{
  ASSERT_EQ(driver.Configure("pace=1"), 1);  // two seconds of setup before any line
  recorder.Reset(kModeRotary);
  ASSERT_EQ(driver.DoScanning(kModeRotary, 0), 1);
  int32_t first = 0, second = 0;
  std::thread stopper([&] {
    first = driver.StopScanning();
    second = driver.StopScanning();
  });
  stopper.join();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  {
    // The stop returned only once the scan had ended.
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.finishes, 1);
  }
  EXPECT_EQ(driver.GetStatus(), 0);
  EXPECT_LT(recorder.lines.size(), 2033u);
  EXPECT_EQ(driver.StopScanning(), 1);  // idle: still stopped
  // The next scan starts after the stopped one.
  ASSERT_EQ(driver.Configure("pace=0"), 1);
  SetArea(kModeRotary, 60, 0, 1800, 10, 100, 120);
  Scan(kModeRotary);
  EXPECT_EQ(recorder.lines.size(), 3u);
}

TEST_F(ZnvSimDriver, StopFromInsideTheDataCallback)
{
  SetArea(kModeRotary, 60, 0, 1800, 1, 0, 2032);
  recorder.Reset(kModeRotary);
  recorder.stopAtLine = 3;
  ASSERT_EQ(driver.DoScanning(kModeRotary, 0), 1);
  WaitFor([] { return recorder.finishes == 1; });
  EXPECT_EQ(recorder.lines.size(), 3u);
}

TEST(ZnvSimLibrary, UnloadWhileScanningStopsAndJoinsTheThread)
{
  // The variant is a library of its own, with a scanner of its own.
  void* lib = dlopen(TW_ZNVDRV_NOVIEWSTAT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  auto configure = reinterpret_cast<int32_t (*)(const char*)>(dlsym(lib, "ZnvSimConfigure"));
  auto select = reinterpret_cast<SelectIOPortProc>(dlsym(lib, "SelectIOPort"));
  auto init = reinterpret_cast<InitVelmoProc>(dlsym(lib, "InitVelmo"));
  auto scan = reinterpret_cast<DoScanningProc>(dlsym(lib, "DoScanning"));
  ASSERT_EQ(configure("step=1"), 1);
  ASSERT_EQ(select("COM1"), 1);
  recorder.Reset(kModeRotary);
  const Callbacks callbacks{0, OnStart, OnFinish, nullptr};
  ASSERT_EQ(init(&callbacks), 1);
  ASSERT_EQ(scan(kModeRotary, 0), 1);
  EXPECT_EQ(dlclose(lib), 0);  // returns only once the scan thread has ended
  std::lock_guard lock(recorder.mutex);
  EXPECT_EQ(recorder.finishes, 1);
}

TEST_F(ZnvSimDriver, EnvironmentSettingsApplyWhenTheLibraryLoads)
{
  // The variant is loaded afresh here, so its scanner reads the environment.
  setenv("ZNVSIM", "ports=COM7,COM8;scanners=COM8;firmware.COM8=500 ZNV-Env;pace=0", 1);
  setenv("ZNVSIM_MESH", blockPath.c_str(), 1);
  void* lib = dlopen(TW_ZNVDRV_NOVIEWSTAT_PATH, RTLD_NOW | RTLD_LOCAL);
  unsetenv("ZNVSIM");
  unsetenv("ZNVSIM_MESH");
  ASSERT_NE(lib, nullptr);
  auto names = reinterpret_cast<GetIOPortNameProc>(dlsym(lib, "GetIOPortName"));
  auto select = reinterpret_cast<SelectIOPortProc>(dlsym(lib, "SelectIOPort"));
  auto init = reinterpret_cast<InitVelmoProc>(dlsym(lib, "InitVelmo"));
  auto firmware = reinterpret_cast<GetFirmVersionProc>(dlsym(lib, "GetFirmVersion"));
  auto setParam = reinterpret_cast<SetScanParamProc>(dlsym(lib, "SetScanParam"));
  auto scan = reinterpret_cast<DoScanningProc>(dlsym(lib, "DoScanning"));
  auto fetch = reinterpret_cast<GetRawScanDataExProc>(dlsym(lib, "GetRawScanDataEx"));
  char buffer[32] = {};
  int32_t count = 0;
  EXPECT_EQ(names(buffer, sizeof buffer, &count), 10);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(select("COM8"), 1);
  recorder.Reset(kModeRotary);
  const Callbacks callbacks{0, OnStart, OnFinish, nullptr};
  ASSERT_EQ(init(&callbacks), 1);
  char text[kFirmwareTextSize] = {};
  ASSERT_EQ(firmware(text, kFirmwareTextSize, kFirmwareTimeoutMs), 1);
  EXPECT_STREQ(text, "500 ZNV-Env");
  // One point, straight along +z at 1 inch: the block's face at 1.2 inches.
  ScanParam p = Param(kModeRotary);
  p.area = {56, 1, 1, 0, 0, 0, 0, 0, 0, 254, 0, 0, 254, 0};
  ASSERT_EQ(setParam(kModeRotary, &p), 1);
  ASSERT_EQ(scan(kModeRotary, 0), 1);
  WaitFor([] { return recorder.finishes == 1; });
  ScanPoint point{};
  ASSERT_EQ(fetch(&point, sizeof point), 1);  // the last line stays readable
  EXPECT_NE(point.valid, 0);
  EXPECT_NEAR(point.z / 254.0, kBlock.hi[2], kDepthTolerance);
  dlclose(lib);
}

// ---- Faults ------------------------------------------------------------------

TEST_F(ZnvSimDriver, ErrorCodesPerProcedure)
{
  ASSERT_EQ(driver.Configure("error.GetScanParam=-5;error.DoScanning=-6;error.StopScanning=-7;"
                             "error.InitVelmo=-8;error.GetIOPortName=-9"),
            1);
  ScanParam p{};
  EXPECT_EQ(driver.GetScanParam(kModeRotary, &p, sizeof p), -5);
  EXPECT_EQ(driver.DoScanning(kModeRotary, 0), -6);
  EXPECT_EQ(driver.StopScanning(), -7);
  EXPECT_EQ(driver.InitVelmo(&kCallbacks), -8);
  int32_t count;
  EXPECT_EQ(driver.GetIOPortName(nullptr, 0, &count), -9);
  // The others keep working, and a code of 0 clears the fault.
  EXPECT_EQ(driver.SetScanParam(kModeRotary, &p), -2);  // p was never filled
  ASSERT_EQ(driver.Configure("error.GetScanParam=0"), 1);
  EXPECT_EQ(driver.GetScanParam(kModeRotary, &p, sizeof p), int32_t(sizeof p));
  EXPECT_EQ(driver.Configure("nonsense=1"), 0);
  EXPECT_EQ(driver.Configure("pace=-1"), 0);
  // A reference mesh that cannot be read refuses the scan.
  ASSERT_EQ(driver.Configure("error.DoScanning=0;mesh=/nonexistent/znvsim.stl"), 1);
  EXPECT_EQ(driver.DoScanning(kModeRotary, 0), -4);
}

TEST_F(ZnvSimDriver, LineFaultsReshapeTheDelivery)
{
  struct Case {
    const char* name;
    const char* settings;
    std::vector<int> heights;  // in delivery order; negative: after the finish
  } cases[] = {
      {"orderly", "", {100, 110, 120, 130, 140, 150}},
      {"duplicate", "duplicate=2", {100, 110, 120, 120, 130, 140, 150}},
      {"out of order", "swap=1", {100, 120, 110, 130, 140, 150}},
      {"late", "late=4", {100, 110, 120, 130, 150, -140}},
      {"early finish", "finish=3", {100, 110, 120}},
      {"outside the area", "stray=1", {100, 110, 160, 120, 130, 140, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(driver.Configure((std::string("reset=1;pace=0;") + c.settings).c_str()), 1);
    SetArea(kModeRotary, 60, 0, 1800, 10, 100, 150);
    Scan(kModeRotary);
    driver.Close();  // the late line is owed before the thread ends
    ASSERT_EQ(driver.InitVelmo(&kCallbacks), 1);
    std::vector<int> got;
    for (const Delivery& d : recorder.lines) got.push_back(d.afterFinish ? -d.height : d.height);
    EXPECT_EQ(got, c.heights);
    EXPECT_EQ(recorder.finishes, 1);
  }
}

TEST_F(ZnvSimDriver, BadPointCountsStillLeaveTheRealLineToFetch)
{
  ASSERT_EQ(driver.Configure("negative=1;oversize=2"), 1);
  SetArea(kModeRotary, 60, 0, 1800, 10, 100, 130);
  Scan(kModeRotary);
  std::vector<int> reported, fetched;
  for (const Delivery& d : recorder.lines) {
    reported.push_back(d.reported);
    fetched.push_back(static_cast<int>(d.points.size()));
  }
  EXPECT_EQ(reported, (std::vector<int>{30, -1, 65536, 30}));
  EXPECT_EQ(fetched, (std::vector<int>{30, 0, 30, 30}));  // a big buffer gets what there is
}

TEST_F(ZnvSimDriver, DisconnectGoesSilentWithoutFinish)
{
  ASSERT_EQ(driver.Configure("disconnect=2"), 1);
  SetArea(kModeRotary, 60, 0, 1800, 10, 100, 150);
  recorder.Reset(kModeRotary);
  ASSERT_EQ(driver.DoScanning(kModeRotary, 0), 1);
  WaitFor([] { return recorder.lines.size() == 2; });
  driver.StopScanning();  // the caller gives up
  driver.Close();
  EXPECT_EQ(recorder.lines.size(), 2u);
  EXPECT_EQ(recorder.finishes, 0);
  ScanPoint buffer[40];
  EXPECT_EQ(driver.GetScanDataEx(buffer, sizeof buffer), -1);
  EXPECT_EQ(driver.StopScanning(), -1);
  EXPECT_EQ(driver.GetStatus(), -1);
  // Initialising the port again brings the device back.
  ASSERT_EQ(driver.InitVelmo(&kCallbacks), 1);
  EXPECT_EQ(driver.GetStatus(), 0);
}

}  // namespace
