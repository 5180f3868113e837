// Whole planar scans of the stand-in's vase taken back the way a user
// takes them: the live frame meshes, and the dump read by the VRD import
// module on the same kernel host.  Both are held against each other and
// against the vase itself, and a scan cut short by the user, the device or
// the disk must still leave what came in the scene and a dump that reads.
// The stand-in runs at pace 0 or line by line, and every wait ends on a
// message of the scan, so nothing here depends on how fast anything runs.

#include "FileSizeLimit.h"
#include "ZnvScannerHost.h"

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twImportExportData.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twZnvSimReference.h"
#include "twZnvSimSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Record = twTaskDataOstrelZnvControl;

constexpr int kAutoStop = twZnvCode::kFlagScanAutoStop;
constexpr int kFrameStop = twZnvCode::kFlagScanFrameStop;
constexpr int kNextFrame = twZnvCode::kFlagScanNextFrame;

constexpr int kMsgImportFailed = 56;
constexpr int kMsgDeviceFault = 120;
constexpr int kMsgDumpFailed = 122;
constexpr int kMsgLine = 124;
constexpr int kMsgFinished = 127;
constexpr int kMsgScanEnd = 0xA005;

constexpr const char* kLineByLine = "reset=1;ports=COM1;scanners=COM1;step=1;pace=0;noise=0;dropout=0";

// The dump keeps both turned axes in width steps (2,032 an inch), rounded:
// a position read back is within a width step of the live one.
constexpr double kStepTolerance = 1.0 / 2032.0;

// Distance of measured points to the vase, over its box diagonal.
class VaseDistance {
public:
  VaseDistance()
  {
    twVec3d low(1e9, 1e9, 1e9), high(-1e9, -1e9, -1e9);
    for (const auto& t : vase_.Triangles())
      for (const twVec3d& p : {t.a, t.b, t.c}) {
        low = twVec3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = twVec3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
      }
    diagonal_ = std::sqrt((high.x - low.x) * (high.x - low.x) + (high.y - low.y) * (high.y - low.y) +
                          (high.z - low.z) * (high.z - low.z));
  }

  double Diagonal() const { return diagonal_; }

  struct Fit {
    double rms = 0;
    double worst = 0;
  };

  // A scan measures on horizontal rays, so a point's nearest surface is
  // taken in the cross-section at its own height.
  Fit Of(const std::vector<twVec3f>& points)
  {
    double sum = 0;
    Fit fit;
    for (const twVec3f& p : points) {
      const double d = InPlane(p);
      sum += d * d;
      fit.worst = std::max(fit.worst, d);
    }
    fit.rms = points.empty() ? 1e9 : std::sqrt(sum / double(points.size())) / diagonal_;
    fit.worst /= diagonal_;
    return fit;
  }

private:
  double InPlane(const twVec3f& p)
  {
    vase_.Slice(p.y, section_);
    double best = 1e9;
    for (const twZnvSimSection::Segment& s : section_.Segments()) {
      const double dx = s.x1 - s.x0, dz = s.z1 - s.z0;
      const double length2 = dx * dx + dz * dz;
      double t = length2 > 0 ? ((p.x - s.x0) * dx + (p.z - s.z0) * dz) / length2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - (s.x0 + t * dx), p.z - (s.z0 + t * dz)));
    }
    return best;
  }

  twZnvSimReference vase_ = twZnvSimReference::Vase();
  twZnvSimSection section_;
  double diagonal_ = 1;
};

class ZnvScanEndToEnd : public testing::Test {
protected:
  std::unique_ptr<ZnvScannerHost> scanner;
  std::vector<twMsg> messages;

  void Start(const std::string& settings)
  {
    scanner = std::make_unique<ZnvScannerHost>(TW_ZNVDRV, settings, std::vector<std::string>{TW_VRD_MODULE});
    messages.clear();
    ClearFlags();
  }
  twApp& App() { return scanner->Host().App(); }
  twSurfaceMgr& Meshes() { return *scanner->Host().Meshes(); }
  void ClearFlags()
  {
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      App().SetBooleanFlag(flag, false, false);
  }

  void Collect()
  {
    for (const twMsg& m : scanner->TakeMessages())
      messages.push_back(m);
  }
  size_t Count(int cls, int code) const { return MessagesOf(messages, cls, code).size(); }

  // Collects messages until `done`; bounded so that a lost finish fails
  // instead of hanging.
  template <class Done>
  bool Until(Done done)
  {
    return scanner->CollectUntil(messages, done);
  }
  bool UntilFinished()
  {
    return Until([&] { return Count(1, kMsgFinished) > 0; });
  }
  bool UntilLines(size_t lines)
  {
    return Until([&] { return Count(1, kMsgLine) >= lines; });
  }

