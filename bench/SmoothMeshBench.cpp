// Smoothing a noisy scan: the smoothing task (0x200C, operation 0: every
// mesh, ten passes of the plain Laplacian, position method 0, not
// weighted) on the mesh benchmark's noisy sphere with its holes, against
// OpenMesh's JacobiLaplaceSmootherT (tangential and normal, C0, ten
// passes) on the same soup in the same run.
//
// Ours runs through the task manager on the plain kernel host of the task
// tests with the real twMesh module, on a kernel mesh whose topology and
// vertex normals were built untimed (as a loaded model has them); the
// clock covers the request alone (hole rims locked and freed, the passes,
// the normals recomputed).  OpenMesh's clock covers initialize and
// smooth(10) on a mesh with face and vertex normals up to date.
//
// Each side's result is checked before its figure counts: vertices moved,
// every position finite, and the noise (RMS of the distance to the sphere
// about its centre) went down.  The hole rims stay in both: ours locks
// them, OpenMesh's C0 smoother leaves boundary vertices alone.
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces (default
// about two million faces, a million vertices); TW_BENCH_REPEATS=N runs
// each side at most N times (default 3, only while a run is cheap), each
// on a fresh mesh.  Without OpenMesh (TW_HAVE_OPENMESH) only our figures
// are printed.  Nothing is asserted about time; the goal printed beside
// the ratio is "no slower than OpenMesh".

#include "BenchRun.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataSmoothMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#if TW_HAVE_OPENMESH
#include "OpenMeshSoup.h"
#include <OpenMesh/Tools/Smoother/JacobiLaplaceSmootherT.hh>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 2000000;  // about a million vertices
constexpr uint32_t kSeed = 20240;       // the mesh benchmark's sphere
constexpr int kDefaultRepeats = 3;
constexpr double kRepeatBelowMs = 2000;
constexpr int kMeshes = 0x12000000;
constexpr int kSmoothTask = twTaskDataSmoothMesh::kTaskId;
constexpr int kEveryMesh = 0;
constexpr int kPlainLaplacian = 0;
constexpr int kPasses = 10;

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("SmoothMeshBench", what); }

using bench_run::Timing;

Timing Repeat(int repeats, const std::function<double()>& run, const std::function<void()>& check,
              const std::function<void()>& drop)
{
  return bench_run::Repeat(repeats, kRepeatBelowMs, run, check, drop);
}

// What the smoothing did to the positions, against the soup.
struct Outcome {
  size_t moved = 0;
  size_t nonFinite = 0;
  double noiseBefore = 0;  // RMS of |p - centre| - mean radius
  double noiseAfter = 0;
  double meanShift = 0;    // mean distance a vertex moved
};

// RMS deviation of the distance from the centre from its mean.
double Noise(const std::vector<twVec3f>& points)
{
  if (points.empty())
    return 0;
  double cx = 0, cy = 0, cz = 0;
  for (const twVec3f& p : points) {
    cx += p.x;
    cy += p.y;
    cz += p.z;
  }
  const double n = double(points.size());
  cx /= n;
  cy /= n;
  cz /= n;
  std::vector<double> radius;
  radius.reserve(points.size());
  double mean = 0;
  for (const twVec3f& p : points) {
    const double r = std::sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) + (p.z - cz) * (p.z - cz));
    radius.push_back(r);
    mean += r;
  }
  mean /= n;
  double sum = 0;
  for (const double r : radius)
    sum += (r - mean) * (r - mean);
  return std::sqrt(sum / n);
}

Outcome Compare(const std::vector<twVec3f>& before, const std::vector<twVec3f>& after)
{
  Outcome o;
  o.noiseBefore = Noise(before);
  o.noiseAfter = Noise(after);
  double shift = 0;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const twVec3f& a = before[i];
    const twVec3f& b = after[i];
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z)) {
      ++o.nonFinite;
      continue;
    }
    const double d = std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y) +
                               double(b.z - a.z) * (b.z - a.z));
    if (d > 0) {
      ++o.moved;
      shift += d;
    }
  }
  o.meanShift = before.empty() ? 0 : shift / double(before.size());
  return o;
}

std::string Verdict(const Outcome& o, size_t vertices)
{
  std::string verdict;
  if (o.moved == 0)
    verdict += "NOTHING MOVED; ";
  if (o.nonFinite)
    verdict += std::to_string(o.nonFinite) + " NON-FINITE POSITIONS; ";
  if (!(o.noiseAfter < o.noiseBefore))
    verdict += "NOISE NOT REDUCED; ";
  if (o.moved > vertices)
    verdict += "MORE MOVED THAN THERE ARE; ";
  if (verdict.empty())
    return "sound";
  verdict.resize(verdict.size() - 2);
  return verdict;
}

// --- Ours ----------------------------------------------------------------------------------

