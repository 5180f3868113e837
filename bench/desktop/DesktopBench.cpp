// How soon the desktop program shows what it will show, against MeshLab on
// the same virtual screen in the same run.
//
// Each program is started as a user starts it (its own process, a fresh
// home, settings and cache, so every start is a first start; the xcb
// platform) on one Xvfb of 1280x1024x24 without a window manager.  From the
// fork on, the watcher reads the screen where the program's window shows
// every few milliseconds and notes each change of its pixels.  Once the
// picture has stood unchanged for the settle period while the program was
// idle, that is the picture it settled on, and the figure of the run is the
// time at which the window first showed it.  So a splash, an empty frame, a
// progress bar or a half-drawn model counts as not there yet, and the
// settle period itself is never part of the figure.  Then the program is
// asked to close (WM_DELETE_WINDOW, SIGTERM, SIGKILL, as far as needed)
// and reaped.
//
// Two cases: an empty start, and a start with a binary STL of a million
// facets on the command line (a torus made here in a temporary folder).
// Five runs per program and case, interleaved, the median of each and the
// ratio ours/MeshLab; the goal is a ratio below 1 in both cases.  Ours runs
// with --no-splash.  MeshLab with empty settings shows a small first window
// for a moment and then its main window, and no dialog; a dialog would show
// over the main window, be part of its picture and be waited for like any
// other picture.
//
// Options: --runs=N, --settle-ms=N, --timeout-s=N, --pictures=DIR (the
// settled pictures of each program's first run as PPM), --ours=PATH
// (another build of the program), --trace (every change of picture on
// standard error).  TW_BENCH_FACES=N makes the STL about N facets for a
// quick run.  Options of Google Benchmark, which scripts/bench.sh gives
// every benchmark, are ignored.

#include "../BenchRun.h"
#include "SpawnedProgram.h"
#include "TorusStl.h"
#include "WindowWatcher.h"
#include "../XvfbServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kBench = "twDesktopBench";
using bench_run::Clock;
using bench_run::MillisSince;

struct Settings {
  int runs = 5;
  int settle_ms = 3000;
  int timeout_s = 120;
  int poll_ms = 4;
  int close_grace_ms = 5000;
  // A program may work for seconds without touching its window (MeshLab
  // leaves its progress bar standing while it merges the vertices of a
  // file): an unchanged picture counts as settled only while the program
  // is nearly idle, or once it has stood for the quiet period however busy
  // the program is.
  double idle_cores = 0.5;
  int quiet_ms = 20000;
  std::string pictures;
  std::string ours = TW_BENCH_BIN_DIR "/Corvane";
  bool trace = false;
};

struct Program {
  std::string label;
  std::string path;  // empty: not installed
  std::string title;
  std::vector<std::string> options;
};

struct Case {
  std::string label;
  std::string file;  // empty: started without a file
};

struct RunResult {
  std::optional<double> ms;  // none: the run gave no figure
  std::string note;
};