  // A planar frame over the vase's side from 2 inches up, dumped under
  // `folder`/`base`.
  struct Planar {
    int frames = 1;
    bool autoStop = false;
    float heightMax = 4.0f;
    float widthPitch = 0.1f;
    // Each frame leaves the scene once it is in the dump.
    bool deleteDumped = false;
    fs::path folder;
    std::u16string base = u"Part";
  };
  std::function<void(Record&)> Fill(const Planar& p, int frame)
  {
    return [p, frame](Record& r) {
      r.port = 1;
      r.scanKind = 1;
      r.unitInch = true;
      r.numOfPlane = p.frames;
      r.frameIndex = frame;
      r.smartWidthSetting = false;
      r.planarAutoStop = p.autoStop;
      r.deleteBadFace = true;
      r.autoSaveInOriginalFileFormat = true;
      r.deleteDumppedModel = p.deleteDumped;
      r.widthMin = -3.5f;
      r.widthMax = 3.5f;
      r.widthPitch = p.widthPitch;
      r.heightMin = 2.0f;
      r.heightMax = p.heightMax;
      r.heightPitch = 0.1f;
      const std::u16string folder = p.folder.u16string();
      std::fill(std::begin(r.filePath), std::end(r.filePath), u'\0');
      std::copy(folder.begin(), folder.end(), r.filePath);
      std::fill(std::begin(r.fileBaseFileName), std::end(r.fileBaseFileName), u'\0');
      std::copy(p.base.begin(), p.base.end(), r.fileBaseFileName);
    };
  }
  static void StopFill(Record& r)
  {
    r.port = 1;
    r.scanKind = 1;
  }

  // Starts the frame; the first frame's record names the dump.
  bool StartFrame(const Planar& p, int frame)
  {
    const bool started = scanner->Run(0, Fill(p, frame));
    if (scanner->LastRecord().dumpFileName[0] != 0)
      dumpPath = fs::path(std::u16string(scanner->LastRecord().dumpFileName));
    return started;
  }

  // The scanner tool's part in one frame: start it, and when the frame
  // ends early stop the frame.  False when the frame did not end.
  bool PlayFrame(const Planar& p, int frame)
  {
    messages.clear();
    ClearFlags();
    if (!StartFrame(p, frame))
      return false;
    if (!Until([&] {
          return App().GetBooleanFlag(kFrameStop) || App().GetBooleanFlag(kNextFrame) || Count(1, kMsgFinished) > 0;
        }))
      return false;
    if (App().GetBooleanFlag(kFrameStop)) {
      EXPECT_TRUE(scanner->Run(2, StopFill));
    }
    return true;
  }

  twTriMesh* Named(const std::wstring& name)
  {
    int index = -1;
    for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index))
      if (twTriMesh* m = Meshes().FindMesh(index); m && name == m->GetName())
        return m;
    return nullptr;
  }
  static std::wstring FrameName(const std::wstring& base, int degrees)
  {
    wchar_t name[64];
    std::swprintf(name, 64, L"%ls%04d", base.c_str(), degrees);
    return name;
  }

  fs::path DumpPath() const { return dumpPath; }
  fs::path dumpPath;

  // The meshes an import of the dump adds, in the order of its frames;
  // empty when the import failed.
  std::vector<twTriMesh*> Import(const fs::path& dump)
  {
    std::set<int> before;
    int index = -1;
    for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index))
      before.insert(index);
    twImportExportData request = FileIOHost::Request(dump);
    request.asMesh = 1;
    request.useScanAxis = 1;
    Collect();
    messages.clear();
    EXPECT_TRUE(scanner->Host().Import(request)) << "the kernel knows the type";
    Collect();
    if (Count(1, kMsgImportFailed) > 0)
      return {};
    std::vector<twTriMesh*> added;
    for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index))
      if (!before.count(index))
        added.push_back(Meshes().FindMesh(index));
    return added;
  }

  // The frame read back from the dump, turned back by the reader, is the
  // live frame: the same faces on the same corners, up to the dump's steps.
  static double ExpectSameFrame(twTriMesh& imported, twTriMesh& live)
  {
    const std::vector<twVec3f> read = FaceCorners(imported);
    const std::vector<twVec3f> kept = FaceCorners(live);
    EXPECT_EQ(read.size(), kept.size());
    EXPECT_FALSE(kept.empty());
    double worst = 0;
    for (size_t i = 0; i < std::min(read.size(), kept.size()); ++i)
      worst = std::max({worst, double(std::abs(read[i].x - kept[i].x)), double(std::abs(read[i].y - kept[i].y)),
                        double(std::abs(read[i].z - kept[i].z))});
    EXPECT_LT(worst, kStepTolerance);
    return worst;
  }
};

