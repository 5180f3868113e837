// Closest-point search over scans of 1 and 10 million points: building the
// kd-tree and answering nearest-point queries, compared in the same run with
// nanoflann (leaf size 16, single-threaded build) when it is installed.
//
// The cloud is a height field sampled on a 0.1 mm grid with a little jitter,
// the shape of one scanner pass.  It is measured in two orders of the same
// points: "scan" as the rows arrive (neighbours are near in memory) and
// "random" (shuffled).  The queries are a second, offset pass over the same
// surface, in scan order or shuffled alike.  Our tree answers k = 1 only;
// nanoflann's k = 8 search is printed as a reference figure.
//
// Before any query is timed, both trees answer every query once and the
// distances of the points they return must be equal: a benchmark of a wrong
// answer is worthless, so a mismatch aborts the run.

#include "twKdTree.h"
#include "twVec3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef TW_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif

namespace {

constexpr size_t kQueries = 200'000;
constexpr float kNoMaxDist = 1e20f;  // what the kernel's callers pass for "anywhere"

struct Shape {
  const char* name;
  uint32_t rows, columns;
};
constexpr Shape kShapes[] = {{"1M", 1000, 1000}, {"10M", 2500, 4000}};

enum Order { kScanOrder, kRandomOrder };
constexpr const char* kOrderNames[] = {"scan", "random"};

float Height(float x, float y)
{
  return 20.0f * std::sin(x / 37.0f) * std::cos(y / 23.0f) + 5.0f * std::sin((x + y) / 11.0f);
}

// Rows swept along y, points along x; coordinates in millimetres.
std::vector<twVec3f> HeightField(const Shape& shape, float offset, uint32_t seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
  std::uniform_real_distribution<float> noise(-0.005f, 0.005f);
  std::vector<twVec3f> points;
  points.reserve(size_t(shape.rows) * shape.columns);
  for (uint32_t row = 0; row < shape.rows; ++row)
    for (uint32_t col = 0; col < shape.columns; ++col) {
      const float x = col * 0.1f + jitter(rng) + offset;
      const float y = row * 0.1f + jitter(rng) + offset;
      points.push_back({x, y, Height(x, y) + noise(rng) + offset});
    }
  return points;
}

#ifdef TW_HAVE_NANOFLANN
struct CloudAdaptor {
  const twVec3f* points;
  size_t count;

