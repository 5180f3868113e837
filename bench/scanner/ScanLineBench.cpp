// The scanner plug-in's line pipeline against the driver alone, whole scans
// in the same run, the process pinned to one core.
//
// Each plug-in run is a real scan: twOZnv on a kernel host binds the
// stand-in driver (pace 0: the next line comes as soon as the callback
// returns), and every line goes the product's way (fetched on the driver's
// thread, parked, applied under the application lock, meshed, written to
// the dump) until the frame's finish (triangulation, topology, the dump's
// faces and close).  The stand-in is used rather than a replay of captured
// lines because the callback path is the pipeline: its parking, the lock
// and the module's own fetch are what a replay into the mesher would skip.
//
// The baseline runs the same scan parameters on a second, separately loaded
// copy of the stand-in whose data callback only fetches the line (with the
// procedure the plug-in uses for that mode) and returns, so the stand-in's
// own cost of making a line is in both and the ratio is what the plug-in
// adds to it.
//
// Lines: 2,033 heights (8 inches at the finest height pitch); rotary lines
// of 1,800 turntable steps, planar lines of 1,151 points (the full width
// at the finest pitch).  The dump is asked for in both modes; only planar
// frames have one.  Each plug-in run checks what it made: a missing mesh or
// a dump the VRD reader does not take is printed as a wrong result.
//
// On one core at pace 0 the process is never idle, so its CPU over the
// wall time says little by itself; the plug-in's share is what its run
// takes beyond the baseline's.
//
// Timing comes from the messages: the line phase ends with the progress of
// the frame's last line, the finish with the scan's end message.  The
// reader polls them every millisecond, which bounds the error of each
// phase by about that.

#include "ZnvScannerHost.h"
#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVrdParser.h"
#include "twZnvDriverApi.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Record = twTaskDataOstrelZnvControl;

constexpr const char* kFast = "reset=1;ports=COM1;scanners=COM1;step=0;pace=0;noise=0;dropout=0";
// The stand-in's settings for every scan here: kFast and the column.
std::string settings;
constexpr double kGoalLinesPerSecond = 200.0;
constexpr double kRealisticLinesPerSecond = 50.0;
constexpr int kExpectedLines = 2033;
constexpr int kPlanarPoints = 1151;
constexpr const char16_t kDumpBase[] = u"ScanLineBench";

constexpr int kMsgProgress = 124;
constexpr int kMsgScanFinished = 127;
constexpr int kMsgDumpFailed = 122;
constexpr int kMsgDeviceFault = 120;

double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpu()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void RotaryFill(Record& r)
{
  r.port = 1;
  r.scanKind = twZnv::kModeRotary;
  r.unitInch = true;
  r.rotateStartDeg = 0.0f;
  r.rotateEndDeg = 360.0f;
  r.rotatePitch = 0.2f;  // one turntable step
  r.heightMin = 0.0f;
  r.heightMax = 8.0f;
  r.heightPitch = 1.0f / 254.0f;
  r.numOfPlane = 1;
  r.rotaryAutoStop = false;
}

void PlanarFill(Record& r, const fs::path& folder)
{
  r.port = 1;
  r.scanKind = twZnv::kModePlanar;
  r.unitInch = true;
  r.numOfPlane = 1;
  r.frameIndex = 0;
  r.smartWidthSetting = false;
  r.widthMin = float(-4600.0 / 2032.0);
  r.widthMax = float(4600.0 / 2032.0);
  r.widthPitch = float(8.0 / 2032.0);
  r.heightMin = 0.0f;
  r.heightMax = 8.0f;
  r.heightPitch = 1.0f / 254.0f;
  r.planarAutoStop = false;
  r.deleteDumppedModel = false;
  const std::u16string text = folder.u16string();
  std::copy(text.begin(), text.end(), r.filePath);
  r.filePath[text.size()] = 0;
  std::copy(std::begin(kDumpBase), std::end(kDumpBase), r.fileBaseFileName);
}

void Fill(Record& r, int32_t mode, const fs::path& folder, bool dump)
{
  if (mode == twZnv::kModeRotary)
    RotaryFill(r);
  else
    PlanarFill(r, folder);
  r.autoSaveInOriginalFileFormat = dump;
}

