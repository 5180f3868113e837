// Welding a scan that was cut into pieces: the closed noisy sphere of the
// mesh benchmarks split into its eight octants (faces by the octant of
// their centroid, vertices duplicated where octants meet), welded back into
// one mesh by the copy task (0x2014, operation 5, selection mode 0, all
// eight meshes selected, tolerance 0.0001), against a flat-array hash weld
// (cells of the tolerance) of the same points in the same order in the same
// run.
//
// Two figures of ours: the weld walk alone (the vertex-copy functor in weld
// mode walking the seven other octants into the first, as the task walks
// them; the face walks and the topology rebuild are not in it), and the
// whole request through the task manager.  The ratio against the hash weld
// is printed for the weld walk, whose goal is at most 3x.  Every side's
// vertex count must equal the hash weld's, which must equal the sphere's
// own: the octants' shared vertices lie exactly on each other.
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces (default
// about a million); TW_BENCH_REPEATS=N runs each side at most N times
// (default 3, only while a run is cheap), each on fresh meshes built
// outside the clock.  Nothing is asserted about time.

#include "BenchRun.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "theFaceCopyFunc.h"
#include "thePointCopyFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataCopyMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 1000000;
constexpr uint32_t kSeed = 20240;  // the mesh benchmarks' sphere
constexpr int kDefaultRepeats = 3;
constexpr double kRepeatBelowMs = 2000;
using twTypeCode::kMeshes;
constexpr int kCopyTask = twTaskDataCopyMesh::kTaskId;
constexpr int kWeld = 5;
constexpr int kSelectedMeshes = 0;
constexpr float kTolerance = 1e-4f;
constexpr int kEveryVertex = 0;
constexpr int kEveryFace = 1;
constexpr int kOctants = 8;

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;
using bench_run::Timing;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("WeldMeshBench", what); }

struct Piece {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;
};

// Faces by the octant of their centroid; each octant numbers its own
// vertices in the order of first use, so a vertex on an octant border is in
// every octant that uses it.
std::vector<Piece> SplitIntoOctants(const NoisySphere& soup)
{
  std::vector<Piece> pieces(kOctants);
  std::vector<std::vector<int>> local(kOctants, std::vector<int>(soup.points.size(), -1));
  for (const auto& f : soup.faces) {
    const twVec3f c = (soup.points[f[0]] + soup.points[f[1]] + soup.points[f[2]]) / 3.0f;
    const int octant = (c.x >= 0 ? 1 : 0) | (c.y >= 0 ? 2 : 0) | (c.z >= 0 ? 4 : 0);
    Piece& piece = pieces[octant];
    std::array<int, 3> mapped{};
    for (int k = 0; k < 3; ++k) {
      int& slot = local[octant][f[k]];
      if (slot < 0) {
        slot = static_cast<int>(piece.points.size());
        piece.points.push_back(soup.points[f[k]]);
      }
      mapped[k] = slot;
    }
    piece.faces.push_back(mapped);
  }
  return pieces;
}

// --- The hash weld -----------------------------------------------------------------------------

// Cells of the tolerance in one open-addressed table of cell keys, each
// heading a chain through a flat next array; the nearest kept point
// strictly within the tolerance takes the new one, the lower index among
// equals.
class HashWeld {
public:
  explicit HashWeld(size_t expected)
  {
    size_t size = 1024;
    while (size < expected * 2)
      size *= 2;
    keys_.assign(size, 0);
    heads_.assign(size, -1);
    points_.reserve(expected);
    next_.reserve(expected);
  }

  // The kept point the new one becomes.
  int Add(const twVec3f& p)
  {
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    const float limit = kTolerance * kTolerance;
    float best = limit;
    int found = -1;
    for (int64_t dz = -1; dz <= 1; ++dz)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          const size_t slot = Find(Key(cx + dx, cy + dy, cz + dz));
          for (int e = heads_[slot]; e >= 0; e = next_[e]) {
            const twVec3f& q = points_[e];
            const float ex = p.x - q.x, ey = p.y - q.y, ez = p.z - q.z;
            const float d = ex * ex + ey * ey + ez * ez;
            if (d < best || (d == best && e < found)) {
              best = d;
              found = e;
            }
          }
        }
    if (found >= 0)
      return found;
    const int added = static_cast<int>(points_.size());
    points_.push_back(p);
    const size_t slot = Find(Key(cx, cy, cz));
    if (heads_[slot] < 0)
      keys_[slot] = Key(cx, cy, cz);
    next_.push_back(heads_[slot]);
    heads_[slot] = added;
    return added;
  }

  size_t Count() const { return points_.size(); }