// ---------------------------------------------------------------------------
// Four frames around the vase

TEST_F(ZnvScanEndToEnd, FourPlanarFramesAgreeLiveReadBackAndWithTheVase)
{
  struct Case {
    const char* name;
    double noise;
    double maxRms, maxWorst;  // over the box diagonal
  };
  const Case cases[] = {{"noise off", 0.0, 5e-4, 2e-3}, {"noise on", 0.004, 1.5e-3, 1e-2}};
  VaseDistance distance;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(std::string(kZnvFast) + ";noise=" + std::to_string(c.noise));
    const int frames = 4;
    Planar planar;
    planar.frames = frames;
    planar.autoStop = true;
    planar.heightMax = 7.0f;  // above the dome: the frame ends on empty lines
    planar.widthPitch = 0.05f;
    planar.folder = scanner->Host().Folder();
    planar.base = u"Vase";
    std::vector<twTriMesh*> live;
    for (int frame = 0; frame < frames; ++frame) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(PlayFrame(planar, frame));
      EXPECT_EQ(App().GetBooleanFlag(kNextFrame), frame + 1 < frames);
      // Positions 0, 800, 1600 and 2400 of 3,200 steps.
      EXPECT_EQ(scanner->DriverParam(1).area.turntable, 800 * frame);
      live.push_back(Named(FrameName(L"Vase", 90 * frame)));
      ASSERT_NE(live.back(), nullptr) << "no frame mesh named by its angle";
    }
    ASSERT_TRUE(UntilFinished());
    EXPECT_EQ(MessagesOf(messages, 1, kMsgFinished).back().GetInt(0), 2);
    EXPECT_EQ(Count(2, kMsgDumpFailed), 0u);

    const std::vector<twTriMesh*> read = Import(DumpPath());
    ASSERT_EQ(read.size(), size_t(frames));
    for (int frame = 0; frame < frames; ++frame) {
      SCOPED_TRACE(frame);
      const double angle = std::numbers::pi / 2 * frame;
      const double apart = ExpectSameFrame(*read[size_t(frame)], *live[size_t(frame)]);
      // Both lie in the vase's own frame as they are.
      const std::vector<twVec3f> kept = FaceCorners(*live[size_t(frame)]);
      const std::vector<twVec3f> back = FaceCorners(*read[size_t(frame)]);
      const VaseDistance::Fit liveFit = distance.Of(kept);
      const VaseDistance::Fit readFit = distance.Of(back);
      std::printf("[figures] %s frame %3d deg: live rms %.2e max %.2e, read back rms %.2e max %.2e, "
                  "read back vs live %.2e in, %zu faces\n",
                  c.name, 90 * frame, liveFit.rms, liveFit.worst, readFit.rms, readFit.worst, apart,
                  kept.size() / 3);
      EXPECT_GT(kept.size(), 300u);
      for (const VaseDistance::Fit& fit : {liveFit, readFit}) {
        EXPECT_LT(fit.rms, c.maxRms);
        EXPECT_LT(fit.worst, c.maxWorst);
        if (c.noise > 0) {
          EXPECT_GT(fit.rms, c.noise / distance.Diagonal() / 2) << "the noise reaches the meshes";
        }
      }
      // Each frame lies on the side of the vase that faced the sensor: its
      // points' mean points toward the sensor's position turned into the
      // vase's frame (against the frame's landmark, its viewing direction
      // (-sin, 0, -cos)), so a turn the wrong way round shows at 90 and 270
      // degrees.  Its faces face the sensor too: wound the other way the
      // scan would be inside out.
      double mx = 0, mz = 0;
      for (const twVec3f& p : kept) {
        mx += p.x;
        mz += p.z;
      }
      const double toward = (mx * std::sin(angle) + mz * std::cos(angle)) / std::hypot(mx, mz);
      EXPECT_GT(toward, std::cos(30.0 * std::numbers::pi / 180.0));
      for (const std::vector<twVec3f>* corners : {&kept, &back}) {
        size_t facing = 0;
        for (size_t k = 0; k + 2 < corners->size(); k += 3) {
          const twVec3f a = (*corners)[k], u = (*corners)[k + 1] - a, v = (*corners)[k + 2] - a;
          const double nx = double(u.y) * v.z - double(u.z) * v.y, nz = double(u.x) * v.y - double(u.y) * v.x;
          facing += nx * std::sin(angle) + nz * std::cos(angle) > 0.0;
        }
        EXPECT_GE(facing, corners->size() / 3 * 98 / 100) << "faces facing the sensor";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The same scan twice

std::string Bytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The estimate stored after each "EMIT" tag is the driver's, not the scan's.
std::string WithoutEstimates(std::string bytes, int& estimates)
{
  estimates = 0;
  for (size_t at = bytes.find("EMIT"); at != std::string::npos; at = bytes.find("EMIT", at + 8)) {
    if (at + 8 > bytes.size())
      break;
    std::fill_n(bytes.begin() + long(at + 4), 4, '\0');
    ++estimates;
  }
  return bytes;
}

TEST_F(ZnvScanEndToEnd, SameSeedSameDumpButTheEstimates)
{
  Start(std::string(kZnvFast) + ";noise=0.004;dropout=0.02;seed=7");
  auto scan = [&](const std::string& folder) {
    Planar planar;
    planar.frames = 2;
    planar.heightMax = 3.0f;
    planar.folder = scanner->Host().Folder() / folder;
    planar.base = u"Same";
    for (int frame = 0; frame < planar.frames; ++frame)
      EXPECT_TRUE(PlayFrame(planar, frame));
    EXPECT_TRUE(UntilFinished());
    return Bytes(DumpPath());
  };
  const std::string first = scan("one");
  const std::string second = scan("two");
  ASSERT_TRUE(scanner->Configure(std::string(kZnvFast) + ";noise=0.004;dropout=0.02;seed=8"));
  const std::string other = scan("three");
  ASSERT_GT(first.size(), 1000u);
  int estimates = 0;
  const std::string a = WithoutEstimates(first, estimates);
  EXPECT_EQ(estimates, 2) << "one per frame";
  EXPECT_TRUE(a == WithoutEstimates(second, estimates)) << "same seed, same bytes";
  EXPECT_FALSE(a == WithoutEstimates(other, estimates)) << "the seed reaches the dump";
}

// ---------------------------------------------------------------------------
// A scan cut short

TEST_F(ZnvScanEndToEnd, StopMidScanKeepsTheLinesThatCameAndClosesTheDump)
{
  Start(kLineByLine);
  Planar planar;
  planar.frames = 2;
  planar.folder = scanner->Host().Folder();
  ASSERT_TRUE(StartFrame(planar, 0));
  scanner->Step(8);
  ASSERT_TRUE(UntilLines(8));
  EXPECT_TRUE(scanner->Run(1, StopFill));
  Collect();
  ASSERT_EQ(Count(1, kMsgFinished), 1u);
  EXPECT_EQ(MessagesOf(messages, 1, kMsgFinished)[0].GetInt(0), 2) << "the whole scan ends, not the frame";
  EXPECT_GE(Count(1, kMsgScanEnd), 1u);
  EXPECT_FALSE(App().GetBooleanFlag(kNextFrame));
  EXPECT_EQ(Count(2, kMsgDeviceFault), 0u);

  twTriMesh* live = Named(FrameName(L"Part", 0));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(RowsOf(*live), 8u);
  const std::vector<twTriMesh*> read = Import(DumpPath());
  ASSERT_EQ(read.size(), 1u);
  ExpectSameFrame(*read[0], *live);
}

TEST_F(ZnvScanEndToEnd, StopFrameMidScanEndsOnlyTheFrameAndTheNextOneFollows)
{
  Start(kLineByLine);
  Planar planar;
  planar.frames = 2;
  planar.folder = scanner->Host().Folder();
  ASSERT_TRUE(StartFrame(planar, 0));
  scanner->Step(8);
  ASSERT_TRUE(UntilLines(8));
  EXPECT_TRUE(scanner->Run(2, StopFill));
  Collect();
  EXPECT_TRUE(App().GetBooleanFlag(kNextFrame)) << "the tool is asked for the next frame";
  EXPECT_EQ(Count(1, kMsgFinished), 0u);
  twTriMesh* first = Named(FrameName(L"Part", 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RowsOf(*first), 8u);

  ASSERT_TRUE(scanner->Configure(kZnvFast));
  ASSERT_TRUE(PlayFrame(planar, 1));
  ASSERT_TRUE(UntilFinished());
  twTriMesh* second = Named(FrameName(L"Part", 180));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RowsOf(*second), 21u);
  const std::vector<twTriMesh*> read = Import(DumpPath());
  ASSERT_EQ(read.size(), 2u);
  ExpectSameFrame(*read[0], *first);
  ExpectSameFrame(*read[1], *second);
}

// The user's Stop of a scan of three frames, after the first frame's lines,
// as the scan page sends it (the frame counter at the number of planes):
// - in the pause between two frames, when the first frame has ended and
//   the scanner tool is asked for the next: no frame runs, so the device
//   sends no finish;
// - during the first frame, after its empty lines have asked the tool to
//   end it and go on, before the tool has answered.
// Either way the scan ends with one finish message for a planar scan, the
// dump is closed holding the frame as it stands in the scene, and none of
// the scan's requests to the tool is left standing for the next scan.
struct StopAfterFirstFrameRow {
  const char* name;
  bool betweenFrames;
  friend void PrintTo(const StopAfterFirstFrameRow& row, std::ostream* out) { *out << row.name; }
};

class ZnvScanStopAfterFirstFrame : public ZnvScanEndToEnd, public testing::WithParamInterface<StopAfterFirstFrameRow> {
};

TEST_P(ZnvScanStopAfterFirstFrame, EndsTheScanWithItsFinishAndKeepsTheFrame)
{
  Start(kLineByLine);
  Planar planar;
  planar.frames = 3;
  planar.folder = scanner->Host().Folder();
  planar.autoStop = true;
  planar.heightMax = 7.0f;  // above the dome: the frame ends on empty lines
  ASSERT_TRUE(StartFrame(planar, 0));
  if (GetParam().betweenFrames) {
    scanner->Step(8);
    ASSERT_TRUE(UntilLines(8));
    EXPECT_TRUE(scanner->Run(2, StopFill));
    Collect();
    ASSERT_TRUE(App().GetBooleanFlag(kNextFrame)) << "the first frame ended and the next one is due";
  } else {
    scanner->Step(1 << 20);
    ASSERT_TRUE(Until([&] { return App().GetBooleanFlag(kFrameStop); }));
  }
  ASSERT_EQ(Count(1, kMsgFinished), 0u);

  const auto pageStop = [](Record& r) {
    StopFill(r);
    r.frameIndex = r.numOfPlane;
  };
  EXPECT_TRUE(scanner->Run(1, pageStop));
  Collect();
  const std::vector<twMsg> finished = MessagesOf(messages, 1, kMsgFinished);
  ASSERT_EQ(finished.size(), 1u) << "the page waits for the finish to be ready again";
  EXPECT_EQ(finished[0].GetInt(0), 2);
  EXPECT_EQ(Count(2, kMsgDeviceFault), 0u);
  EXPECT_EQ(Count(2, kMsgDumpFailed), 0u);
  for (int flag : {kAutoStop, kFrameStop, kNextFrame})
    EXPECT_FALSE(App().GetBooleanFlag(flag)) << "flag " << flag << " would act on the next scan";

  twTriMesh* live = Named(FrameName(L"Part", 0));
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->GetFlag0()) << "the frame is finished";
  EXPECT_FALSE(Named(FrameName(L"Part", 120))) << "no second frame";
  const std::vector<twTriMesh*> read = Import(DumpPath());
  ASSERT_EQ(read.size(), 1u);
  ExpectSameFrame(*read[0], *live);

  // The scan is over: a second Stop finds nothing to end.
  messages.clear();
  EXPECT_TRUE(scanner->Run(1, pageStop));
  Collect();
  EXPECT_EQ(Count(1, kMsgFinished), 0u);

  // The next scan starts from its first frame in a dump of its own.
  ASSERT_TRUE(scanner->Configure(kZnvFast));
  Planar again = planar;
  again.frames = 1;
  ASSERT_TRUE(PlayFrame(again, 0));
  ASSERT_TRUE(UntilFinished());
  EXPECT_NE(DumpPath().filename(), fs::path("Part.vrd"));
  EXPECT_EQ(Import(DumpPath()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZnvScanStopAfterFirstFrame,
                         testing::Values(StopAfterFirstFrameRow{"BetweenFrames", true},
                                         StopAfterFirstFrameRow{"BeforeTheToolEndsTheFrame", false}),
                         [](const testing::TestParamInfo<StopAfterFirstFrameRow>& info) { return info.param.name; });

TEST_F(ZnvScanEndToEnd, DeviceSilentAfterSomeLinesKeepsThemInSceneAndDump)
{
  Start(std::string(kZnvFast) + ";disconnect=8");
  Planar planar;
  planar.folder = scanner->Host().Folder();
  ASSERT_TRUE(StartFrame(planar, 0));
  ASSERT_TRUE(UntilLines(8));
  EXPECT_FALSE(scanner->Run(1, StopFill));
  Collect();
  EXPECT_EQ(Count(2, kMsgDeviceFault), 1u);
  EXPECT_GE(Count(1, kMsgScanEnd), 1u);
  twTriMesh* live = Named(FrameName(L"Part", 0));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(RowsOf(*live), 8u);
  const std::vector<twTriMesh*> read = Import(DumpPath());
  ASSERT_EQ(read.size(), 1u);
  ExpectSameFrame(*read[0], *live);
}

// A device fault that ends a planar scan of three frames after its first,
// with the dumped frames deleted: the device falls silent in the second
// frame and the user gives up on it, or it refuses to start the second
// frame (its parameters, or the start itself).  The scene then holds none
// of the frames scanned; they are in the dump, and only there.  By the time
// the one fault is posted the dump must be closed and whole (every frame's
// record ended, the names block written), or they could not be read back,
// and the scan must be over: a later Stop finds nothing to end.
struct FaultEndsScanRow {
  const char* name;
  const char* fault;
  bool silentMidFrame;  // else the frame's start is refused
  int framesDumped;
  friend void PrintTo(const FaultEndsScanRow& row, std::ostream* out) { *out << row.name; }
};

class ZnvScanFaultEndsScan : public ZnvScanEndToEnd, public testing::WithParamInterface<FaultEndsScanRow> {
protected:
  // Whether this process still has the file open.
  static bool OpenHere(const fs::path& file)
  {
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", error)) {
      std::error_code unreadable;
      const fs::path target = fs::read_symlink(fd.path(), unreadable);
      if (!unreadable && fs::equivalent(target, file, unreadable) && !unreadable)
        return true;
    }
    return false;
  }
  // The names block of a dump of `frames` records, as its end.
  static std::string NamesBlock(int32_t frames)
  {
    std::string block = "EMAN";
    block.append(reinterpret_cast<const char*>(&frames), 4);
    for (int k = 1; k <= frames; ++k) {
      const std::string surface = "Surface-" + std::to_string(k);
      block += char(surface.size());
      block += surface;
      block += char(7);
      block += "Plane-1";
    }
    return block;
  }
};

TEST_P(ZnvScanFaultEndsScan, LeavesTheDumpClosedAndWholeAndTheScanOver)
{
  const FaultEndsScanRow& row = GetParam();
  Start(kZnvFast);
  Planar planar;
  planar.frames = 3;
  planar.deleteDumped = true;
  planar.folder = scanner->Host().Folder();
  ASSERT_TRUE(PlayFrame(planar, 0));
  ASSERT_TRUE(App().GetBooleanFlag(kNextFrame));
  EXPECT_EQ(Named(FrameName(L"Part", 0)), nullptr) << "dumped and deleted";
  const fs::path file = DumpPath();

  // The scanner tool's request for the second frame.
  ASSERT_TRUE(scanner->Configure(std::string(kZnvFast) + ";" + row.fault));
  messages.clear();
  ClearFlags();
  if (row.silentMidFrame) {
    ASSERT_TRUE(StartFrame(planar, 1));
    ASSERT_TRUE(UntilLines(6));
    EXPECT_FALSE(scanner->Run(1, StopFill));
  } else {
    EXPECT_FALSE(StartFrame(planar, 1));
  }
  Collect();
  EXPECT_EQ(Count(2, kMsgDeviceFault), 1u);
  EXPECT_EQ(Count(1, kMsgFinished), 0u) << "a fault, not a finish";
  EXPECT_EQ(Count(2, kMsgDumpFailed), 0u);
  EXPECT_FALSE(App().GetBooleanFlag(kNextFrame));

  EXPECT_FALSE(OpenHere(file)) << "the dump is closed";
  const std::string bytes = Bytes(file);
  const std::string names = NamesBlock(row.framesDumped);
  ASSERT_GE(bytes.size(), names.size());
  EXPECT_EQ(bytes.substr(bytes.size() - names.size()), names) << "the dump ends with its names block";
  int index = -1;
  int inScene = 0;
  for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index))
    inScene += Meshes().FindMesh(index) != nullptr;
  EXPECT_EQ(inScene, 0) << "every frame scanned went to the dump";
  const std::vector<twTriMesh*> read = Import(file);
  ASSERT_EQ(read.size(), size_t(row.framesDumped));
  for (twTriMesh* frame : read)
    EXPECT_GT(FaceCorners(*frame).size(), 0u);
  if (row.silentMidFrame) {
    EXPECT_EQ(RowsOf(*read.back()), 6u) << "the lines that came before the device fell silent";
  }

  // The scan is over: a Stop finds nothing to end, and the next scan
  // starts a dump of its own (a scanner that fell silent answers nothing
  // more until it is found again).
  ASSERT_TRUE(scanner->Configure(kZnvFast));
  messages.clear();
  const auto pageStop = [](Record& r) {
    StopFill(r);
    r.frameIndex = r.numOfPlane;
  };
  scanner->Run(1, pageStop);
  Collect();
  EXPECT_EQ(Count(1, kMsgFinished), 0u);
  if (row.silentMidFrame)
    return;
  Planar again = planar;
  again.frames = 1;
  ASSERT_TRUE(PlayFrame(again, 0));
  ASSERT_TRUE(UntilFinished());
  EXPECT_NE(DumpPath(), file);
  EXPECT_EQ(Bytes(file), bytes) << "the faulted scan's dump is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZnvScanFaultEndsScan,
    testing::Values(FaultEndsScanRow{"SilentInTheSecondFrame", "disconnect=6", true, 2},
                    FaultEndsScanRow{"SecondFrameParametersRefused", "error.SetScanParam=-5", false, 1},
                    FaultEndsScanRow{"SecondFrameStartRefused", "error.DoScanning=-5", false, 1}),
    [](const testing::TestParamInfo<FaultEndsScanRow>& info) { return info.param.name; });

