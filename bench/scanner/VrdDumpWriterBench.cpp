// The scan dump's cost per planar line and per frame end, against a plain
// fwrite of the same bytes in the same run.
//
// A planar frame of the ZNV line is 2,033 lines of 1,151 points at the
// finest pitch: each line goes through the writer (turned by the frame
// angle, marker and three values per point) into a fresh dump in $TMPDIR,
// and the frame ends with the faces of its full grid (2 x 2,032 x 1,150
// triangles), which patches the counts and writes 56 MB of face words.
// The baseline writes the already encoded bytes of a line with one fwrite,
// so the ratio is what the encoding and the checks add to the disk's own
// work.  The scanner delivers at most 200 lines/s; the summary prints how
// far the writer is from that.

#include "twFileSystem.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twVrdDumpWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 1151;
constexpr int kLines = 2033;
constexpr double kScannerLinesPerSecond = 200.0;

std::vector<twZnv::ScanPoint> PlanarLine(int line)
{
  std::vector<twZnv::ScanPoint> points(kPoints);
  for (int i = 0; i < kPoints; ++i)
    points[i] = {i * 8 - 4600, 3000 + int(200.0 * std::sin(i * 0.01)), line, i % 97 != 0};
  return points;
}

class ScratchDump {
public:
  ScratchDump()
  {
    std::string pattern = twTempFolder() + "/twVrdDumpBenchXXXXXX";
    folder_ = mkdtemp(pattern.data());
  }
  ~ScratchDump() { std::filesystem::remove_all(folder_); }
  const std::string& Folder() const { return folder_; }

private:
  std::string folder_;
};

std::unique_ptr<twTaskDataOstrelZnvControl> PlanarRecord(const std::string& folder)
{
  auto record = std::make_unique<twTaskDataOstrelZnvControl>();
  record->scanKind = twZnv::kModePlanar;
  for (size_t k = 0; k < folder.size(); ++k)
    record->filePath[k] = static_cast<char16_t>(folder[k]);
  return record;
}

twVrdDumpWriter::FrameHeader Frame()
{
  twVrdDumpWriter::FrameHeader frame;
  frame.resolution[0] = 2032;
  frame.resolution[1] = frame.resolution[2] = 254;
  frame.stepsPerTurn = 3200;
  frame.frameAngleSteps = 800;
  frame.frameAngle = 800.0f / 3200.0f * 2.0f * 3.14159265f;
  return frame;
}

void DumpLines(benchmark::State& state)
{
  ScratchDump dir;
  auto record = PlanarRecord(dir.Folder());
  twVrdDumpWriter writer;
  if (!writer.Open(*record, "ZNV-2", "120") || !writer.BeginRecord(Frame()))
    state.SkipWithError("cannot open the dump");
  const auto line = PlanarLine(0);
  for (auto _ : state)
    if (!writer.WriteVrdScanLine(line))
      state.SkipWithError("write failed");
  writer.Close();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(4 + 16 * kPoints));
}

void PlainWrite(benchmark::State& state)
{
  ScratchDump dir;
  FILE* file = std::fopen((dir.Folder() + "/plain.bin").c_str(), "wb");
  // The bytes the dump holds for one line, encoded once.
  std::vector<int32_t> words = {'S'};
  for (const auto& p : PlanarLine(0))
    words.insert(words.end(), {p.valid ? 'V' : 'I', p.x, p.z, -p.y});
  for (auto _ : state)
    if (std::fwrite(words.data(), sizeof(int32_t), words.size(), file) != words.size())
      state.SkipWithError("write failed");
  std::fclose(file);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(4 * words.size()));
}

// The frame end on its own: the full grid's faces and the patches.
void FrameEnd(benchmark::State& state)
{
  std::vector<int32_t> corners;
  corners.reserve(size_t(6) * (kLines - 1) * (kPoints - 1));
  for (int32_t line = 0; line + 1 < kLines; ++line)
    for (int32_t i = 0; i + 1 < kPoints; ++i) {
      const int32_t p = line * kPoints + i, r = p + kPoints;
      corners.insert(corners.end(), {p, p + 1, r + 1, p, r + 1, r});
    }
  const auto line = PlanarLine(0);
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDump dir;
    auto record = PlanarRecord(dir.Folder());
    twVrdDumpWriter writer;
    writer.Open(*record, "ZNV-2", "120");
    writer.BeginRecord(Frame());
    for (int k = 0; k < kLines; ++k)
      writer.WriteVrdScanLine(line);
    state.ResumeTiming();
    if (!writer.EndRecord(corners))
      state.SkipWithError("frame end failed");
    state.PauseTiming();
    writer.Close();
    state.ResumeTiming();
  }
}

// Keeps each run's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
  // Lines by the frame: each run writes up to one full frame into its dump.
  benchmark::RegisterBenchmark("DumpLines/planar1151", DumpLines)->Iterations(kLines)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PlainWrite/planar1151", PlainWrite)->Iterations(kLines)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("FrameEnd/2033x1151", FrameEnd)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& s = reporter.seconds;
  if (s.count("DumpLines/planar1151") && s.count("PlainWrite/planar1151")) {
    const double dump = s.at("DumpLines/planar1151"), plain = s.at("PlainWrite/planar1151");
    std::printf("dump writer: %.0f lines/s, %.2fx the time of a plain fwrite of the same bytes, %.0fx the "
                "scanner's %.0f lines/s\n",
                1.0 / dump, dump / plain, 1.0 / dump / kScannerLinesPerSecond, kScannerLinesPerSecond);
  }
  if (s.count("FrameEnd/2033x1151"))
    std::printf("frame end of %d x %d points: %.1f ms\n", kLines, kPoints, s.at("FrameEnd/2033x1151") * 1e3);
  return 0;
}