class Ours {
public:
  explicit Ours(const NoisySphere& soup) : host_(64, 64, {TW_MESH_PLUGIN}), soup_(soup)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    twTaskData* probe = host_.NewRecord(kSmoothTask);
    if (!dynamic_cast<twTaskDataSmoothMesh*>(probe))
      Fail("twMesh registers no smoothing task 0x200C");
    probe->Release();
  }

  // The soup as a kernel mesh that the task walks: topology and vertex
  // normals built, visible, object flag 0 set.
  twTriMesh* MakeMesh()
  {
    twTriMesh* mesh = SoupMesh::Load(*host_.Meshes(), ++index_, soup_.points, soup_.faces);
    if (!mesh)
      Fail("the mesh manager made no mesh");
    return mesh;
  }

  void Drop() { host_.Meshes()->DeleteObject(index_, false); }

  // Operation 0, ten passes of the plain Laplacian; the request alone is
  // timed.
  double Smooth()
  {
    auto* record = dynamic_cast<twTaskDataSmoothMesh*>(host_.NewRecord(kSmoothTask));
    if (!record)
      Fail("task 0x200C hands out no smoothing record");
    record->opCode = kEveryMesh;
    record->smoothedQuantity = 0;
    record->positionMethod = kPlainLaplacian;
    record->weighted = false;
    record->useBackup = false;
    record->preserveVolume = false;
    record->iterationCount = kPasses;
    const auto start = Clock::now();
    const bool answered = host_.Run(kSmoothTask, record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail("task 0x200C answered false");
    return ms;
  }

  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> out;
    twTriMesh* mesh = host_.Meshes()->GetMesh(index_);
    twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
    if (!vertices)
      Fail("the smoothed mesh is gone");
    out.reserve(size_t(vertices->GetNumElements()));
    for (int i = 0; i < vertices->GetNumElements(); ++i)
      out.push_back(*vertices->GetPoint(i));
    return out;
  }

private:
  TaskHost host_;
  const NoisySphere& soup_;
  int index_ = 0;
};

// --- OpenMesh ------------------------------------------------------------------------------

#if TW_HAVE_OPENMESH

double SmoothOm(OmMesh& mesh)
{
  const auto start = Clock::now();
  OpenMesh::Smoother::JacobiLaplaceSmootherT<OmMesh> smoother(mesh);
  smoother.initialize(OpenMesh::Smoother::JacobiLaplaceSmootherT<OmMesh>::Tangential_and_Normal,
                      OpenMesh::Smoother::JacobiLaplaceSmootherT<OmMesh>::C0);
  smoother.smooth(kPasses);
  return MillisSince(start);
}

std::vector<twVec3f> PositionsOm(const OmMesh& mesh)
{
  std::vector<twVec3f> out;
  out.reserve(mesh.n_vertices());
  for (const auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    out.emplace_back(p[0], p[1], p[2]);
  }
  return out;
}
#endif

// --- Printing ------------------------------------------------------------------------------

void PrintHeader()
{
  std::printf("  %-46s %10s %4s %9s %11s %11s %10s   %s\n", "method", "ms (best)", "runs", "moved", "noise before",
              "noise after", "mean shift", "verdict");
}

void PrintRow(const char* method, const Timing& t, const Outcome& o, const std::string& verdict)
{
  std::printf("  %-46s %10.1f %4d %9zu %11.4f %11.4f %10.4f   %s\n", method, t.ms, t.runs, o.moved, o.noiseBefore,
              o.noiseAfter, o.meanShift, verdict.c_str());
  std::fflush(stdout);
}

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faces, kSeed);
  std::printf("Smooth mesh: noisy sphere, %zu faces, %zu vertices, %d holes (made in %.0f ms); %d passes of the "
              "plain Laplacian, hole rims fixed; at most %d runs per side\n",
              soup.faces.size(), soup.points.size(), soup.holes, MillisSince(made), kPasses, repeats);
  std::printf("noise = RMS of (distance to the centre - its mean), mm; mean shift = mean distance moved, mm\n\n");
  PrintHeader();

  Ours ours(soup);
  Outcome ourOutcome;
  std::string ourVerdict;
  const Timing ourTime = Repeat(
      repeats,
      [&] {
        ours.MakeMesh();
        return ours.Smooth();
      },
      [&] {
        ourOutcome = Compare(soup.points, ours.Positions());
        ourVerdict = Verdict(ourOutcome, soup.points.size());
      },
      [&] { ours.Drop(); });
  PrintRow("0x200C op 0, method 0 (ours, through RunTask)", ourTime, ourOutcome, ourVerdict);
  if (ourVerdict != "sound")
    Fail("our smoothing is wrong: " + ourVerdict);

#if !TW_HAVE_OPENMESH
  std::printf("\nOpenMesh is not present: only our figures are printed.\n");
#else
  std::unique_ptr<OmMesh> om;
  Outcome omOutcome;
  std::string omVerdict;
  const Timing omTime = Repeat(
      repeats,
      [&] {
        om = BuildOm(soup);
        om->update_normals();
        return SmoothOm(*om);
      },
      [&] {
        omOutcome = Compare(soup.points, PositionsOm(*om));
        omVerdict = Verdict(omOutcome, soup.points.size());
      },
      [&] { om.reset(); });
  PrintRow("OpenMesh JacobiLaplaceSmootherT (T+N, C0)", omTime, omOutcome, omVerdict);

  const double ratio = omTime.ms > 0 ? ourTime.ms / omTime.ms : HUGE_VAL;
  std::printf("\n  %-58s %6.2fx  (goal <= 1.0x: %s%s)\n", "ours / OpenMesh", ratio, ratio <= 1.0 ? "met" : "NOT met",
              omVerdict == "sound" ? "" : "; OpenMesh's result looks wrong");
#endif
  return 0;
}