TEST_F(ZnvScanEndToEnd, FullDiskMidFrameIsReportedOnceAndTheScanGoesOn)
{
  Start(kZnvFast);
  Planar planar;
  planar.frames = 2;
  planar.folder = scanner->Host().Folder();
  ASSERT_TRUE(PlayFrame(planar, 0));
  twTriMesh* first = Named(FrameName(L"Part", 0));
  ASSERT_NE(first, nullptr);
  const fs::path file = DumpPath();
  const uintmax_t kept = fs::file_size(file);

  ASSERT_TRUE(scanner->Configure(kLineByLine));
  messages.clear();
  ClearFlags();
  ASSERT_TRUE(StartFrame(planar, 1));
  scanner->Step(5);
  ASSERT_TRUE(UntilLines(5));
  {
    FileSizeLimit limit(rlim_t(fs::file_size(file) + 64));
    scanner->Step(1000);
    ASSERT_TRUE(UntilFinished());
  }
  EXPECT_EQ(Count(2, kMsgDumpFailed), 1u) << "reported once";
  EXPECT_EQ(MessagesOf(messages, 1, kMsgFinished)[0].GetInt(0), 2);
  twTriMesh* second = Named(FrameName(L"Part", 180));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RowsOf(*second), 21u) << "the scan went on without its dump";

  EXPECT_GE(fs::file_size(file), kept);
  const std::vector<twTriMesh*> read = Import(file);
  ASSERT_EQ(read.size(), 1u) << "the frame written before the disk filled";
  ExpectSameFrame(*read[0], *first);
}