// One scan's figures.
struct ScanFigures {
  double lineSeconds = 0;
  double finishSeconds = 0;
  double lineCpu = 0;
  double finishCpu = 0;
  int lines = 0;
  int points = 0;
  std::string wrong;  // empty when the result was checked and sound
};

// A scratch folder removed at the end of the run.
class ScratchFolder {
public:
  ScratchFolder()
  {
    std::string pattern = (fs::temp_directory_path() / "twScanLineBenchXXXXXX").string();
    if (mkdtemp(pattern.data()))
      path_ = pattern;
  }
  ~ScratchFolder()
  {
    if (!path_.empty())
      fs::remove_all(path_);
  }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

// The object scanned: a turned column (inches, the turntable axis along y)
// standing from below the table to above the highest line, its radius
// waving with the height, so that every one of the frame's lines measures
// points; the stand-in's vase ends at 5.55 inches and would leave a third
// of the lines empty, and an empty line is neither meshed nor dumped.
bool WriteColumnStl(const fs::path& path)
{
  constexpr int kSegments = 256;
  constexpr int kRings = 170;
  constexpr double kBottom = -0.1, kTop = 8.4;
  auto at = [](int ring, int segment) {
    const double y = kBottom + (kTop - kBottom) * ring / kRings;
    const double r = 1.6 + 0.25 * std::sin(y * 1.7) + 0.05 * std::cos(y * 9.0);
    const double a = 2.0 * 3.14159265358979323846 * segment / kSegments;
    return std::array<float, 3>{float(r * std::sin(a)), float(y), float(r * std::cos(a))};
  };
  std::ofstream out(path, std::ios::binary);
  const char header[80] = "column for the scan line benchmark";
  out.write(header, sizeof header);
  const uint32_t count = uint32_t(2 * kSegments * kRings);
  out.write(reinterpret_cast<const char*>(&count), 4);
  auto facet = [&](const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c) {
    const float normal[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(normal), 12);
    for (const auto* p : {&a, &b, &c})
      out.write(reinterpret_cast<const char*>(p->data()), 12);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  };
  for (int k = 0; k < kRings; ++k)
    for (int j = 0; j < kSegments; ++j) {
      const auto p = at(k, j), q = at(k, (j + 1) % kSegments), r = at(k + 1, j), t = at(k + 1, (j + 1) % kSegments);
      facet(p, q, t);
      facet(p, t, r);
    }
  return bool(out);
}

// ---------------------------------------------------------------------------
// The plug-in's runs

class PlugInScans {
public:
  PlugInScans() : scanner_(TW_ZNVDRV, settings) {}

  ZnvScannerHost& Scanner() { return scanner_; }

