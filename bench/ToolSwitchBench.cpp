// Switching tools with a large scan loaded, through the kernel's C
// interface as the desktop program calls it, against a plain redraw of the
// same view in the same run.
//
// The scan is an open height field of about 1.2 million faces with round
// holes cut out of it (a surface in one piece with rims), written as a
// binary STL and imported through twApi_ImportFile on the worker thread,
// as the desktop program imports.  One offscreen view of 1280 x 1024 on
// llvmpipe, the kernel and every real module from build/bin.  The scanner
// control tool is current first, as the scan page leaves it.
//
// A plain redraw is what the view costs when nothing changed: the timer
// tick and one redraw of the view, between two glFinish calls.  A switch
// is what the desktop program waits for between the click on a tool button
// and the view drawn with the new tool: twApi_SetTool and the timer tick
// that follows it, which draws the view the new tool asked for, timed the
// same way.  Each tool that binds
// the scan page's edits is switched to in turn, twice round, and the
// median of the plain redraws around them is the baseline; each row
// prints the switch alone, the tick and redraw after it, the whole and its
// ratio to the plain redraw, how many drawings the kernel's drawing cache
// recorded again for it, and the tool's next frame (what its view costs
// with nothing changed: the hole filler shows the holes too).  Between two
// switches the scanner tool is put back, so that every switch starts from
// the tool the scan page leaves and every plain redraw is of its view.
//
// Before anything is timed the frame drawn after a switch must equal, byte
// for byte, the same tool's frame drawn from nothing kept: a fast picture
// of the wrong scene is worthless.  Nothing here asserts anything about
// time.  TW_BENCH_FACES=N makes the surface about N faces.

#include "RenderBenchHost.h"
#include "twApi.h"
#include "twImportExportData.h"
#include "twRenderCache.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kView = RenderBenchHost::kView;
constexpr int kDefaultFaces = 1200000;
constexpr int kRounds = 2;
constexpr int kPlainFrames = 5;

struct Tool {
  int id;
  const char* name;
};
// The desktop program's tool buttons that bind the scan page's edits;
// every switch starts from the scanner control tool, which the scan page
// puts in place.
constexpr Tool kTools[] = {
    {0x3000, "mesh selection"},
    {0x309A, "hole filler"},
    {0x6001, "plane display"},
};
constexpr int kScannerTool = 0x3012;

// A wavy height field of n x n vertices, 0.1 apart, with round holes on a
// grid, as a binary STL; the number of faces written.
size_t WriteSurface(const std::filesystem::path& path, int n)
{
  std::ofstream out(path, std::ios::binary);
  const std::string header(80, ' ');
  out.write(header.data(), 80);
  uint32_t count = 0;
  out.write(reinterpret_cast<const char*>(&count), 4);
  const auto height = [](int i, int j) { return float(2.0 * std::sin(i * 0.03) * std::cos(j * 0.02)); };
  std::vector<char> facet(50, 0);
  const auto put = [&](const float (&corners)[9]) {
    const float ux = corners[3] - corners[0], uy = corners[4] - corners[1], uz = corners[5] - corners[2];
    const float vx = corners[6] - corners[0], vy = corners[7] - corners[1], vz = corners[8] - corners[2];
    float normal[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (float& c : normal)
      c = length > 0 ? c / length : 0;
    std::memcpy(&facet[0], normal, 12);
    std::memcpy(&facet[12], corners, 36);
    out.write(facet.data(), 50);
    ++count;
  };
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int di = i % 150 - 75, dj = j % 150 - 75;
      if (di * di + dj * dj < 64)
        continue;
      const float x0 = i * 0.1f, x1 = (i + 1) * 0.1f, y0 = j * 0.1f, y1 = (j + 1) * 0.1f;
      put({x0, y0, height(i, j), x1, y0, height(i + 1, j), x1, y1, height(i + 1, j + 1)});
      put({x0, y0, height(i, j), x1, y1, height(i + 1, j + 1), x0, y1, height(i, j + 1)});
    }
  out.seekp(80);
  out.write(reinterpret_cast<const char*>(&count), 4);
  if (!out)
    Fail("could not write " + path.string());
  return count;
}