// With the dumped frames deleted, a disk that fills in the second of three
// frames: the first frame is in the dump and gone from the scene, the
// second (broken off in the dump) and the third (scanned without a dump)
// stay in the scene, as their one copy.  The failure is reported once and
// before the finish, so that whoever reads the finish knows the dump is
// short.  The dump read back into the scene as it stands gives every frame
// once; the scene cleared first would keep only the first.
TEST_F(ZnvScanEndToEnd, FullDiskWithDumpedFramesDeletedLeavesEachFrameInTheDumpOrTheScene)
{
  Start(kZnvFast);
  Planar planar;
  planar.frames = 3;
  planar.deleteDumped = true;
  planar.folder = scanner->Host().Folder();
  ASSERT_TRUE(PlayFrame(planar, 0));
  EXPECT_EQ(Named(FrameName(L"Part", 0)), nullptr) << "dumped and deleted";
  const fs::path file = DumpPath();

  ASSERT_TRUE(scanner->Configure(kLineByLine));
  messages.clear();
  ClearFlags();
  ASSERT_TRUE(StartFrame(planar, 1));
  scanner->Step(5);
  ASSERT_TRUE(UntilLines(5));
  {
    FileSizeLimit limit(rlim_t(fs::file_size(file) + 64));
    scanner->Step(1000);
    ASSERT_TRUE(Until([&] { return App().GetBooleanFlag(kNextFrame); }));
  }
  ASSERT_TRUE(scanner->Configure(kZnvFast));
  std::vector<twMsg> seen = messages;
  ASSERT_TRUE(PlayFrame(planar, 2));
  ASSERT_TRUE(UntilFinished());
  seen.insert(seen.end(), messages.begin(), messages.end());

  const auto dumpFailed = std::find_if(seen.begin(), seen.end(), [](const twMsg& m) {
    return m.msgClass == 2 && m.code == kMsgDumpFailed;
  });
  const auto finished = std::find_if(seen.begin(), seen.end(), [](const twMsg& m) {
    return m.msgClass == 1 && m.code == kMsgFinished;
  });
  EXPECT_EQ(MessagesOf(seen, 2, kMsgDumpFailed).size(), 1u);
  ASSERT_NE(finished, seen.end());
  EXPECT_EQ(finished->GetInt(0), 2);
  EXPECT_LT(dumpFailed, finished) << "the failure is known when the finish is read";

  EXPECT_EQ(Named(FrameName(L"Part", 0)), nullptr);
  twTriMesh* second = Named(FrameName(L"Part", 120));
  twTriMesh* third = Named(FrameName(L"Part", 240));
  ASSERT_NE(second, nullptr) << "a frame the dump lacks stays in the scene";
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(RowsOf(*second), 21u);
  EXPECT_EQ(RowsOf(*third), 21u);

  // Read back beside them: one frame facing each of the three positions.
  const std::vector<twTriMesh*> read = Import(file);
  ASSERT_EQ(read.size(), 1u) << "the frame written before the disk filled";
  std::vector<int> facing(3, 0);
  int index = -1;
  for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index)) {
    twTriMesh* mesh = Meshes().FindMesh(index);
    const std::vector<twVec3f> corners = mesh ? FaceCorners(*mesh) : std::vector<twVec3f>{};
    double mx = 0, mz = 0;
    for (const twVec3f& p : corners) {
      mx += p.x;
      mz += p.z;
    }
    for (int frame = 0; frame < 3 && !corners.empty(); ++frame) {
      const double angle = 2 * std::numbers::pi / 3 * frame;
      facing[size_t(frame)] += (mx * std::sin(angle) + mz * std::cos(angle)) / std::hypot(mx, mz) > 0.8;
    }
  }
  EXPECT_EQ(facing, (std::vector<int>{1, 1, 1}));
}