private:
  static int64_t Cell(float x) { return static_cast<int64_t>(std::floor(double(x) / (kTolerance * 1.001))); }
  static uint64_t Key(int64_t x, int64_t y, int64_t z)
  {
    constexpr uint64_t mask = (uint64_t(1) << 21) - 1;
    return (uint64_t(x) & mask) | ((uint64_t(y) & mask) << 21) | ((uint64_t(z) & mask) << 42);
  }
  size_t Find(uint64_t key) const
  {
    const size_t mask = keys_.size() - 1;
    for (size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;; i = (i + 1) & mask)
      if (heads_[i] < 0 || keys_[i] == key)
        return i;
  }

  std::vector<uint64_t> keys_;
  std::vector<int> heads_;
  std::vector<twVec3f> points_;
  std::vector<int> next_;
};

// The points of the octants in the order the weld meets them: the first
// octant's as they are, then each other octant's.
double WeldByHash(const std::vector<Piece>& pieces, size_t& count)
{
  size_t total = 0;
  for (const Piece& piece : pieces)
    total += piece.points.size();
  const auto start = Clock::now();
  HashWeld weld(total);
  std::vector<int> map;
  map.reserve(total);
  for (const Piece& piece : pieces)
    for (const twVec3f& p : piece.points)
      map.push_back(weld.Add(p));
  const double ms = MillisSince(start);
  count = weld.Count();
  return ms;
}

// --- Ours ----------------------------------------------------------------------------------------

class Ours {
public:
  explicit Ours(const std::vector<Piece>& pieces) : host_(64, 64, {TW_MESH_PLUGIN}), pieces_(pieces)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
  }

  // The eight octants as meshes 1-8, all selected, built outside the clock.
  void MakeMeshes()
  {
    host_.Meshes()->ClearSelection();
    for (int k = 0; k < kOctants; ++k) {
      if (!SoupMesh::Load(*host_.Meshes(), k + 1, pieces_[k].points, pieces_[k].faces))
        Fail("the mesh manager made no mesh");
      host_.Meshes()->SelectObject(k + 1, false);
    }
    // Loading repairs a vertex where two separate fans of one octant meet
    // by giving each fan its own copy; the weld leaves the first octant's
    // own vertices as they are, so those copies stay in the result.
    destinationExtra_ = LiveVertices(1) - static_cast<int>(pieces_[0].points.size());
  }

  int DestinationExtra() const { return destinationExtra_; }

  void Drop()
  {
    for (int k = 0; k < kOctants; ++k)
      host_.Meshes()->DeleteObject(k + 1, false);
  }

  // The vertex walks of the weld into the first octant, timed; the face
  // walks follow untimed so the mesh is whole.
  double WeldWalk()
  {
    twTriMesh* destination = host_.Meshes()->GetMesh(1);
    double ms = 0;
    for (int k = 2; k <= kOctants; ++k) {
      twTriMesh* source = host_.Meshes()->GetMesh(k);
      thePointCopyFunc points(destination, destination->GetPointSetSlot(0), thePointCopyFunc::kWeld);
      points.tolerance = kTolerance;
      points.app = &host_.App();
      const auto start = Clock::now();
      source->ForEachPoint(&points, kEveryVertex, 0, kMeshes, nullptr, 1);
      ms += MillisSince(start);
      theFaceCopyFunc faces(destination, destination->GetTriSet(), 0);
      faces.app = &host_.App();
      source->ForEachFace(&faces, kEveryFace, 0, kMeshes, nullptr, 1);
    }
    return ms;
  }

  int LiveVertices(int index)
  {
    twTriMesh* mesh = host_.Meshes()->GetMesh(index);
    return mesh ? mesh->GetPointSetSlot(0)->GetNumLiveElements() : -1;
  }

  // The whole request; false when the task did not weld.
  bool Task(double& ms, int& result)
  {
    auto* record = dynamic_cast<twTaskDataCopyMesh*>(host_.NewRecord(kCopyTask));
    if (!record)
      return false;
    record->opCode = kWeld;
    record->selectionMode = kSelectedMeshes;
    record->removeSource = false;
    const auto start = Clock::now();
    const bool answered = host_.Run(kCopyTask, record);
    ms = MillisSince(start);
    result = record->resultIndex;
    record->Release();
    return answered && result >= 1;
  }

