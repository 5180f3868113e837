// Map baking's constrained-point records, in one run.
//
// (b) Record I/O at 2048 x 2048 (TW_BENCH_MAP=N for N x N): every pixel's
// 20-byte record written in the order a bake meets its pixels, triangle
// by triangle of a UV layout in no useful order (here: 8 x 8 pixel tiles
// in a shuffled order, rows inside a tile), three ways:
//   ours       twConstrainedPointFile: the file created whole with empty
//              records in large sequential writes, then every record
//              stored through the writable map, then closed;
//   sequential one write of the finished file's bytes, prepared untimed:
//              the floor any writer of these bytes meets;
//   per pixel  stdio as the bake was first written: "wb+", the header and
//              empty records written, then fseek and a 20-byte fwrite per
//              pixel, then fclose.
// Goal: ours at most 2x the sequential write.  All three go to the page
// cache of the temporary folder (no fsync), and every file is read back
// and compared with the sequential one's bytes before any figure counts.
// Figures are the best of a few runs; nothing here asserts anything about
// time.

#include "BenchRun.h"
#include "twConstrainedPointFile.h"
#include "twFileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace mapBakeBench {

constexpr const char* kBench = "MapBakeBench";
constexpr int kTile = 8;
constexpr int kRepeats = 5;
// A writer slower than this runs once.
constexpr double kRepeatBelowMs = 2000.0;

// The record of pixel i as the level pass writes it.
ConstrainedPoint RecordOf(size_t i, int width)
{
  ConstrainedPoint p;
  p.kind = ConstrainedPoint::kFace;
  p.meshId = 1;
  p.element = static_cast<int32_t>(i / 2);
  p.face = {float(i % size_t(width)) / float(width), 0.5f};
  return p;
}

void PutRecord(unsigned char* at, const ConstrainedPoint& p)
{
  std::memset(at, 0, twConstrainedPointFile::kRecordBytes);
  at[0] = p.kind;
  std::memcpy(at + 4, &p.meshId, 4);
  std::memcpy(at + 8, &p.element, 4);
  std::memcpy(at + 12, &p.face.u, 4);
  std::memcpy(at + 16, &p.face.v, 4);
}

std::vector<unsigned char> FileBytes(int width, int height)
{
  const size_t n = size_t(width) * size_t(height);
  std::vector<unsigned char> bytes(twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * n, 0);
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  for (size_t i = 0; i < n; ++i)
    PutRecord(bytes.data() + twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * i,
              RecordOf(i, width));
  return bytes;
}

// Pixel indices tile by tile, the tiles shuffled.
std::vector<size_t> ScatteredOrder(int width, int height)
{
  std::vector<int> tiles(size_t((width + kTile - 1) / kTile) * size_t((height + kTile - 1) / kTile));
  std::iota(tiles.begin(), tiles.end(), 0);
  std::mt19937 random(65);
  std::shuffle(tiles.begin(), tiles.end(), random);
  const int across = (width + kTile - 1) / kTile;
  std::vector<size_t> order;
  order.reserve(size_t(width) * size_t(height));
  for (int tile : tiles) {
    const int x0 = (tile % across) * kTile, y0 = (tile / across) * kTile;
    for (int y = y0; y < std::min(y0 + kTile, height); ++y)
      for (int x = x0; x < std::min(x0 + kTile, width); ++x)
        order.push_back(size_t(y) * size_t(width) + size_t(x));
  }
  return order;
}

std::vector<unsigned char> ReadBack(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace mapBakeBench

using namespace mapBakeBench;

int main()
{
  const int size = bench_run::EnvInt("TW_BENCH_MAP", 2048);
  const int width = size, height = size;
  const std::string folder = twTempFolder();
  const std::string path = folder + "/twMapBakeBench" + std::to_string(getpid()) + ".cp";
  const std::vector<unsigned char> expected = FileBytes(width, height);
  const std::vector<size_t> order = ScatteredOrder(width, height);
  std::printf("%s (b) record I/O: %d x %d map, %zu records, %.1f MB file\n", kBench, width, height, order.size(),
              expected.size() / 1e6);

  auto check = [&]() {
    if (ReadBack(path) != expected)
      bench_run::Fail(kBench, "the file written differs from the expected bytes");
  };
  auto drop = [&]() { ::unlink(path.c_str()); };

  // Split figures of the best run: creating the file, storing the records
  // (the first store into each page of the map included), closing.
  double bestCreate = 0.0, bestRecords = 0.0, bestClose = 0.0, bestTotal = HUGE_VAL;
  const bench_run::Timing ours = bench_run::Repeat(
      kRepeats, kRepeatBelowMs,
      [&]() {
        const auto start = bench_run::Clock::now();
        twConstrainedPointFile file;
        if (!file.Create(path, width, height))
          bench_run::Fail(kBench, "cannot create " + path);
        const double create = bench_run::MillisSince(start);
        for (size_t i : order)
          file.Write(i, RecordOf(i, width));
        const double records = bench_run::MillisSince(start) - create;
        file.Close();
        const double total = bench_run::MillisSince(start);
        if (total < bestTotal) {
          bestTotal = total;
          bestCreate = create;
          bestRecords = records;
          bestClose = total - create - records;
        }
        return total;
      },
      check, drop);

  const bench_run::Timing sequential = bench_run::Repeat(
      kRepeats, kRepeatBelowMs,
      [&]() {
        const auto start = bench_run::Clock::now();
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(expected.data(), 1, expected.size(), file) != expected.size())
          bench_run::Fail(kBench, "cannot write " + path);
        std::fclose(file);
        return bench_run::MillisSince(start);
      },
      check, drop);

  const bench_run::Timing perPixel = bench_run::Repeat(
      kRepeats, kRepeatBelowMs,
      [&]() {
        const auto start = bench_run::Clock::now();
        FILE* file = std::fopen(path.c_str(), "wb+");
        if (!file)
          bench_run::Fail(kBench, "cannot create " + path);
        unsigned char header[twConstrainedPointFile::kHeaderBytes] = {};
        std::memcpy(header, &width, 4);
        std::memcpy(header + 4, &height, 4);
        std::fwrite(header, 1, sizeof header, file);
        unsigned char empty[twConstrainedPointFile::kRecordBytes] = {0xFF};
        for (size_t i = 0; i < order.size(); ++i)
          std::fwrite(empty, 1, sizeof empty, file);
        unsigned char record[twConstrainedPointFile::kRecordBytes];
        for (size_t i : order) {
          PutRecord(record, RecordOf(i, width));
          std::fseek(file, long(twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * i),
                     SEEK_SET);
          std::fwrite(record, 1, sizeof record, file);
        }
        std::fclose(file);
        return bench_run::MillisSince(start);
      },
      check, drop);

  std::printf("  %-34s %10s %8s\n", "writer", "ms", "ratio");
  std::printf("  %-34s %10.1f %8.2f\n", "sequential write of the bytes", sequential.ms, 1.0);
  std::printf("  %-34s %10.1f %8.2f   (goal <= 2.00)\n", "ours (created whole, mapped)", ours.ms,
              ours.ms / sequential.ms);
  std::printf("  %-34s %10.1f %8.2f\n", "per pixel fseek + fwrite", perPixel.ms, perPixel.ms / sequential.ms);
  std::printf("  ours split: create %.1f ms, records %.1f ms, close %.1f ms\n", bestCreate, bestRecords, bestClose);
  return 0;
}