TEST_F(ZnvScanEndToEnd, TakenDumpNameGetsANumberAndTheOldFileStays)
{
  Start(kZnvFast);
  Planar planar;
  planar.folder = scanner->Host().Folder();
  planar.base = u"Taken";
  std::ofstream(planar.folder / "Taken.vrd", std::ios::binary) << "someone else's";
  ASSERT_TRUE(PlayFrame(planar, 0));
  ASSERT_TRUE(UntilFinished());
  EXPECT_EQ(DumpPath(), planar.folder / "Taken-2.vrd");
  EXPECT_EQ(Bytes(planar.folder / "Taken.vrd"), "someone else's");
  twTriMesh* live = Named(FrameName(L"Taken", 0));
  ASSERT_NE(live, nullptr);
  const std::vector<twTriMesh*> read = Import(DumpPath());
  ASSERT_EQ(read.size(), 1u);
  ExpectSameFrame(*read[0], *live);
}

// The bad lines the mesher drops must not reach the dump either: what is
// read back is still the live frame.  The finish tells of this scan's
// drops, not of those of the scans before it.
TEST_F(ZnvScanEndToEnd, BadLinesLeaveTheDumpEqualToTheLiveFrame)
{
  struct Case {
    const char* fault;
    int drops;  // at the finish; a late line comes after it
    size_t rowsLost;
  };
  // Line 5 of 21 (heights 2 to 4 inches by tenths).
  const Case cases[] = {{"duplicate=5", 1, 0}, {"swap=5", 0, 0},     {"stray=5", 1, 0}, {"negative=5", 1, 1},
                        {"oversize=5", 1, 1},  {"late=5", 0, 1},     {"", 0, 0}};
  Start(kZnvFast);
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_TRUE(scanner->Configure(std::string(kLineByLine) + ";" + c.fault));
    Planar planar;
    planar.folder = scanner->Host().Folder();
    planar.base = u"Bad" + std::u16string(1, char16_t(u'A' + run++));
    messages.clear();
    ClearFlags();
    ASSERT_TRUE(StartFrame(planar, 0));
    // Line by line, so that the whole scan and its finish come while
    // this test, not a request, listens to standard output.
    testing::internal::CaptureStdout();
    scanner->Step(1000);
    const bool finished = UntilFinished();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(finished);
    if (c.drops > 0) {
      EXPECT_NE(printed.find("ZnvDrv: " + std::to_string(c.drops) + " scan lines dropped\n"), std::string::npos)
          << printed;
    } else {
      EXPECT_EQ(printed.find("scan lines dropped"), std::string::npos) << printed;
    }
    // The stop returns once the driver's thread has ended, late line and all.
    scanner->Run(1, StopFill);
    Collect();
    EXPECT_EQ(Count(2, kMsgDumpFailed), 0u);
    const std::wstring base(planar.base.begin(), planar.base.end());
    twTriMesh* live = Named(FrameName(base, 0));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(RowsOf(*live), 21u - c.rowsLost);
    const std::vector<twTriMesh*> read = Import(DumpPath());
    ASSERT_EQ(read.size(), 1u);
    ExpectSameFrame(*read[0], *live);
  }
}

}  // namespace