// The program's path when it can be executed, found on PATH for a bare name.
std::string Executable(const std::string& name)
{
  if (name.find('/') != std::string::npos)
    return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

std::string EndingText(SpawnedProgram::Ending ending)
{
  switch (ending) {
  case SpawnedProgram::Ending::kClosed:
    return "closed";
  case SpawnedProgram::Ending::kTerminated:
    return "did not close, terminated";
  case SpawnedProgram::Ending::kKilled:
    return "did not close, killed";
  }
  return {};
}

RunResult MeasureOnce(WindowWatcher& watcher, const std::string& display, const Program& program, const Case& one,
                      const std::string& folder, const Settings& settings, const std::string& picture_path)
{
  std::vector<std::string> argv{program.path};
  argv.insert(argv.end(), program.options.begin(), program.options.end());
  if (!one.file.empty())
    argv.push_back(one.file);

  struct Change {
    double ms;
    WindowWatcher::Picture picture;
  };
  std::vector<Change> changes;
  RunResult result;
  SpawnedProgram process;
  std::string error;
  const auto owns = [&process](pid_t pid) { return process.Owns(pid); };

  if (!process.Start(argv, display, folder, error))
    return {std::nullopt, error};
  const Clock::time_point start = process.Started();

  struct CpuSample {
    double ms, seconds;
  };
  std::deque<CpuSample> cpu;  // the last settle period of processor use, every 100 ms
  const auto busy_cores = [&cpu] {
    const double span_ms = cpu.back().ms - cpu.front().ms;
    return span_ms > 0 ? (cpu.back().seconds - cpu.front().seconds) * 1000.0 / span_ms : 0.0;
  };

  Window window = 0;
  bool showing = false, settled = false;
  double last_change_ms = 0;
  long grabs = 0;
  for (;;) {
    const double now_ms = MillisSince(start);
    if (cpu.empty() || now_ms - cpu.back().ms >= 100) {
      cpu.push_back({now_ms, process.CpuSeconds()});
      while (cpu.size() > 2 && cpu[1].ms <= now_ms - settings.settle_ms)
        cpu.pop_front();
    }
    if (now_ms > settings.timeout_s * 1000.0) {
      result.note = "no settled picture after " + std::to_string(settings.timeout_s) + " s";
      if (!changes.empty())
        result.note += " (pictures seen: " + std::to_string(changes.size()) + ")";
      break;
    }
    if (process.HasEnded()) {
      const int status = process.WaitStatus();
      result.note = WIFEXITED(status) ? "ended with code " + std::to_string(WEXITSTATUS(status)) + " before settling"
                                      : "ended by signal " + std::to_string(WTERMSIG(status)) + " before settling";
      break;
    }
    const Window found = watcher.FindWindow(owns, program.title);
    WindowWatcher::Picture picture;
    if (found && watcher.Grab(found, picture)) {
      window = found;
      ++grabs;
      if (!showing || !(picture == changes.back().picture)) {
        changes.push_back({now_ms, picture});
        last_change_ms = now_ms;
        if (settings.trace)
          std::fprintf(stderr, "    %8.1f ms  window 0x%lx %dx%d  %016llx\n", now_ms, picture.window, picture.width,
                       picture.height, static_cast<unsigned long long>(picture.hash));
        showing = true;
      } else if (now_ms - last_change_ms >= settings.settle_ms &&
                 (busy_cores() < settings.idle_cores || now_ms - last_change_ms >= settings.quiet_ms)) {
        settled = true;
        break;
      }
    } else if (showing) {
      // The window went (a splash closing before the main window maps):
      // whatever shows next is a change.
      showing = false;
      last_change_ms = now_ms;
      if (settings.trace)
        std::fprintf(stderr, "    %8.1f ms  no window\n", now_ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.poll_ms));
  }

  if (settled) {
    const WindowWatcher::Picture final_picture = changes.back().picture;
    for (const Change& change : changes)
      if (change.picture == final_picture) {
        result.ms = change.ms;
        break;
      }
    const double busy_now = busy_cores();
    char busy[96];
    std::snprintf(busy, sizeof busy, ", %.2f cores busy at the end%s", busy_now,
                  busy_now < settings.idle_cores ? "" : " (settled by the quiet period)");
    result.note = "pictures seen: " + std::to_string(changes.size()) + ", " + std::to_string(final_picture.width) + "x" +
                  std::to_string(final_picture.height) + busy;
    if (!picture_path.empty()) {
      std::vector<uint32_t> pixels;
      WindowWatcher::Picture again;
      if (watcher.Grab(window, again, &pixels))
        WindowWatcher::WritePpm(picture_path, again.width, again.height, pixels);
    }
  }
  if (settings.trace)
    std::fprintf(stderr, "    %ld grabs in %.0f ms\n", grabs, MillisSince(start));
  const SpawnedProgram::Ending ending = process.Close(watcher.Connection(), window, settings.close_grace_ms);
  result.note += ", " + EndingText(ending);
  return result;
}

std::optional<double> Median(std::vector<double> values)
{
  if (values.empty())
    return std::nullopt;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int PositiveOption(const char* text, const char* name, int fallback)
{
  const size_t length = std::strlen(name);
  if (std::strncmp(text, name, length) != 0)
    return fallback;
  const int value = std::atoi(text + length);
  return value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    settings.runs = PositiveOption(option, "--runs=", settings.runs);
    settings.settle_ms = PositiveOption(option, "--settle-ms=", settings.settle_ms);
    settings.timeout_s = PositiveOption(option, "--timeout-s=", settings.timeout_s);
    if (std::strncmp(option, "--pictures=", 11) == 0)
      settings.pictures = option + 11;
    if (std::strncmp(option, "--ours=", 7) == 0)
      settings.ours = option + 7;
    if (std::strcmp(option, "--trace") == 0)
      settings.trace = true;
  }

  const std::vector<Program> programs{
      {"Corvane", Executable(settings.ours), "Corvane", {"--no-splash"}},
      {"MeshLab", Executable("meshlab"), "MeshLab", {}},
  };
  if (programs[0].path.empty())
    bench_run::Fail(kBench, "no program at " + settings.ours + ": build it first");

  // From here on the server and the temporary folder are ours to remove:
  // failures return (so that their destructors run) instead of exiting.
  const auto stop = [](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kBench, what.c_str());
    return 1;
  };
  XvfbServer server;
  std::string error;
  if (!server.Start(1280, 1024, 24, error))
    return stop(error);
  WindowWatcher watcher(server.DisplayName());
  if (!watcher.Ok())
    return stop("cannot open display " + server.DisplayName());

  char folder_template[] = "/tmp/corvane-desktop-bench.XXXXXX";
  if (!mkdtemp(folder_template))
    return stop("cannot make a temporary folder");
  const std::string folder = folder_template;
  struct RemoveFolder {
    std::string path;
    ~RemoveFolder()
    {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } remove_folder{folder};

  // A torus of about the asked number of facets, twice as many rings as
  // tubes: 1000 x 500 for a million.
  const int facets = bench_run::EnvInt("TW_BENCH_FACES", 1000000);
  const int rings = std::max(3, static_cast<int>(std::lround(std::sqrt(facets))));
  const int tubes = std::max(3, facets / (2 * rings));
  const std::string stl = folder + "/torus.stl";
  if (!TorusStl::Write(stl, rings, tubes))
    return stop("cannot write " + stl);
  const std::string file_label = std::to_string(2 * rings * tubes) + "-facet STL";
  const std::vector<Case> cases{{"empty start", {}}, {file_label, stl}};
  std::error_code no_pictures;
  if (!settings.pictures.empty())
    std::filesystem::create_directories(settings.pictures, no_pictures);

  // The machine's load goes with the figures: on a shared machine it is what they vary with most.
  std::string load = "?";
  if (FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
    char text[64] = {};
    if (std::fscanf(loadavg, "%63s", text) == 1)
      load = text;
    std::fclose(loadavg);
  }
  std::printf("Desktop start-up on Xvfb %s 1280x1024x24: ms from the start until the window first shows the picture "
              "it settles on (unchanged %d ms, program idle), median of %d; load average %s on %ld processors\n",
              server.DisplayName().c_str(), settings.settle_ms, settings.runs, load.c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  for (const Program& program : programs)
    std::printf("  %-8s %s\n", program.label.c_str(), program.path.empty() ? "not installed: no ratio" : program.path.c_str());
  std::fflush(stdout);

  // medians[case][program], over the runs that gave a figure (counts[case][program])
  std::vector<std::vector<std::optional<double>>> medians(cases.size(), std::vector<std::optional<double>>(programs.size()));
  std::vector<std::vector<size_t>> counts(cases.size(), std::vector<size_t>(programs.size()));
  for (size_t c = 0; c < cases.size(); ++c) {
    std::vector<std::vector<double>> figures(programs.size());
    // Interleaved, so that a slow spell of the machine hits both programs.
    for (int run = 1; run <= settings.runs; ++run)
      for (size_t p = 0; p < programs.size(); ++p) {
        const Program& program = programs[p];
        if (program.path.empty())
          continue;
        const std::string run_folder = folder + "/" + program.label + "-" + std::to_string(c) + "-" + std::to_string(run);
        std::string picture_path;
        if (!settings.pictures.empty() && run == 1)
          picture_path = settings.pictures + "/" + program.label + "-" + (cases[c].file.empty() ? "empty" : "stl") + ".ppm";
        const RunResult result = MeasureOnce(watcher, server.DisplayName(), program, cases[c], run_folder, settings,
                                             picture_path);
        if (result.ms)
          figures[p].push_back(*result.ms);
        std::printf("  %-8s %-18s run %d: %10s  (%s)\n", program.label.c_str(), cases[c].label.c_str(), run,
                    result.ms ? (std::to_string(static_cast<long>(std::lround(*result.ms))) + " ms").c_str() : "no figure",
                    result.note.c_str());
        std::fflush(stdout);
        std::error_code ignored;
        std::filesystem::remove_all(run_folder, ignored);
      }
    for (size_t p = 0; p < programs.size(); ++p) {
      medians[c][p] = Median(figures[p]);
      counts[c][p] = figures[p].size();
    }
  }

  std::printf("\n%-18s %16s %16s %14s  %s\n", "case", "Corvane ms", "MeshLab ms", "ours/MeshLab", "goal (below 1)");
  for (size_t c = 0; c < cases.size(); ++c) {
    // A median of fewer runs than asked says so: the others gave no figure.
    const auto figure = [&](size_t p) {
      const std::optional<double>& ms = medians[c][p];
      if (!ms)
        return std::string("-");
      char text[48];
      if (counts[c][p] < static_cast<size_t>(settings.runs))
        std::snprintf(text, sizeof text, "%.0f (%zu of %d)", *ms, counts[c][p], settings.runs);
      else
        std::snprintf(text, sizeof text, "%.0f", *ms);
      return std::string(text);
    };
    const std::optional<double>& ours = medians[c][0];
    const std::optional<double>& theirs = medians[c][1];
    std::string ratio = "-", goal = "not measured";
    if (ours && theirs && *theirs > 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", *ours / *theirs);
      ratio = text;
      goal = *ours / *theirs < 1 ? "met" : "not met";
    }
    std::printf("%-18s %16s %16s %14s  %s\n", cases[c].label.c_str(), figure(0).c_str(), figure(1).c_str(),
                ratio.c_str(), goal.c_str());
  }
  return 0;
}
