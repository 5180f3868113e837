// Selecting faces of a scan-like mesh of about a million faces by their
// shape and by islands through the face feature selection task (0x2003),
// each mode beside the plain walk a hand-written tool would do, in the same
// run:
//
//  - mode 11 (smallest interior angle below 5 degrees), mode 12 (largest
//    interior angle above 160 degrees) and mode 8 (longest / shortest edge
//    above 10), scope 0: against one loop over flat copies of the face
//    triples and the positions with the same test;
//  - mode 46 (pieces of fewer faces than 1 % of the faces), scope 0:
//    against a plain union-find over the triples.
//
// The mesh is a range grid as a scanner meshes it: a gently waving depth
// with noise, raised disks whose rims are depth steps (steps above the
// mesher's limit leave no faces and cut the disk loose, smaller ones leave
// sliver and long faces), a ramp steep enough to stretch faces across the
// thresholds, corners pushed onto a cell diagonal (blunt faces), a few
// corners on their neighbour (zero-length edges), and about a thousand
// stray pieces of 3 to 500 faces above the surface.
//
// The task runs twice per mode: through the real twMeshSelection module on
// the kernel host of the task tests (the request path of every caller),
// and through Execute of the task compiled in from its static library (the
// task alone, no task manager).  The flat arrays of the baselines are
// copied from the kernel mesh untimed, as the mesh's own sets are built
// untimed.
//
// Before anything is timed every mode's task result must select exactly
// the faces its baseline selects: a fast wrong answer is worthless, so a
// difference is printed and ends the run with status 1.  The selection is
// cleared untimed before every task run; task and baseline runs alternate
// so that both see the same load.  Writing the selection into the face
// set (its flags and its element set) alone is printed beside each mode
// as a floor no task run goes under, and so is the kernel's face walk with
// a functor that does nothing (modes 8, 11 and 12 walk the faces that
// way).  Nothing is asserted about time; the summary prints the ratio
// task / baseline against each mode's goal: 1.5, and 1.2 for the pieces,
// whose task does no more than the baseline's union-find.
//
// TW_BENCH_FACES=N makes a mesh of about N faces (default a million) and
// TW_BENCH_RUNS=N the timed runs per mode (default 7).

#include "BenchRun.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twFaceFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskMeshFaceFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTask = 0x2003;
constexpr int kMeshIndex = 1;
constexpr int kScopeAll = 0;
constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSeed = 390213;

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("FaceFeatureSelectBench", what); }

using Triple = std::array<int, 3>;

struct Soup {
  std::vector<twVec3f> points;
  std::vector<Triple> faces;
};

// ---------------------------------------------------------------------------
// The scan.

struct Disk {
  double x, y, radius, height;
};