  size_t kdtree_get_point_count() const { return count; }
  float kdtree_get_pt(size_t i, size_t dim) const { return (&points[i].x)[dim]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const
  {
    return false;
  }
};
using NanoTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CloudAdaptor>, CloudAdaptor, 3, uint32_t>;

std::unique_ptr<NanoTree> BuildNano(const CloudAdaptor& cloud)
{
  auto tree = std::make_unique<NanoTree>(
      3, cloud,
      nanoflann::KDTreeSingleIndexAdaptorParams(twKdTree::kLeafSize,
                                                nanoflann::KDTreeSingleIndexAdaptorFlags::SkipInitialBuildIndex));
  tree->buildIndex();
  return tree;
}
#endif

// One cloud with its queries and trees; only one is alive at a time, so the
// 10M runs do not carry the others' memory.
struct Workload {
  int shape = -1;
  Order order = kScanOrder;
  std::vector<twVec3f> points;
  std::vector<twVec3f> queries;
  twKdTree tree;
#ifdef TW_HAVE_NANOFLANN
  CloudAdaptor cloud{};
  std::unique_ptr<NanoTree> nano;
#endif
};

float SquaredDistance(const twVec3f& a, const twVec3f& b)
{
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void CheckAnswers(const Workload& w)
{
#ifdef TW_HAVE_NANOFLANN
  size_t differing = 0;
  for (const twVec3f& q : w.queries) {
    const int ours = w.tree.FindClosestPoint(q, kNoMaxDist);
    uint32_t theirs = 0;
    float theirDist = 0;
    w.nano->knnSearch(&q.x, 1, &theirs, &theirDist);
    if (ours < 0 || SquaredDistance(q, w.points[ours]) != theirDist) {
      if (differing++ < 5)
        std::fprintf(stderr, "query (%.9g, %.9g, %.9g): twKdTree %d at d2 %.9g, nanoflann %u at d2 %.9g\n", q.x, q.y,
                     q.z, ours, ours < 0 ? -1.0 : double(SquaredDistance(q, w.points[ours])), theirs,
                     double(theirDist));
    }
  }
  if (differing) {
    std::fprintf(stderr, "%zu of %zu nearest distances differ\n", differing, w.queries.size());
    std::abort();
  }
#else
  (void)w;
#endif
}

Workload& Load(int shape, Order order)
{
  static std::unique_ptr<Workload> current;
  if (current && current->shape == shape && current->order == order)
    return *current;
  current.reset();
  current = std::make_unique<Workload>();
  Workload& w = *current;
  w.shape = shape;
  w.order = order;
  w.points = HeightField(kShapes[shape], 0.0f, 1234);
  // A second pass of the scanner over the same surface, shifted by a
  // fraction of the pitch: every query has its answer a few pitches away.
  const Shape& s = kShapes[shape];
  const size_t stride = w.points.size() / kQueries;
  std::vector<twVec3f> pass = HeightField(s, 0.037f, 4321);
  for (size_t k = 0; k < kQueries; ++k)
    w.queries.push_back(pass[k * stride]);
  if (order == kRandomOrder) {
    std::mt19937 rng(99);
    std::shuffle(w.points.begin(), w.points.end(), rng);
    std::shuffle(w.queries.begin(), w.queries.end(), rng);
  }
  w.tree.Build(w.points.data(), nullptr, static_cast<uint32_t>(w.points.size()));
#ifdef TW_HAVE_NANOFLANN
  w.cloud = {w.points.data(), w.points.size()};
  w.nano = BuildNano(w.cloud);
#endif
  CheckAnswers(w);
  return w;
}

void SetCounters(benchmark::State& state, size_t items)
{
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
}

void BuildTw(benchmark::State& state, int shape, Order order)
{
  Workload& w = Load(shape, order);
  twKdTree tree;
  for (auto _ : state) {
    tree.Build(w.points.data(), nullptr, static_cast<uint32_t>(w.points.size()));
    benchmark::DoNotOptimize(tree.GetNumNodes());
  }
  state.counters["nodes"] = tree.GetNumNodes();
  SetCounters(state, w.points.size());
}

void QueryTw(benchmark::State& state, int shape, Order order)
{
  Workload& w = Load(shape, order);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const twVec3f& q : w.queries)
      sum += w.tree.FindClosestPoint(q, kNoMaxDist);
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state, w.queries.size());
}

#ifdef TW_HAVE_NANOFLANN
void BuildNanoflann(benchmark::State& state, int shape, Order order)
{
  Workload& w = Load(shape, order);
  for (auto _ : state) {
    auto tree = BuildNano(w.cloud);
    benchmark::DoNotOptimize(tree.get());
  }
  SetCounters(state, w.points.size());
}

void QueryNanoflann(benchmark::State& state, int shape, Order order, int k)
{
  Workload& w = Load(shape, order);
  std::vector<uint32_t> ids(k);
  std::vector<float> dists(k);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const twVec3f& q : w.queries) {
      w.nano->knnSearch(&q.x, k, ids.data(), dists.data());
      sum += ids[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state, w.queries.size());
}
#endif

// Grouped by workload, so each cloud is made and checked once.
void RegisterAll()
{
  for (int shape = 0; shape < 2; ++shape)
    for (Order order : {kScanOrder, kRandomOrder}) {
      const std::string tag = std::string(kShapes[shape].name) + "/" + kOrderNames[order];
      const int buildRuns = shape == 0 ? 10 : 3;
      benchmark::RegisterBenchmark(("Build/tw/" + tag).c_str(), BuildTw, shape, order)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(buildRuns);
      benchmark::RegisterBenchmark(("Query1/tw/" + tag).c_str(), QueryTw, shape, order)
          ->Unit(benchmark::kMillisecond);
#ifdef TW_HAVE_NANOFLANN
      benchmark::RegisterBenchmark(("Build/nanoflann/" + tag).c_str(), BuildNanoflann, shape, order)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(buildRuns);
      benchmark::RegisterBenchmark(("Query1/nanoflann/" + tag).c_str(), QueryNanoflann, shape, order, 1)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Query8/nanoflann/" + tag).c_str(), QueryNanoflann, shape, order, 8)
          ->Unit(benchmark::kMillisecond);
#endif
    }
}

}  // namespace

int main(int argc, char** argv)
{
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