  ScanFigures Scan(int32_t mode)
  {
    ScanFigures f;
    const fs::path folder = scanner_.Host().Folder();
    const fs::path dump = folder / "ScanLineBench.vrd";
    fs::remove(dump);
    scanner_.Host().Clear();
    const int meshesBefore = scanner_.Host().MeshCount();

    const double start = Now(), cpuStart = ProcessCpu();
    if (!scanner_.Run(0, [&](Record& r) { Fill(r, mode, folder, true); })) {
      f.wrong = "the scan did not start";
      return f;
    }
    double linesEnd = -1, cpuLinesEnd = 0, end = -1, cpuEnd = 0;
    bool dumpFailed = false;
    int faults = 0;
    const double giveUp = start + 600.0;
    while (end < 0 && Now() < giveUp) {
      for (const twMsg& m : scanner_.TakeMessages()) {
        if (m.msgClass == 1 && m.code == kMsgProgress) {
          f.lines = std::max(f.lines, m.GetInt(1));
          if (linesEnd < 0 && m.GetInt(1) == m.GetInt(2)) {
            linesEnd = Now();
            cpuLinesEnd = ProcessCpu();
          }
        } else if (m.msgClass == 1 && m.code == kMsgScanFinished) {
          end = Now();
          cpuEnd = ProcessCpu();
        } else if (m.msgClass == 2 && m.code == kMsgDumpFailed) {
          dumpFailed = true;
        } else if (m.msgClass == 2 && m.code == kMsgDeviceFault) {
          ++faults;
        }
      }
      if (end < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (end < 0) {
      f.wrong = "no scan end within 600 s";
      return f;
    }
    if (linesEnd < 0) {
      f.wrong = "the frame's last line never arrived";
      linesEnd = end;
      cpuLinesEnd = cpuEnd;
    }
    f.lineSeconds = linesEnd - start;
    f.finishSeconds = end - linesEnd;
    f.lineCpu = cpuLinesEnd - cpuStart;
    f.finishCpu = cpuEnd - cpuLinesEnd;

    std::string wrong;
    if (faults > 0)
      wrong += std::to_string(faults) + " device faults; ";
    if (f.lines != kExpectedLines)
      wrong += std::to_string(f.lines) + " lines applied, not " + std::to_string(kExpectedLines) + "; ";
    wrong += CheckMesh(mode, meshesBefore);
    if (mode == twZnv::kModePlanar)
      wrong += dumpFailed ? std::string("the dump reported a failure; ") : CheckDump(dump);
    f.wrong = wrong;
    fs::remove(dump);
    scanner_.Host().Clear();
    return f;
  }

private:
  // Rotary meshes go onto the mesh queue, planar frames stay in the scene.
  std::string CheckMesh(int32_t mode, int meshesBefore)
  {
    twSurfaceMgr* meshes = scanner_.Host().Meshes();
    if (!meshes)
      return "no mesh manager; ";
    twTriMesh* mesh = nullptr;
    if (mode == twZnv::kModeRotary) {
      mesh = meshes->PopMeshQueue();
    } else if (scanner_.Host().MeshCount() == meshesBefore + 1) {
      for (int i = 0; i < 1 << 16 && !mesh; ++i)
        mesh = meshes->FindMesh(i);
    }
    if (!mesh)
      return "mesh missing; ";
    const int faces = mesh->GetTriSet() ? mesh->GetTriSet()->GetNumElements() : 0;
    const int vertices = mesh->GetPointSetSlot(0) ? mesh->GetPointSetSlot(0)->GetNumElements() : 0;
    if (faces <= 0 || vertices <= 0)
      return "mesh empty; ";
    lastFaces_ = faces;
    lastVertices_ = vertices;
    return {};
  }

  std::string CheckDump(const fs::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    if (!in)
      return "no dump written; ";
    std::stringstream bytes;
    bytes << in.rdbuf();
    twVrdDocument document;
    if (twVrdParser::Parse(bytes.str(), document) != twVrdParser::Status::Ok)
      return "dump not readable; ";
    if (document.scans.size() != 1)
      return "dump holds " + std::to_string(document.scans.size()) + " frames, not 1; ";
    const twVrdScan& scan = document.scans[0];
    if (scan.gridLineCount != kExpectedLines || scan.gridLineLength != kPlanarPoints ||
        scan.points.size() != size_t(kExpectedLines) * kPlanarPoints)
      return "dump holds " + std::to_string(scan.gridLineCount) + " lines of " + std::to_string(scan.gridLineLength) +
             " points (" + std::to_string(scan.points.size()) + " in all); ";
    // The dump's faces are the frame mesh's faces.
    if (scan.triangles.size() != size_t(lastFaces_))
      return "dump holds " + std::to_string(scan.triangles.size()) + " faces, the mesh " + std::to_string(lastFaces_) +
             "; ";
    lastDumpBytes_ = bytes.str().size();
    lastDumpLineLength_ = scan.gridLineLength;
    return {};
  }

public:
  int lastFaces_ = 0;
  int lastVertices_ = 0;
  size_t lastDumpBytes_ = 0;
  int lastDumpLineLength_ = 0;

private:
  ZnvScannerHost scanner_;
};

// ---------------------------------------------------------------------------
// The fetch-only baseline: its own copy of the stand-in, bound by hand.

class FetchOnlyDriver {
public:
  explicit FetchOnlyDriver(const fs::path& folder) : folder_(folder)
  {
    // Another path, so the loader maps a second instance with its own state.
    const fs::path copy = folder_ / "ZNVDrv.so";
    fs::copy_file(TW_ZNVDRV, copy);
    handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
      return;
    configure_ = reinterpret_cast<int32_t (*)(const char*)>(dlsym(handle_, "ZnvSimConfigure"));
    select_ = Bind<twZnv::SelectIOPortProc>("SelectIOPort");
    init_ = Bind<twZnv::InitVelmoProc>("InitVelmo");
    setParam_ = Bind<twZnv::SetScanParamProc>("SetScanParam");
    doScanning_ = Bind<twZnv::DoScanningProc>("DoScanning");
    fetchPlanar_ = Bind<twZnv::GetScanDataExProc>("GetScanDataEx");
    fetchTurned_ = Bind<twZnv::GetRawScanDataExProc>("GetRawScanDataEx");
    ready_ = configure_ && select_ && init_ && setParam_ && doScanning_ && fetchPlanar_ && fetchTurned_ &&
             configure_(settings.c_str()) != 0 && select_("COM1") > 0 && init_(&Callbacks()) > 0;
  }
  ~FetchOnlyDriver()
  {
    if (handle_)
      dlclose(handle_);
  }

  bool Ready() const { return ready_; }

  ScanFigures Scan(int32_t mode, const twZnv::ScanParam& param)
  {
    ScanFigures f;
    self_ = this;
    fetch_ = mode == twZnv::kModePlanar ? fetchPlanar_ : fetchTurned_;
    lines_ = 0;
    points_ = 0;
    failedFetches_ = 0;
    {
      std::lock_guard lock(mutex_);
      finished_ = false;
    }
    if (setParam_(mode, &param) < 0) {
      f.wrong = "SetScanParam failed";
      return f;
    }
    const double start = Now(), cpuStart = ProcessCpu();
    if (doScanning_(mode, 0) < 0) {
      f.wrong = "DoScanning failed";
      return f;
    }
    std::unique_lock lock(mutex_);
    if (!finished_changed_.wait_for(lock, std::chrono::seconds(600), [&] { return finished_; })) {
      f.wrong = "no finish within 600 s";
      return f;
    }
    f.lineSeconds = end_ - start;
    f.lineCpu = cpuEnd_ - cpuStart;
    f.lines = lines_;
    f.points = points_;
    if (failedFetches_ > 0)
      f.wrong = std::to_string(failedFetches_.load()) + " fetches failed";
    else if (f.lines != kExpectedLines)
      f.wrong = std::to_string(f.lines) + " lines, not " + std::to_string(kExpectedLines);
    return f;
  }

private:
  template <class Proc>
  Proc Bind(const char* name)
  {
    return reinterpret_cast<Proc>(dlsym(handle_, name));
  }

  static int32_t OnStart(int32_t) { return 0; }
  static int32_t OnData(int32_t count)
  {
    FetchOnlyDriver& d = *self_;
    if (count < 0 || count > 65535)
      return 0;
    d.buffer_.resize(size_t(count) + 1);
    if (d.fetch_(d.buffer_.data(), count * int32_t(sizeof(twZnv::ScanPoint))) < 0)
      ++d.failedFetches_;
    ++d.lines_;
    d.points_ = count;
    return 0;
  }
  static int32_t OnFinish(int32_t)
  {
    FetchOnlyDriver& d = *self_;
    d.end_ = Now();
    d.cpuEnd_ = ProcessCpu();
    {
      std::lock_guard lock(d.mutex_);
      d.finished_ = true;
    }
    d.finished_changed_.notify_all();
    return 0;
  }

  static inline FetchOnlyDriver* self_ = nullptr;
  static const twZnv::Callbacks& Callbacks()
  {
    static const twZnv::Callbacks callbacks{0, &OnStart, &OnFinish, &OnData};
    return callbacks;
  }

  fs::path folder_;
  void* handle_ = nullptr;
  bool ready_ = false;
  int32_t (*configure_)(const char*) = nullptr;
  twZnv::SelectIOPortProc select_ = nullptr;
  twZnv::InitVelmoProc init_ = nullptr;
  twZnv::SetScanParamProc setParam_ = nullptr;
  twZnv::DoScanningProc doScanning_ = nullptr;
  twZnv::GetScanDataExProc fetchPlanar_ = nullptr;
  twZnv::GetRawScanDataExProc fetchTurned_ = nullptr;
  twZnv::GetScanDataExProc fetch_ = nullptr;

  std::vector<twZnv::ScanPoint> buffer_;
  std::atomic<int> lines_{0};
  std::atomic<int> points_{0};
  std::atomic<int> failedFetches_{0};
  double end_ = 0, cpuEnd_ = 0;
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
};

// ---------------------------------------------------------------------------
// Runs and summary

std::unique_ptr<PlugInScans> plugIn;
std::unique_ptr<FetchOnlyDriver> fetchOnly;
std::map<int32_t, twZnv::ScanParam> params;

// Per benchmark name, every iteration's figures.
std::map<std::string, std::vector<ScanFigures>> results;

void Report(benchmark::State& state, const std::string& name, const ScanFigures& f)
{
  results[name].push_back(f);
  if (!f.wrong.empty()) {
    state.SkipWithError(("wrong result: " + f.wrong).c_str());
    return;
  }
  state.SetIterationTime(f.lineSeconds);
}

void PlugInScan(benchmark::State& state, int32_t mode, const std::string& name)
{
  for (auto _ : state) {
    const ScanFigures f = plugIn->Scan(mode);
    Report(state, name, f);
    if (!f.wrong.empty())
      break;
  }
  state.SetItemsProcessed(state.iterations() * kExpectedLines);
}

void FetchOnlyScan(benchmark::State& state, int32_t mode, const std::string& name)
{
  if (!fetchOnly->Ready() || !params.count(mode)) {
    state.SkipWithError("the baseline's driver copy did not bind");
    return;
  }
  for (auto _ : state) {
    const ScanFigures f = fetchOnly->Scan(mode, params.at(mode));
    Report(state, name, f);
    if (!f.wrong.empty())
      break;
  }
  state.SetItemsProcessed(state.iterations() * kExpectedLines);
}

// Mean of every sound iteration; nullopt when one was wrong.
std::optional<ScanFigures> Mean(const std::string& name)
{
  const auto found = results.find(name);
  if (found == results.end() || found->second.empty())
    return std::nullopt;
  ScanFigures mean;
  for (const ScanFigures& f : found->second) {
    if (!f.wrong.empty())
      return std::nullopt;
    mean.lineSeconds += f.lineSeconds;
    mean.finishSeconds += f.finishSeconds;
    mean.lineCpu += f.lineCpu;
    mean.finishCpu += f.finishCpu;
    mean.lines = f.lines;
    mean.points = f.points;
  }
  const double n = double(found->second.size());
  mean.lineSeconds /= n;
  mean.finishSeconds /= n;
  mean.lineCpu /= n;
  mean.finishCpu /= n;
  return mean;
}

void PrintWrong(const std::string& name)
{
  const auto found = results.find(name);
  if (found == results.end() || found->second.empty()) {
    std::printf("%s: not run\n", name.c_str());
    return;
  }
  for (const ScanFigures& f : found->second)
    if (!f.wrong.empty())
      std::printf("%s: WRONG RESULT: %s\n", name.c_str(), f.wrong.c_str());
}

void Summary(const char* label, const std::string& plugInName, const std::string& baselineName, const char* fetch,
             bool dumped)
{
  const auto p = Mean(plugInName), b = Mean(baselineName);
  if (!p || !b) {
    PrintWrong(plugInName);
    PrintWrong(baselineName);
    return;
  }
  const double rate = p->lines / p->lineSeconds, baseRate = b->lines / b->lineSeconds;
  std::printf("%s, %d lines of %d points:\n", label, p->lines, b->points);
  std::printf("  plug-in: %.0f lines/s (%.2f s), fetch-only callback (%s): %.0f lines/s (%.2f s); "
              "%.2fx the baseline's time\n",
              rate, p->lineSeconds, fetch, baseRate, b->lineSeconds, p->lineSeconds / b->lineSeconds);
  const double own = p->lineSeconds - b->lineSeconds;
  if (own > 0)
    std::printf("  the plug-in's own part: %.3f ms a line (%.0f lines/s were the driver free); a core's %.1f%% at "
                "%.0f lines/s, %.1f%% at %.0f\n",
                own / p->lines * 1e3, p->lines / own, 100.0 * own / p->lines * kRealisticLinesPerSecond,
                kRealisticLinesPerSecond, 100.0 * own / p->lines * kGoalLinesPerSecond, kGoalLinesPerSecond);
  std::printf("  goal %.0f lines/s (4x the stand-in's fastest realistic %.0f): %s, %.2fx the goal\n",
              kGoalLinesPerSecond, kRealisticLinesPerSecond, rate >= kGoalLinesPerSecond ? "met" : "NOT met",
              rate / kGoalLinesPerSecond);
  std::printf("  CPU at the fastest pace: process %.0f%% of the wall time (baseline %.0f%%); "
              "the plug-in's share of the process CPU %.0f%%\n",
              100.0 * p->lineCpu / p->lineSeconds, 100.0 * b->lineCpu / b->lineSeconds,
              100.0 * std::max(0.0, p->lineCpu - b->lineCpu) / p->lineCpu);
  std::printf("  finish (meshing, topology%s): %.0f ms, CPU %.0f%% of it\n",
              dumped ? ", dump end" : "", p->finishSeconds * 1e3,
              p->finishSeconds > 0 ? 100.0 * p->finishCpu / p->finishSeconds : 0.0);
}

// One core for the whole process: the driver's thread, the plug-in on it
// and the message reader share it, as on a machine with nothing to spare.
bool PinToOneCore()
{
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed))
      continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv)
{
  const bool pinned = PinToOneCore();
  const ScratchFolder scratch;
  const fs::path column = scratch.Path() / "column.stl";
  if (scratch.Path().empty() || !WriteColumnStl(column)) {
    std::printf("cannot write the column to scan\n");
    return 1;
  }
  settings = std::string(kFast) + ";mesh=" + column.string();
  plugIn = std::make_unique<PlugInScans>();
  fetchOnly = std::make_unique<FetchOnlyDriver>(scratch.Path());
  // The parameters the plug-in sets for each scan, taken from its own
  // estimate, so the baseline scans the very same area.
  const fs::path folder = plugIn->Scanner().Host().Folder();
  for (int32_t mode : {twZnv::kModeRotary, twZnv::kModePlanar})
    if (plugIn->Scanner().Run(5, [&](Record& r) {
          Fill(r, mode, folder, false);
          r.quietEstimate = 1;
        }))
      params[mode] = plugIn->Scanner().DriverParam(mode);
  plugIn->Scanner().TakeMessages();

  benchmark::RegisterBenchmark("FetchOnly/rotary1800", FetchOnlyScan, twZnv::kModeRotary, "FetchOnly/rotary1800")
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlugIn/rotary1800", PlugInScan, twZnv::kModeRotary, "PlugIn/rotary1800")
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FetchOnly/planar1151", FetchOnlyScan, twZnv::kModePlanar, "FetchOnly/planar1151")
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlugIn/planar1151", PlugInScan, twZnv::kModePlanar, "PlugIn/planar1151")
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nscan lines at the stand-in's pace 0, %s, dump on; times are the line phase (start to the "
              "frame's last line)\n",
              pinned ? "on one core" : "NOT pinned to one core");
  Summary("rotary", "PlugIn/rotary1800", "FetchOnly/rotary1800", "GetRawScanDataEx", false);
  Summary("planar", "PlugIn/planar1151", "FetchOnly/planar1151", "GetScanDataEx", true);
  if (plugIn->lastDumpBytes_ > 0)
    std::printf("planar frame: %d vertices, %d faces; dump %.1f MB, %d points a line, read back by the VRD reader\n",
                plugIn->lastVertices_, plugIn->lastFaces_, double(plugIn->lastDumpBytes_) / 1e6,
                plugIn->lastDumpLineLength_);
  fetchOnly.reset();
  plugIn.reset();
  return 0;
}