// A range grid of about `faces` faces in the plane, depth along z, plus the
// stray pieces.  Deterministic for a given size.
Soup ScanLike(int faces)
{
  std::mt19937 random(kSeed);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };

  // The grid carries about nine tenths of the faces, the stray pieces the rest.
  const int cells = std::max(4, int(std::sqrt(0.9 * faces / 2.0)));
  const int n = cells + 1;
  std::vector<Disk> disks;
  // Cut loose: rims above the mesher's limit.  Radii from 4 to 70 cells,
  // so that some pieces fall under 1 % of the faces and some do not.
  for (int i = 0; i < 24; ++i)
    disks.push_back({uniform(0, cells), uniform(0, cells), cells * uniform(0.006, 0.1), uniform(40.0, 80.0)});
  // Kept: steps of 2 to 20 depth units leave slivers and long faces along
  // the rim, some on either side of the thresholds.
  for (int i = 0; i < 60; ++i)
    disks.push_back({uniform(0, cells), uniform(0, cells), cells * uniform(0.01, 0.08), uniform(2.0, 20.0)});

  std::vector<twVec3f> grid(size_t(n) * n);
  const auto at = [&](int i, int j) -> twVec3f& { return grid[size_t(j) * n + i]; };
  // A ramp across the grid whose slope grows from 4 to 16 depth units per
  // cell along y: faces on it pass the 5 degree and aspect 10 limits
  // somewhere in the middle.
  const int rampFrom = cells / 3, rampTo = rampFrom + std::max(2, cells / 60);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double z = 8.0 * std::sin(i / 57.0) * std::cos(j / 43.0) + uniform(-0.02, 0.02);
      double raised = 0.0;
      for (const Disk& d : disks)
        if ((i - d.x) * (i - d.x) + (j - d.y) * (j - d.y) < d.radius * d.radius)
          raised = std::max(raised, d.height);
      z += raised;
      const double slope = 4.0 + 12.0 * j / double(cells);
      z += slope * std::clamp(i - rampFrom, 0, rampTo - rampFrom);
      at(i, j) = twVec3f(float(i + uniform(-0.1, 0.1)), float(j + uniform(-0.1, 0.1)), float(z));
    }
  // Cell (i, j) is split along its diagonal a-c: faces (a, b, c) and
  // (a, c, d).  A corner b pushed towards the diagonal's middle makes
  // (a, b, c) blunt (about 150 to 178 degrees).
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 1; i < n; ++i)
      if (chance(0.005)) {
        const twVec3f a = at(i - 1, j), c = at(i, j + 1);
        twVec3f& b = at(i, j);
        const double t = uniform(0.8, 0.98);
        const twVec3f mid((a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2);
        b = twVec3f(float(b.x + t * (mid.x - b.x)), float(b.y + t * (mid.y - b.y)), float(b.z + t * (mid.z - b.z)));
      }
  // A few corners exactly on their neighbour: zero-length edges.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i + 1 < n; ++i)
      if (chance(0.0001))
        at(i, j) = at(i + 1, j);

  Soup soup;
  soup.points = grid;
  // The mesher leaves out a face with a depth jump above its limit.
  constexpr float kJump = 25.0f;
  const auto add = [&](int a, int b, int c) {
    const float za = soup.points[a].z, zb = soup.points[b].z, zc = soup.points[c].z;
    if (std::max({za, zb, zc}) - std::min({za, zb, zc}) > kJump)
      return;
    soup.faces.push_back({a, b, c});
  };
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
      add(a, b, c);
      add(a, c, d);
    }

  // Stray pieces: sizes spread evenly on a log scale from 3 to 500 faces,
  // each a patch of a few rows above the surface, jittered like the grid.
  const int stray = std::max(10, faces / 1000);
  for (int s = 0; s < stray; ++s) {
    const int count = int(std::round(std::exp(uniform(std::log(3.0), std::log(500.0)))));
    const int columns = std::max(2, int(std::sqrt(count / 2.0)) + 1);
    const int rows = (count + 2 * columns - 1) / (2 * columns);
    const double ox = uniform(0, cells), oy = uniform(0, cells), oz = uniform(60.0, 120.0);
    const int base = int(soup.points.size());
    for (int r = 0; r <= rows; ++r)
      for (int q = 0; q <= columns; ++q)
        soup.points.emplace_back(float(ox + 0.3 * q + uniform(-0.03, 0.03)), float(oy + 0.3 * r + uniform(-0.03, 0.03)),
                                 float(oz + uniform(-0.05, 0.05)));
    int made = 0;
    for (int r = 0; r < rows && made < count; ++r)
      for (int q = 0; q < columns && made < count; ++q) {
        const int a = base + r * (columns + 1) + q, b = a + 1, c = a + columns + 2, d = a + columns + 1;
        soup.faces.push_back({a, b, c});
        if (++made < count) {
          soup.faces.push_back({a, c, d});
          ++made;
        }
      }
  }

  // Vertices no face uses (the unused corners of the stray patches, the
  // grid's corners inside dropped rims) are left out, as a mesher would.
  std::vector<int> renumber(soup.points.size(), -1);
  std::vector<twVec3f> used;
  used.reserve(soup.points.size());
  for (Triple& f : soup.faces)
    for (int& v : f) {
      if (renumber[v] < 0) {
        renumber[v] = int(used.size());
        used.push_back(soup.points[v]);
      }
      v = renumber[v];
    }
  soup.points.swap(used);
  return soup;
}

// ---------------------------------------------------------------------------
// The baselines: one loop over flat arrays each, the same tests as the
// task's rules.

struct Flat {
  std::vector<twVec3f> positions;
  std::vector<Triple> triples;  // {-1, -1, -1} for a face not in use
  int liveFaces = 0;
};

Flat FlatCopy(twTriMesh* mesh)
{
  Flat flat;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  flat.positions.resize(vertices->GetNumElements());
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (const twVec3f* p = vertices->GetPoint(v))
      flat.positions[v] = *p;
  flat.triples.assign(faces->GetNumElements(), {-1, -1, -1});
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* v = faces->GetFaceVertices(f);
    if (v) {
      flat.triples[f] = {v[0], v[1], v[2]};
      ++flat.liveFaces;
    }
  }
  return flat;
}