void Import(const std::filesystem::path& path)
{
  twImportExportData* request = twApi_GetImportData();
  if (!request)
    Fail("the kernel has no import record");
  request->Reset();
  request->asMesh = 1;
  const std::u16string text = path.u16string();
  if (text.size() >= size_t(twImportExportData::kPathUnits))
    Fail("the import path is too long");
  std::copy(text.begin(), text.end(), request->path);
  request->path[text.size()] = 0;
  const RenderBenchHost::Silence quiet;
  if (twApi_ImportFile(request, 1) != 1)
    Fail("the kernel did not import " + path.string());
  while (twApi_IsTaskComplete() != 1)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The timer tick and one redraw of the view, finished.
double TickAndRedraw()
{
  twApi_ActivateContext(kView, nullptr);
  glFinish();
  const Clock::time_point start = Clock::now();
  twApi_OnTimer(kView);
  twApi_OnRedraw(kView);
  glFinish();
  return MillisecondsSince(start);
}

// The tick after a switch: it draws what the new tool asked for.
double Tick()
{
  twApi_ActivateContext(kView, nullptr);
  glFinish();
  const Clock::time_point start = Clock::now();
  twApi_OnTimer(kView);
  glFinish();
  return MillisecondsSince(start);
}

double SetTool(int tool)
{
  twApi_ActivateContext(kView, nullptr);
  glFinish();
  const Clock::time_point start = Clock::now();
  twApi_SetTool(tool);
  return MillisecondsSince(start);
}

struct Row {
  const Tool* tool;
  double set = 0, firstFrame = 0, nextFrame = 0;
  uint64_t recorded = 0;
};

}  // namespace

int main(int argc, char** argv)
{
  if (!Selected(argc, argv, "ToolSwitch"))
    return 0;
  const char* faces = std::getenv("TW_BENCH_FACES");
  const int wanted = faces && std::atoi(faces) > 0 ? std::atoi(faces) : kDefaultFaces;
  const int n = std::max(3, int(std::lround(std::sqrt(wanted / 2.0))) + 1);

  RenderBenchHost host;
  const std::filesystem::path stl =
      std::filesystem::temp_directory_path() / ("twToolSwitchBench-" + std::to_string(getpid()) + ".stl");
  const size_t written = WriteSurface(stl, n);
  twApi_ActivateContext(kView, nullptr);
  Import(stl);
  std::filesystem::remove(stl);
  twApi_FrameView(kView);
  twRenderCache& cache = *host.KernelCache();
  {
    const RenderBenchHost::Silence quiet;
    twApi_SetTool(kScannerTool);
    for (int k = 0; k < 3; ++k)
      TickAndRedraw();
  }

  // The picture first: each tool's frame after a switch from the one before
  // it equals its frame drawn with nothing kept.
  {
    const RenderBenchHost::Silence quiet;
    for (const Tool& tool : kTools) {
      twApi_SetTool(tool.id);
      Tick();
      const std::vector<uint8_t> switched = RenderBenchHost::ReadFrame();
      twApi_ActivateContext(kView, nullptr);
      cache.Clear();
      host.InvalidatePicture(1);
      TickAndRedraw();
      CheckIdentity(switched, RenderBenchHost::ReadFrame(), (std::string("after switching to ") + tool.name).c_str());
      twApi_SetTool(kScannerTool);
      TickAndRedraw();
    }
  }

  std::vector<double> plain;
  twApi_SetTool(kScannerTool);
  std::vector<Row> rows;
  {
    const RenderBenchHost::Silence quiet;
    for (int k = 0; k < kPlainFrames; ++k)
      plain.push_back(TickAndRedraw());
    for (int round = 0; round < kRounds; ++round)
      for (const Tool& tool : kTools) {
        Row row{&tool};
        const uint64_t builds = cache.GetCounters().builds;
        row.set = SetTool(tool.id);
        row.firstFrame = Tick();
        row.recorded = cache.GetCounters().builds - builds;
        row.nextFrame = TickAndRedraw();
        rows.push_back(row);
        // Back to the scanner tool's own frames for the plain redraws.
        twApi_SetTool(kScannerTool);
        for (int k = 0; k < 3; ++k)
          TickAndRedraw();
        plain.push_back(TickAndRedraw());
      }
  }

  const double base = Median(plain);
  std::printf("\nTool switches, %zu faces (an open height field with holes, imported as STL), %d x %d offscreen\n",
              written, RenderBenchHost::kWidth, RenderBenchHost::kHeight);
  std::printf("  threads: %s\n", Threads().c_str());
  std::printf("  frame after a switch = frame from nothing kept, byte for byte: yes\n");
  std::printf("  plain redraw (timer tick and one redraw, nothing changed): median %.1f ms, min %.1f ms over %zu\n",
              base, *std::min_element(plain.begin(), plain.end()), plain.size());
  std::printf("  %-18s %12s %16s %12s %10s %10s %16s\n", "switch to", "SetTool ms", "its tick ms", "whole ms",
              "/plain", "recorded", "its next frame");
  std::vector<double> wholes;
  for (const Row& row : rows) {
    const double whole = row.set + row.firstFrame;
    wholes.push_back(whole);
    std::printf("  %-18s %12.1f %16.1f %12.1f %10.2f %10llu %16.1f\n", row.tool->name, row.set, row.firstFrame, whole,
                whole / base, static_cast<unsigned long long>(row.recorded), row.nextFrame);
  }
  std::printf("  switch, median of %zu: %.1f ms = %.2fx a plain redraw (goal: well under 1000 ms)\n", wholes.size(),
              Median(wholes), Median(wholes) / base);
  return 0;
}