private:
  TaskHost host_;
  const std::vector<Piece>& pieces_;
  int destinationExtra_ = 0;
};

Timing Repeat(int repeats, const std::function<double()>& run, const std::function<void()>& check,
              const std::function<void()>& drop)
{
  return bench_run::Repeat(repeats, kRepeatBelowMs, run, check, drop);
}

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faces, kSeed, false);
  const std::vector<Piece> pieces = SplitIntoOctants(soup);
  size_t pieceVertices = 0;
  for (const Piece& piece : pieces)
    pieceVertices += piece.points.size();
  std::printf("Weld mesh: closed noisy sphere, %zu faces, %zu vertices, as %d octant meshes of %zu vertices in all "
              "(made in %.0f ms); tolerance %g; at most %d runs per side\n\n",
              soup.faces.size(), soup.points.size(), kOctants, pieceVertices, MillisSince(made), double(kTolerance),
              repeats);

  size_t hashCount = 0;
  const Timing hash = Repeat(
      repeats, [&] { return WeldByHash(pieces, hashCount); }, [] {}, [] {});
  if (hashCount != soup.points.size())
    Fail("the hash weld kept " + std::to_string(hashCount) + " vertices of " + std::to_string(soup.points.size()));

  Ours ours(pieces);
  int walkCount = -1;
  const Timing walk = Repeat(
      repeats,
      [&] {
        ours.MakeMeshes();
        return ours.WeldWalk();
      },
      [&] { walkCount = ours.LiveVertices(1); },
      [&] { ours.Drop(); });
  if (walkCount != static_cast<int>(hashCount) + ours.DestinationExtra())
    Fail("the weld walk kept " + std::to_string(walkCount) + " vertices, the hash weld " + std::to_string(hashCount) +
         " and the first octant's fan repair " + std::to_string(ours.DestinationExtra()));

  int taskCount = -1;
  bool taskWelded = true;
  const Timing task = Repeat(
      repeats,
      [&] {
        ours.MakeMeshes();
        double ms = 0;
        int result = -1;
        if (!ours.Task(ms, result))
          taskWelded = false;
        taskCount = taskWelded ? ours.LiveVertices(result) : -1;
        return ms;
      },
      [] {}, [&] { ours.Drop(); });

  std::printf("  %-52s %10s %4s %10s\n", "method", "ms (best)", "runs", "vertices");
  std::printf("  %-52s %10.1f %4d %10zu\n", "flat-array hash weld (cells of the tolerance)", hash.ms, hash.runs,
              hashCount);
  std::printf("  %-52s %10.1f %4d %10d\n", "weld walk: vertex-copy functor, mode 1 (ours)", walk.ms, walk.runs,
              walkCount);
  if (taskWelded) {
    std::printf("  %-52s %10.1f %4d %10d\n", "0x2014 op 5, selection mode 0 (ours, through RunTask)", task.ms,
                task.runs, taskCount);
    if (taskCount != static_cast<int>(hashCount) + ours.DestinationExtra())
      Fail("the task kept " + std::to_string(taskCount) + " vertices, the hash weld " + std::to_string(hashCount) +
           " and the first octant's fan repair " + std::to_string(ours.DestinationExtra()));
  } else {
    std::printf("  %-52s %10s\n", "0x2014 op 5, selection mode 0 (ours, through RunTask)", "did not weld");
  }
  std::printf("\n  weld walk / hash weld: %.2fx (goal <= 3x)\n", walk.ms / hash.ms);
  if (taskWelded)
    std::printf("  whole task / hash weld: %.2fx (printed only)\n", task.ms / hash.ms);
  return 0;
}