double Squared(const twVec3f& a, const twVec3f& b)
{
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Squared sides, side k opposite corner k.
inline void Sides(const Flat& flat, const Triple& t, double sq[3])
{
  const twVec3f& p0 = flat.positions[t[0]];
  const twVec3f& p1 = flat.positions[t[1]];
  const twVec3f& p2 = flat.positions[t[2]];
  sq[0] = Squared(p1, p2);
  sq[1] = Squared(p2, p0);
  sq[2] = Squared(p0, p1);
}

// Smallest and largest interior angles; a side under 1e-16 is a collapsed
// face of angles 0 and 180 degrees.
inline void Angles(const double sq[3], double& smallest, double& largest)
{
  double len[3];
  for (int k = 0; k < 3; ++k) {
    len[k] = std::sqrt(sq[k]);
    if (!(len[k] >= 1e-16)) {
      smallest = 0.0;
      largest = kPi;
      return;
    }
  }
  smallest = kPi;
  largest = 0.0;
  for (int k = 0; k < 3; ++k) {
    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
    const double cosine = std::clamp((sq[k1] + sq[k2] - sq[k]) / (2.0 * len[k1] * len[k2]), -1.0, 1.0);
    const double angle = std::acos(cosine);
    smallest = std::min(smallest, angle);
    largest = std::max(largest, angle);
  }
}

// The faces whose smallest (sharp) or largest (blunt) interior angle is
// past the limit.
template <bool kSharp>
std::vector<int> AngleLoop(const Flat& flat, float degrees)
{
  const double limit = degrees * kDegree;
  std::vector<int> out;
  for (int f = 0; f < int(flat.triples.size()); ++f) {
    const Triple& t = flat.triples[f];
    if (t[0] < 0)
      continue;
    double sq[3], smallest, largest;
    Sides(flat, t, sq);
    Angles(sq, smallest, largest);
    if (kSharp ? smallest < limit : largest > limit)
      out.push_back(f);
  }
  return out;
}

std::vector<int> AspectLoop(const Flat& flat, float ratio)
{
  std::vector<int> out;
  for (int f = 0; f < int(flat.triples.size()); ++f) {
    const Triple& t = flat.triples[f];
    if (t[0] < 0)
      continue;
    double sq[3];
    Sides(flat, t, sq);
    const double shortest = std::sqrt(std::min({sq[0], sq[1], sq[2]}));
    const double longest = std::sqrt(std::max({sq[0], sq[1], sq[2]}));
    const double aspect = shortest <= 1e-8 ? 1e20 : longest / shortest;
    if (aspect > ratio)
      out.push_back(f);
  }
  return out;
}

int Root(std::vector<int>& parent, int v)
{
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

// The face counts of the pieces (through shared vertices), untimed.
std::vector<int> PieceSizes(const Flat& flat)
{
  std::vector<int> parent(flat.positions.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (const Triple& t : flat.triples)
    if (t[0] >= 0)
      for (int k = 1; k < 3; ++k) {
        const int a = Root(parent, t[0]), b = Root(parent, t[k]);
        if (a != b)
          parent[b] = a;
      }
  std::vector<int> size(parent.size(), 0);
  for (const Triple& t : flat.triples)
    if (t[0] >= 0)
      ++size[Root(parent, t[0])];
  std::vector<int> out;
  for (const int n : size)
    if (n > 0)
      out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Pieces through shared vertices; the faces of pieces with fewer faces
// than `fraction` of the faces in use.
std::vector<int> IslandLoop(const Flat& flat, double fraction)
{
  std::vector<int> parent(flat.positions.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (const Triple& t : flat.triples) {
    if (t[0] < 0)
      continue;
    const int a = Root(parent, t[0]);
    for (int k = 1; k < 3; ++k) {
      const int b = Root(parent, t[k]);
      if (a != b)
        parent[b] = a;
    }
  }
  std::vector<int> size(parent.size(), 0);
  for (const Triple& t : flat.triples)
    if (t[0] >= 0)
      ++size[Root(parent, t[0])];
  const double limit = fraction * flat.liveFaces;
  std::vector<int> out;
  for (int f = 0; f < int(flat.triples.size()); ++f) {
    const Triple& t = flat.triples[f];
    if (t[0] >= 0 && size[Root(parent, t[0])] < limit)
      out.push_back(f);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The task.

struct Mode {
  const char* name;
  int mode;
  float threshold;
  std::vector<int> (*baseline)(const Flat&, float);
  double goal;
};

std::vector<int> Islands(const Flat& flat, float) { return IslandLoop(flat, 0.01); }

class Bench {
public:
  explicit Bench(int faces) : host_(64, 64, {TW_MESH_SELECTION_PLUGIN})
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    const auto start = Clock::now();
    const Soup soup = ScanLike(faces);
    mesh_ = SoupMesh::Load(*host_.Meshes(), kMeshIndex, soup.points, soup.faces);
    if (!mesh_)
      Fail("the mesh manager made no mesh");
    flat_ = FlatCopy(mesh_);
    std::printf("scan-like mesh: %d vertices, %d faces (made and loaded in %.0f ms)\n",
                mesh_->GetPointSetSlot(0)->GetNumLiveElements(), flat_.liveFaces, MillisSince(start));
    const std::vector<int> pieces = PieceSizes(flat_);
    const double limit = 0.01 * flat_.liveFaces;
    const auto small = std::count_if(pieces.begin(), pieces.end(), [&](int n) { return n < limit; });
    std::printf("  %zu pieces of %d to %d faces; %td under 1 %% of the faces, holding %zu faces\n", pieces.size(),
                pieces.front(), pieces.back(), small, IslandLoop(flat_, 0.01).size());
    direct_.SetApp(&host_.App());
  }

  twTriSet& Faces() { return *mesh_->GetTriSet(); }
  const Flat& Arrays() const { return flat_; }

  void Clear() { Faces().ClearElementSelection(); }

  std::vector<int> Selected()
  {
    const twElementSet* s = Faces().GetSelectedElements();
    return s ? std::vector<int>(s->begin(), s->end()) : std::vector<int>{};
  }

  // One request through the kernel's task manager and the real module.
  double Hosted(const Mode& m)
  {
    auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(host_.NewRecord(kTask));
    if (!record)
      Fail("no module registers task 0x2003");
    Fill(*record, m);
    const auto start = Clock::now();
    const bool answered = host_.Run(kTask, record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail(std::string("task 0x2003 answered false for mode ") + std::to_string(m.mode));
    return ms;
  }

  // The same request handed to the task's Execute, compiled in.
  double Direct(const Mode& m)
  {
    auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(direct_.CreateTaskData());
    record->AddRef();
    Fill(*record, m);
    const auto start = Clock::now();
    const bool answered = direct_.Execute(record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail(std::string("Execute answered false for mode ") + std::to_string(m.mode));
    return ms;
  }

  // The walk of modes 8, 11 and 12 with a functor that does nothing: what
  // the kernel's face traversal costs by itself.
  double EmptyWalk()
  {
    struct Count : twFaceFunc {
      void Apply(int) override { ++faces; }
      long faces = 0;
    } count;
    twSurfaceMgr* meshes = host_.Meshes();
    const auto start = Clock::now();
    meshes->SetTraversalFilter(true, true, true);
    meshes->ApplyFaceFunc(&count, 0, 0, 0x12000000, nullptr, 1);
    const double ms = MillisSince(start);
    if (count.faces != flat_.liveFaces)
      Fail("the face walk visited " + std::to_string(count.faces) + " faces");
    return ms;
  }

  // Writing a known list into the cleared selection, as the task's last
  // step does.
  double WriteOnly(const std::vector<int>& list)
  {
    const auto start = Clock::now();
    Faces().SelectElementList(list, true);
    return MillisSince(start);
  }

private:
  static void Fill(twTaskDataMeshFaceFeatureSelect& record, const Mode& m)
  {
    record.opCode = kScopeAll;
    record.selectionMode = m.mode;
    record.threshold = m.threshold;
    record.threshold2 = 0.0f;
    record.meshIndex = kMeshIndex;
  }

  TaskHost host_;
  twTriMesh* mesh_ = nullptr;
  Flat flat_;
  twTaskMeshFaceFeatureSelect direct_;
};

// First difference of two ascending lists, for the failure message.
std::string FirstDifference(const std::vector<int>& task, const std::vector<int>& loop)
{
  std::vector<int> onlyTask, onlyLoop;
  std::set_difference(task.begin(), task.end(), loop.begin(), loop.end(), std::back_inserter(onlyTask));
  std::set_difference(loop.begin(), loop.end(), task.begin(), task.end(), std::back_inserter(onlyLoop));
  std::string out = std::to_string(onlyTask.size()) + " only in the task's selection, " +
                    std::to_string(onlyLoop.size()) + " only in the baseline's";
  if (!onlyTask.empty())
    out += "; first task-only face " + std::to_string(onlyTask.front());
  if (!onlyLoop.empty())
    out += "; first baseline-only face " + std::to_string(onlyLoop.front());
  return out;
}

struct Figures {
  std::vector<double> hosted, direct, loop, write;
};

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int, char**)
{
  const int faces = EnvInt("TW_BENCH_FACES", 1000000);
  const int runs = EnvInt("TW_BENCH_RUNS", 7);
  Bench bench(faces);

  const std::vector<Mode> modes = {
      {"11 sharp < 5 deg", 11, 5.0f, AngleLoop<true>, 1.5},
      {"12 blunt > 160 deg", 12, 160.0f, AngleLoop<false>, 1.5},
      {"8 aspect > 10", 8, 10.0f, AspectLoop, 1.5},
      {"46 pieces < 1 %", 46, 0.0f, Islands, 1.2},
  };

  // The answers first: the module's, the compiled-in task's and the
  // baseline's face sets must be the same.
  std::printf("\nselected faces (checked before any timing)\n");
  std::printf("  %-20s %10s %10s %10s  %s\n", "mode", "task", "Execute", "baseline", "same faces");
  std::vector<std::vector<int>> answers;
  bool allSame = true;
  for (const Mode& m : modes) {
    bench.Clear();
    bench.Hosted(m);
    const std::vector<int> hosted = bench.Selected();
    bench.Clear();
    bench.Direct(m);
    const std::vector<int> direct = bench.Selected();
    bench.Clear();
    const std::vector<int> loop = m.baseline(bench.Arrays(), m.threshold);
    const bool same = hosted == loop && direct == loop;
    std::printf("  %-20s %10zu %10zu %10zu  %s\n", m.name, hosted.size(), direct.size(), loop.size(),
                same ? "yes" : "NO");
    if (!same) {
      allSame = false;
      if (hosted != loop)
        std::printf("  !!! MISMATCH mode %d (module vs baseline): %s\n", m.mode, FirstDifference(hosted, loop).c_str());
      if (direct != loop)
        std::printf("  !!! MISMATCH mode %d (Execute vs baseline): %s\n", m.mode, FirstDifference(direct, loop).c_str());
    }
    answers.push_back(loop);
  }
  if (!allSame) {
    std::fflush(stdout);
    Fail("!!! the task's face selection differs from the baseline's: no timings are printed");
  }

  // Then the clocks, task and baseline alternating.
  std::vector<Figures> figures(modes.size());
  std::vector<double> walks;
  for (int r = 0; r < runs; ++r) {
    walks.push_back(bench.EmptyWalk());
    for (size_t i = 0; i < modes.size(); ++i) {
      const Mode& m = modes[i];
      Figures& f = figures[i];
      bench.Clear();
      f.hosted.push_back(bench.Hosted(m));
      bench.Clear();
      f.direct.push_back(bench.Direct(m));
      bench.Clear();
      const auto start = Clock::now();
      const std::vector<int> loop = m.baseline(bench.Arrays(), m.threshold);
      f.loop.push_back(MillisSince(start));
      if (loop.size() != answers[i].size())
        Fail("the baseline changed its answer between runs");
      f.write.push_back(bench.WriteOnly(answers[i]));
      bench.Clear();
    }
  }

  std::printf("\ntimes in ms over %d runs each (best / median); ratio = task / baseline\n", runs);
  std::printf("  %-20s %17s %17s %17s %17s %14s %14s %6s\n", "mode", "task (module)", "Execute", "baseline",
              "selection write", "ratio best", "ratio median", "goal");
  for (size_t i = 0; i < modes.size(); ++i) {
    const Figures& f = figures[i];
    const double ratioBest = Best(f.hosted) / Best(f.loop);
    const double ratioMedian = Median(f.hosted) / Median(f.loop);
    std::printf("  %-20s %8.1f / %6.1f %8.1f / %6.1f %8.1f / %6.1f %8.1f / %6.1f %14.2f %14.2f %6.1f%s\n",
                modes[i].name, Best(f.hosted), Median(f.hosted), Best(f.direct), Median(f.direct), Best(f.loop),
                Median(f.loop), Best(f.write), Median(f.write), ratioBest, ratioMedian, modes[i].goal,
                ratioMedian <= modes[i].goal ? "" : "  (over the goal)");
  }
  std::printf("  floors: the face walk of modes 8, 11, 12 with an empty functor %.1f / %.1f ms; \"selection write\" is\n"
              "  the face set storing the same faces alone, part of every task run above\n",
              Best(walks), Median(walks));
  return 0;
}
