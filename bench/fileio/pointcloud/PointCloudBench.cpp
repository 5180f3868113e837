// A 5M-point XYZ file of scanner-like coordinates ("-123.456789 45.678901
// 12.345678", millimetres with six decimals), written once to the temporary
// folder and read four ways, each reported in MB/s of the file:
//   PlainRead      read() of the whole file into memory: the physical limit
//   ParseOnly      our text reader on the mapped file, into plain arrays
//   WholeImport    the kernel's import request: map, parse, point set made
//                  and filled, on the kernel's worker thread
//   Open3DRead     open3d::io::ReadPointCloud on the same file
// The file stays in the page cache between runs, so every figure is a
// warm-cache figure.

#include "FileIOHost.h"
#include "twFileSystem.h"
#include "twMappedFile.h"
#include "twPointCloudTextReader.h"
#include "twPointMgr.h"
#include "twPointSet.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef TW_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/io/PointCloudIO.h>
#endif

namespace {

constexpr int kPoints = 5000000;

// Writes the file unless a complete one is there from an earlier run.
const std::string& XyzFile()
{
  static const std::string path = [] {
    const std::string file = twTempFolder() + "/twPointCloudBench_5M.xyz";
    const std::string done = file + ".complete";
    if (std::filesystem::exists(done))
      return file;
    FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
      return file;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    };
    std::string buffer;
    char digits[32];
    for (int i = 0; i < kPoints; ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        const double value = (next() - 0.5) * (axis == 2 ? 200.0 : 600.0);
        const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
        buffer.append(digits, end);
        buffer.push_back(axis == 2 ? '\n' : ' ');
      }
      if (buffer.size() > (1 << 20)) {
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        buffer.clear();
      }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    if (std::fclose(out) == 0)
      std::fclose(std::fopen(done.c_str(), "w"));
    return file;
  }();
  return path;
}

int64_t FileSize(const std::string& path)
{
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

void PlainRead(benchmark::State& state)
{
  const std::string& path = XyzFile();
  const int64_t size = FileSize(path);
  std::vector<char> bytes(static_cast<size_t>(size));
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    int64_t got = 0;
    while (got < size) {
      const ssize_t n = read(fd, bytes.data() + got, static_cast<size_t>(size - got));
      if (n <= 0)
        break;
      got += n;
    }
    close(fd);
    benchmark::DoNotOptimize(bytes.data());
    if (got != size)
      state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void ParseOnly(benchmark::State& state)
{
  const std::string& path = XyzFile();
  twMappedFile file;
  if (!file.Open(path)) {
    state.SkipWithError("cannot map the file");
    return;
  }
  size_t points = 0;
  for (auto _ : state) {
    std::vector<twPointCloudTextReader::Block> blocks;
    twPointCloudTextReader(file.Bytes(), {}).ReadColumns(blocks);
    points = blocks.empty() ? 0 : blocks[0].positions.size();
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.Size()));
}

void WholeImport(benchmark::State& state)
{
  const std::string& path = XyzFile();
  FileIOHost host({TW_POINTCLOUD_MODULE});
  if (!host.Started()) {
    state.SkipWithError("kernel did not start");
    return;
  }
  int points = 0;
  for (auto _ : state) {
    host.Import(FileIOHost::Request(path));
    state.PauseTiming();
    int index = -1;
    if (host.Points()->GetFirstObjectIndex(&index))
      points = host.Points()->GetPointSet(index)->GetNumLiveElements();
    host.Clear();
    state.ResumeTiming();
  }
  state.counters["points"] = points;
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

#ifdef TW_HAVE_OPEN3D
void Open3DRead(benchmark::State& state)
{
  const std::string& path = XyzFile();
  size_t points = 0;
  for (auto _ : state) {
    open3d::geometry::PointCloud cloud;
    open3d::io::ReadPointCloud(path, cloud);
    points = cloud.points_.size();
    benchmark::DoNotOptimize(cloud.points_.data());
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(Open3DRead)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeImport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
