// Per-point primitives that run over whole scans: packing and unpacking
// normals and hashing positions, over 10 million points.  Compared in the
// same run with meshoptimizer's octahedral normal filter (also 4 bytes a
// normal) and with xxHash's XXH3 over the 12 bytes of a position, when those
// libraries are installed.

#include "twPackedNormal.h"
#include "twVec3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#ifdef TW_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif
#ifdef TW_HAVE_XXHASH
#include <xxhash.h>
#endif

namespace {

// At 12 bytes a position this is 120 MB of input, and 40 MB for the packed normals, so the loops
// stream through memory rather than run from cache.
constexpr size_t kPoints = 10'000'000;

// Built on the first call and shared by the benchmarks after that. Callers fetch it before their
// timing loop, so the generation is not timed.
const std::vector<twVec3f>& Normals()
{
  static const std::vector<twVec3f> normals = [] {
    // The fixed seed gives every run the same input, so figures from different runs can be
    // compared.
    std::mt19937 rng(12345);
    // Three independent Gaussian coordinates have no preferred direction, so the normalized
    // vectors cover the sphere evenly. Uniform coordinates would crowd towards the corners of a
    // cube.
    std::normal_distribution<float> gauss;
    std::vector<twVec3f> out(kPoints);
    for (auto& n : out)
      n = twVec3f(gauss(rng), gauss(rng), gauss(rng)).Normalized();
    return out;
  }();
  return normals;
}

// Positions as a scanner delivers them: millimetres in a 300 mm working box.
const std::vector<twVec3f>& Positions()
{
  static const std::vector<twVec3f> positions = [] {
    std::mt19937 rng(54321);
    std::uniform_real_distribution<float> coord(-150.0f, 150.0f);
    std::vector<twVec3f> out(kPoints);
    for (auto& p : out)
      p = {coord(rng), coord(rng), coord(rng)};
    return out;
  }();
  return positions;
}

// Both arguments are normalized here, so callers may pass vectors of any nonzero length, such as
// raw signed bytes.
double AngleDegrees(const twVec3f& a, const twVec3f& b)
{
  // Rounding can push the dot product just past 1, where acos returns NaN, and std::max(worst,
  // NaN) would silently keep the old worst. Floats step by about 6e-8 just below 1, so the
  // smallest nonzero angle is about 0.02 degrees.
  const float dot = std::clamp(a.Normalized().Dot(b.Normalized()), -1.0f, 1.0f);
  return std::acos(dot) * 180.0 / 3.14159265358979;
}

void BM_PackUnitNormal(benchmark::State& state)
{
  const auto& normals = Normals();
  std::vector<uint32_t> packed(kPoints);
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i)
      packed[i] = PackUnitNormal(normals[i]);
    // Exposing the buffer and then clobbering memory makes the stores count as observed; otherwise
    // the compiler could drop the loop.
    benchmark::DoNotOptimize(packed.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_UnpackUnitNormal(benchmark::State& state)
{
  const auto& normals = Normals();
  std::vector<uint32_t> packed(kPoints);
  for (size_t i = 0; i < kPoints; ++i)
    packed[i] = PackUnitNormal(normals[i]);
  std::vector<twVec3f> unpacked(kPoints);
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i)
      unpacked[i] = UnpackUnitNormal(packed[i]);
    benchmark::DoNotOptimize(unpacked.data());
    benchmark::ClobberMemory();
  }
  double worst = 0;
  // Every 97th point gives 103,093 samples, so the figure is the worst of a sample, not of all
  // points. It reads what the last timed iteration left behind.
  for (size_t i = 0; i < kPoints; i += 97)
    worst = std::max(worst, AngleDegrees(normals[i], unpacked[i]));
  state.counters["max_error_deg"] = worst;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_PositionHash(benchmark::State& state)
{
  const auto& positions = Positions();
  std::vector<int64_t> hashes(kPoints);
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i)
      hashes[i] = positions[i].Hash();
    benchmark::DoNotOptimize(hashes.data());
    benchmark::ClobberMemory();
  }
  // How well the low 32 bits (the bucket key) spread a scan.
  std::vector<uint32_t> keys(kPoints);
  for (size_t i = 0; i < kPoints; ++i)
    keys[i] = static_cast<uint32_t>(hashes[i]);
  // std::unique drops only adjacent duplicates, so the keys must be sorted first.
  std::sort(keys.begin(), keys.end());
  // Ideal random 32-bit keys would score about 99.88 rather than 100: 10 million draws from 2^32
  // values lose about n / 2^33 = 0.12 % to collisions.
  state.counters["distinct_keys_pct"] =
      100.0 * static_cast<double>(std::unique(keys.begin(), keys.end()) - keys.begin()) / kPoints;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

#ifdef TW_HAVE_MESHOPTIMIZER
// The octahedral filter reads four floats per vector, so the normals are widened with a zero
// fourth component.
std::vector<float> Float4Normals()
{
  const auto& normals = Normals();
  std::vector<float> data(kPoints * 4);
  for (size_t i = 0; i < kPoints; ++i) {
    data[4 * i] = normals[i].x;
    data[4 * i + 1] = normals[i].y;
    data[4 * i + 2] = normals[i].z;
    data[4 * i + 3] = 0;
  }
  return data;
}

void BM_MeshoptEncodeOct8(benchmark::State& state)
{
  const std::vector<float> data = Float4Normals();
  std::vector<uint32_t> packed(kPoints);
  for (auto _ : state) {
    meshopt_encodeFilterOct(packed.data(), kPoints, 4, 8, data.data());
    benchmark::DoNotOptimize(packed.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_MeshoptDecodeOct8(benchmark::State& state)
{
  const std::vector<float> data = Float4Normals();
  std::vector<uint32_t> encoded(kPoints);
  meshopt_encodeFilterOct(encoded.data(), kPoints, 4, 8, data.data());
  std::vector<uint32_t> work(kPoints);
  for (auto _ : state) {
    // Each iteration needs freshly encoded input, since a second decode would misread decoded
    // bytes. The pause keeps the copy out of the time.
    state.PauseTiming();
    work = encoded;  // decoding works in place
    state.ResumeTiming();
    meshopt_decodeFilterOct(work.data(), kPoints, 4);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  const auto& normals = Normals();
  double worst = 0;
  for (size_t i = 0; i < kPoints; i += 97) {
    // Each decoded element is four signed bytes, x, y, z and the fourth component. They need no
    // scaling to unit length, because AngleDegrees normalizes.
    const auto* c = reinterpret_cast<const int8_t*>(&work[i]);
    worst = std::max(worst, AngleDegrees(normals[i], twVec3f(c[0], c[1], c[2])));
  }
  state.counters["max_error_deg"] = worst;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

BENCHMARK(BM_MeshoptEncodeOct8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptDecodeOct8)->Unit(benchmark::kMillisecond);
#endif

#ifdef TW_HAVE_XXHASH
void BM_Xxh3PositionHash(benchmark::State& state)
{
  const auto& positions = Positions();
  std::vector<uint64_t> hashes(kPoints);
  for (auto _ : state) {
    // This hashes the raw bytes, so 0.0 and -0.0 give different hashes although they compare
    // equal.
    for (size_t i = 0; i < kPoints; ++i)
      hashes[i] = XXH3_64bits(&positions[i], sizeof(twVec3f));
    benchmark::DoNotOptimize(hashes.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_Xxh3PositionHash)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_PackUnitNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackUnitNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionHash)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, which has to be at global scope, hence after the unnamed namespace closes.
BENCHMARK_MAIN();
