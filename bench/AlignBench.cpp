// Aligning two scans of one object: the mesh alignment task (0x201C,
// operation 1) through twAlign on the kernel host of the task tests, the
// way tool 0x300C runs a pass and run on to a fixed point, and the
// point-cloud task (0x1003, operation 1), against Open3D's point-to-plane
// ICP and PCL's ICP with normals in the same run.
//
// The scans come from the generator the alignment tests use: a closed,
// asymmetric, bumpy shape of about 600k vertices (noise 2e-4 of the
// diagonal along the normals) seen from two viewpoints 60 degrees apart,
// about 250k vertices each with noise of their own (1e-4 of the diagonal);
// B is turned by 3 degrees about a random axis through its centroid and
// moved by 2 % of the diagonal.  Every side gets the same points, the same
// normals (those our meshes compute; made untimed) and the same gate, the
// largest distance of a pair, at 5 % and at 2 % of the diagonal.
//
// Rows, per gate:
//   0x201C op 1      one request as tool 0x300C arms and runs it: search
//                    factor = gate in tolerance units, 0.6 as the
//                    converged-below value, the record from the defaults
//   0x201C fixed pt  the same requests repeated (each pass's lowered
//                    sample rate carried on, as the tool does) until B
//                    moves by less than 1e-6 of the diagonal in a request,
//                    or 50 requests (the peers' iteration cap): every pass
//                    draws a new random sample, so B keeps trembling by
//                    the sampling noise of the solve and may never settle
//   0x1003 op 1      one request on the same points as clouds
//   Open3D           registration_icp point-to-plane, criteria (1e-6,
//                    1e-6, 50)
//   PCL              IterativeClosestPointWithNormals with a trimmed
//                    rejector (overlap 0.7), 50 iterations, relative MSE
//                    1e-6
// Errors are those of B's final placement against its true one: the angle
// of the rotation left over (degrees) and how far B's centroid is off (%
// of the diagonal).  "runs" counts our requests and the peers' iterations.
// Times are the median of 3 runs, interleaved over every row and both
// columns; at "1 thread" the calling thread is held to one CPU and OpenMP
// to one thread, at "8 threads" to eight (fewer when the machine has
// fewer).  Our task sizes its workers by the CPUs the calling thread may
// use.  Preparing a run (meshes, clouds, trees of the peers' inputs) is not
// timed; the kd-tree of the fixed scan is built inside every timed run, as
// the peers build theirs.
//
// cpu/wall is the process's CPU time over the timed wall time: how many
// threads a side really kept busy in that column.
//
// Goal (printed, not asserted): the fixed-point row turns B to within
// 0.001 degrees (or PCL's error, when that is larger) in at most the time
// of Open3D at both thread counts.
//
// Quick runs: TW_BENCH_VERTICES=N makes a shape of about N vertices
// (default 600000); TW_BENCH_REPEATS=N times every row N times (default 3).

#include "AlignScanGenerator.h"
#include "BenchRun.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twAlignmentField.h"
#include "twAppImpl.h"
#include "twHornAlign.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataAlignPointCloud.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#if TW_HAVE_OPEN3D
#include <omp.h>
#include <open3d/geometry/PointCloud.h>
#include <open3d/pipelines/registration/Registration.h>
#include <open3d/pipelines/registration/TransformationEstimation.h>
#include <open3d/utility/Logging.h>
#endif
#if TW_HAVE_PCL
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <pcl/registration/correspondence_rejection_trimmed.h>
#include <pcl/registration/icp.h>
#endif

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace align_bench {

constexpr int kDefaultVertices = 600000;
constexpr int kDefaultRepeats = 3;
constexpr int kMeshTask = 0x201C;
constexpr int kCloudTask = 0x1003;
constexpr int kFixedMesh = 1;
constexpr int kMovingMesh = 2;
constexpr int kFlagRunning = 0x1100A;
constexpr int kFlagSinceRedraw = 0x21008;
constexpr int kFlagPasses = 0x21009;
constexpr int kFlagSearchFactor = 0x4400F;
constexpr int kFlagConvergedBelow = 0x44010;
// What tool 0x300C sets as the converged-below value of a pairwise run.
constexpr float kToolConvergedBelow = 0.6f;
constexpr double kFixedPointMotion = 1e-6;  // of the diagonal
constexpr int kFixedPointLimit = 50;
// What one request's fresh random sample moves B by once it has arrived
// (of the diagonal, measured on these scans): below it B only trembles.
constexpr double kSamplingNoise = 2e-5;
constexpr double kGoalDegrees = 0.001;
constexpr double kPi = 3.141592653589793;
const float kGates[] = {0.05f, 0.02f};  // of the diagonal

using Clock = bench_run::Clock;
using bench_run::MillisSince;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("AlignBench", what); }

// --- The problem ---------------------------------------------------------------------------

struct Problem {
  AlignScanPair pair;
  // As our meshes compute them; every side is given these.
  std::vector<twVec3f> normalsFixed;
  std::vector<twVec3f> normalsMoving;
  double diagonal = 0.0;
};

// Where a run left B against where it belongs, by a rigid fit of B's true
// points onto its final ones.
struct Placement {
  double degrees = 0.0;
  double percent = 0.0;
};

Placement Judge(const Problem& p, const std::vector<twVec3f>& finalPoints)
{
  // A mesh may have split a pinched vertex of the scan's rim into two: the
  // copies come after the vertices the scan gave it.
  const std::vector<twVec3f>& truth = p.pair.truth.points;
  double fit[7];
  if (finalPoints.size() < truth.size() ||
      !horn_align(truth, std::span<const twVec3f>(finalPoints.data(), truth.size()), fit))
    Fail("no rigid fit of the final placement");
  const double w = std::min(1.0, std::fabs(fit[0]));
  const double vector = std::sqrt(fit[1] * fit[1] + fit[2] * fit[2] + fit[3] * fit[3]);
  Placement out;
  out.degrees = 2.0 * std::atan2(vector, w) * 180.0 / kPi;
  double r[3][3];
  QuaternionToRotation3d(fit, r);
  const twVec3f& c = p.pair.centroid;
  const double cv[3] = {c.x, c.y, c.z};
  double off = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double moved = r[i][0] * cv[0] + r[i][1] * cv[1] + r[i][2] * cv[2] + fit[4 + i];
    off += (moved - cv[i]) * (moved - cv[i]);
  }
  out.percent = std::sqrt(off) / p.diagonal * 100.0;
  return out;
}

// A 4x4 row-major transform applied to B's moved points.
std::vector<twVec3f> Moved(const std::vector<twVec3f>& points, const double m[16])
{
  std::vector<twVec3f> out;
  out.reserve(points.size());
  for (const twVec3f& q : points)
    out.emplace_back(float(m[0] * q.x + m[1] * q.y + m[2] * q.z + m[3]),
                     float(m[4] * q.x + m[5] * q.y + m[6] * q.z + m[7]),
                     float(m[8] * q.x + m[9] * q.y + m[10] * q.z + m[11]));
  return out;
}

// --- Threads -------------------------------------------------------------------------------

// The CPUs this process was given, in order; a column holds the calling
// thread (and so the workers it starts) to the first n of them.
class CpuColumns {
public:
  CpuColumns()
  {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
      for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
          cpus_.push_back(c);
    if (cpus_.empty())
      Fail("no CPU to run on");
  }
  int Available() const { return int(cpus_.size()); }
  void Use(int n)
  {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int k = 0; k < n && k < Available(); ++k)
      CPU_SET(cpus_[k], &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
      Fail("could not hold the thread to its CPUs");
#if TW_HAVE_OPEN3D
    omp_set_num_threads(n);
#endif
  }

private:
  std::vector<int> cpus_;
};

struct Outcome {
  Placement placement;
  int runs = 0;
  double ms = 0.0;
  // CPU time of the whole process over the timed part: how many threads a
  // side kept busy.
  double cpuMs = 0.0;
  // Of the diagonal, in the last of repeated requests.
  double lastMotion = 0.0;
  // The first of repeated requests after which B moved by less than the
  // sampling noise of a request, and the time spent up to it.
  int settledAfter = 0;
  double settledMs = 0.0;
  std::vector<twVec3f> settledPoints;
  std::vector<twVec3f> finalPoints;
};

double ProcessCpuMs()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

// Adds the wall and CPU time between construction and Stop to an outcome.
class Stopwatch {
public:
  Stopwatch() : cpu_(ProcessCpuMs()), start_(Clock::now()) {}
  void Stop(Outcome& out) const
  {
    out.ms += MillisSince(start_);
    out.cpuMs += ProcessCpuMs() - cpu_;
  }

private:
  double cpu_;
  Clock::time_point start_;
};

// --- Ours ----------------------------------------------------------------------------------


class Ours {
public:
  Ours() : host_(64, 64, {TW_ALIGN_PLUGIN})
  {
    if (!host_.Started())
      Fail("the kernel did not start");
  }

  // Loads the scans as meshes and reads back the normals they computed.
  void TakeNormals(Problem& p)
  {
    LoadMeshes(p);
    p.normalsFixed = Normals(host_.Meshes()->GetMesh(kFixedMesh)->GetPointSetSlot(0));
    p.normalsMoving = Normals(host_.Meshes()->GetMesh(kMovingMesh)->GetPointSetSlot(0));
    host_.Clear();
  }

  Outcome MeshRun(const Problem& p, float gate, bool toFixedPoint)
  {
    LoadMeshes(p);
    twTriMesh* moving = host_.Meshes()->GetMesh(kMovingMesh);
    twPointSet* vertices = moving->GetPointSetSlot(0);
    // The tool's search range counts mean edge lengths (the meshes'
    // tolerances, measured here untimed as a loaded scan has them).
    const float tolerance = 0.5f * (Field(host_.Meshes()->GetMesh(kFixedMesh))->GetTolerance() +
                                    Field(moving)->GetTolerance());
    const float factor = float(gate * p.diagonal / tolerance);
    twAppImpl& app = host_.App();
    app.SetFloatFlag(kFlagSearchFactor, factor, true);
    app.SetFloatFlag(kFlagConvergedBelow, kToolConvergedBelow, true);
    app.SetBooleanFlag(kFlagRunning, true, true);
    app.SetLongFlag(kFlagPasses, 0, true);
    app.SetLongFlag(kFlagSinceRedraw, 0, true);
    auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(host_.Tasks()->GetDefaultTaskData(kMeshTask));
    if (!defaults)
      Fail("twAlign registers no task 0x201C");
    float rate = defaults->sampleRate;

    Outcome out;
    std::vector<twVec3f> before = Positions(vertices);
    for (;;) {
      auto* record = dynamic_cast<twTaskDataAlignMesh*>(host_.NewRecord(kMeshTask));
      record->opCode = twAlignOp::kPairwise;
      record->alignMeshIndex = kMovingMesh;
      record->searchRange = factor;
      record->sampleRate = rate;
      const Stopwatch watch;
      const bool answered = host_.Run(kMeshTask, record);
      watch.Stop(out);
      rate = std::min(rate, record->sampleRate);
      record->Release();
      if (!answered)
        Fail("task 0x201C answered false");
      ++out.runs;
      if (!toFixedPoint)
        break;
      std::vector<twVec3f> after = Positions(vertices);
      const double motion = Largest(before, after);
      out.lastMotion = motion / p.diagonal;
      if (out.settledAfter == 0 && out.lastMotion < kSamplingNoise) {
        out.settledAfter = out.runs;
        out.settledMs = out.ms;
        out.settledPoints = after;
      }
      if (std::getenv("TW_BENCH_TRACE"))
        std::fprintf(stderr, "    request %d: %.1f ms so far, B moved %.3g of the diagonal, rate %.4f\n", out.runs,
                     out.ms, motion / p.diagonal, rate);
      before.swap(after);
      if (motion < kFixedPointMotion * p.diagonal || out.runs >= kFixedPointLimit)
        break;
    }
    out.finalPoints = Positions(vertices);
    host_.Clear();
    return out;
  }

  Outcome CloudRun(const Problem& p, float gate)
  {
    twPointSet* fixed = AddCloud(kFixedMesh, p.pair.fixed.points, p.normalsFixed);
    twPointSet* moving = AddCloud(kMovingMesh, p.pair.moving.points, p.normalsMoving);
    if (!fixed || !moving)
      Fail("the point manager made no cloud");
    // Clouds carry no tolerance here: the factor is the gate itself.
    twAppImpl& app = host_.App();
    app.SetFloatFlag(kFlagSearchFactor, float(gate * p.diagonal), true);
    app.SetFloatFlag(kFlagConvergedBelow, 0.0f, true);
    auto* record = dynamic_cast<twTaskDataAlignPointCloud*>(host_.NewRecord(kCloudTask));
    if (!record)
      Fail("twAlign registers no task 0x1003");
    record->opCode = 1;
    record->alignCloudIndex = kMovingMesh;
    Outcome out;
    const Stopwatch watch;
    const bool answered = host_.Run(kCloudTask, record);
    watch.Stop(out);
    record->Release();
    if (!answered)
      Fail("task 0x1003 answered false");
    out.runs = 1;
    out.finalPoints = Positions(moving);
    host_.Clear();
    return out;
  }

private:
  static twAlignmentField* Field(twTriMesh* mesh) { return dynamic_cast<twAlignmentField*>(mesh); }

  void LoadMeshes(const Problem& p)
  {
    if (!SoupMesh::Load(*host_.Meshes(), kFixedMesh, p.pair.fixed.points, p.pair.fixed.faces) ||
        !SoupMesh::Load(*host_.Meshes(), kMovingMesh, p.pair.moving.points, p.pair.moving.faces))
      Fail("the mesh manager made no mesh");
  }

  twPointSet* AddCloud(int index, const std::vector<twVec3f>& points, const std::vector<twVec3f>& normals)
  {
    twPointSet* cloud = host_.Points()->CreatePointSet({index, 0x11000000, nullptr, nullptr});
    if (!cloud)
      return nullptr;
    cloud->CreateAttribute(27);
    cloud->CreateAttribute(58);
    cloud->SetNumElements(uint32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      cloud->SetPointV(int(i), &points[i]);
      cloud->SetNormal(int(i), &normals[i]);
    }
    cloud->MarkChanged();
    cloud->ResetBoundingBox();
    return cloud;
  }

  static std::vector<twVec3f> Positions(twPointSet* set)
  {
    std::vector<twVec3f> out(size_t(set->GetNumElements()));
    for (int i = 0; i < set->GetNumElements(); ++i)
      out[size_t(i)] = *set->GetPoint(i);
    return out;
  }
  static std::vector<twVec3f> Normals(twPointSet* set)
  {
    std::vector<twVec3f> out(size_t(set->GetNumElements()));
    for (int i = 0; i < set->GetNumElements(); ++i)
      out[size_t(i)] = set->GetNormal(i, 0);
    return out;
  }
  static double Largest(const std::vector<twVec3f>& a, const std::vector<twVec3f>& b)
  {
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
      const twVec3f d = a[i] - b[i];
      worst = std::max(worst, double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    }
    return std::sqrt(worst);
  }

  TaskHost host_;
};

// --- Open3D --------------------------------------------------------------------------------

#if TW_HAVE_OPEN3D
class Open3DSide {
public:
  explicit Open3DSide(const Problem& p)
  {
    for (size_t i = 0; i < p.pair.fixed.points.size(); ++i) {
      target_.points_.push_back(Vector(p.pair.fixed.points[i]));
      target_.normals_.push_back(Vector(p.normalsFixed[i]));
    }
    for (size_t i = 0; i < p.pair.moving.points.size(); ++i) {
      source_.points_.push_back(Vector(p.pair.moving.points[i]));
      source_.normals_.push_back(Vector(p.normalsMoving[i]));
    }
    // Each iteration says so at debug level: that is the only count the
    // result does not carry.
    auto& logger = open3d::utility::Logger::GetInstance();
    logger.SetPrintFunction([this](const std::string& line) {
      if (line.find("ICP Iteration #") != std::string::npos)
        ++iterations_;
    });
    logger.SetVerbosityLevel(open3d::utility::VerbosityLevel::Debug);
  }

  Outcome Run(const Problem& p, float gate)
  {
    namespace reg = open3d::pipelines::registration;
    iterations_ = 0;
    Outcome out;
    const Stopwatch watch;
    const reg::RegistrationResult result =
        reg::RegistrationICP(source_, target_, gate * p.diagonal, Eigen::Matrix4d::Identity(),
                             reg::TransformationEstimationPointToPlane(), reg::ICPConvergenceCriteria(1e-6, 1e-6, 50));
    watch.Stop(out);
    out.runs = iterations_;
    double m[16];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        m[4 * r + c] = result.transformation_(r, c);
    out.finalPoints = Moved(p.pair.moving.points, m);
    return out;
  }

private:
  static Eigen::Vector3d Vector(const twVec3f& v) { return {v.x, v.y, v.z}; }

  open3d::geometry::PointCloud source_;
  open3d::geometry::PointCloud target_;
  int iterations_ = 0;
};
#endif

// --- PCL -----------------------------------------------------------------------------------

#if TW_HAVE_PCL
using PclPoint = pcl::PointNormal;

// The iteration count is kept by the registration base only.
class CountingIcp : public pcl::IterativeClosestPointWithNormals<PclPoint, PclPoint> {
public:
  int Iterations() const { return nr_iterations_; }
};

class PclSide {
public:
  explicit PclSide(const Problem& p) : source_(new pcl::PointCloud<PclPoint>), target_(new pcl::PointCloud<PclPoint>)
  {
    Fill(*target_, p.pair.fixed.points, p.normalsFixed);
    Fill(*source_, p.pair.moving.points, p.normalsMoving);
  }

  Outcome Run(const Problem& p, float gate)
  {
    Outcome out;
    pcl::PointCloud<PclPoint> aligned;
    const Stopwatch watch;
    CountingIcp icp;
    icp.setInputSource(source_);
    icp.setInputTarget(target_);
    icp.setMaxCorrespondenceDistance(gate * p.diagonal);
    icp.setMaximumIterations(50);
    icp.setEuclideanFitnessEpsilon(1e-6);
    auto trimmed = pcl::make_shared<pcl::registration::CorrespondenceRejectorTrimmed>();
    trimmed->setOverlapRatio(0.7f);
    icp.addCorrespondenceRejector(trimmed);
    icp.align(aligned);
    watch.Stop(out);
    out.runs = icp.Iterations();
    const Eigen::Matrix4f t = icp.getFinalTransformation();
    double m[16];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        m[4 * r + c] = t(r, c);
    out.finalPoints = Moved(p.pair.moving.points, m);
    return out;
  }

private:
  static void Fill(pcl::PointCloud<PclPoint>& cloud, const std::vector<twVec3f>& points,
                   const std::vector<twVec3f>& normals)
  {
    cloud.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      PclPoint& q = cloud[i];
      q.x = points[i].x, q.y = points[i].y, q.z = points[i].z;
      q.normal_x = normals[i].x, q.normal_y = normals[i].y, q.normal_z = normals[i].z;
      q.curvature = 0.0f;
    }
  }

  pcl::PointCloud<PclPoint>::Ptr source_;
  pcl::PointCloud<PclPoint>::Ptr target_;
};
#endif

// --- Table ---------------------------------------------------------------------------------

struct Row {
  std::string name;
  std::function<Outcome(float gate)> run;
  // Per gate and column: the outcomes of the repeats.
  std::vector<std::vector<std::vector<Outcome>>> outcomes;
};

int Find(const std::vector<Row>& rows, const std::string& prefix)
{
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].name.rfind(prefix, 0) == 0)
      return int(r);
  return -1;
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int Main()
{
  const int vertices = bench_run::EnvInt("TW_BENCH_VERTICES", kDefaultVertices);
  // The generator's grid: rings x 2 rings segments, the poles added.
  const int rings = std::max(8, int(std::sqrt(vertices / 2.0)));
  Problem p;
  p.pair = AlignScanGenerator::Make({.rings = rings, .segments = 2 * rings});
  p.diagonal = p.pair.diagonal;

  Ours ours;
  ours.TakeNormals(p);
#if TW_HAVE_OPEN3D
  Open3DSide open3d(p);
#endif
#if TW_HAVE_PCL
  PclSide pclSide(p);
#endif

  CpuColumns cpus;
  const int columns[2] = {std::min(8, cpus.Available()), 1};

  std::vector<Row> rows;
  rows.push_back({"ours 0x201C op 1 (as 0x300C)", [&](float g) { return ours.MeshRun(p, g, false); }, {}});
  rows.push_back({"ours 0x201C to a fixed point", [&](float g) { return ours.MeshRun(p, g, true); }, {}});
  rows.push_back({"ours 0x1003 op 1 (clouds)", [&](float g) { return ours.CloudRun(p, g); }, {}});
#if TW_HAVE_OPEN3D
  rows.push_back({"Open3D ICP point-to-plane", [&](float g) { return open3d.Run(p, g); }, {}});
#endif
#if TW_HAVE_PCL
  rows.push_back({"PCL ICP normals + trimmed 0.7", [&](float g) { return pclSide.Run(p, g); }, {}});
#endif
  // A profile of one row: TW_BENCH_ROW names a part of its name.
  if (const char* only = std::getenv("TW_BENCH_ROW"))
    std::erase_if(rows, [only](const Row& row) { return row.name.find(only) == std::string::npos; });
  const int gates = int(std::size(kGates));
  for (Row& row : rows)
    row.outcomes.assign(gates, std::vector<std::vector<Outcome>>(2));

  const int repeats = bench_run::EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  for (int rep = 0; rep < repeats; ++rep)
    for (int column = 0; column < 2; ++column) {
      cpus.Use(columns[column]);
      for (int g = 0; g < gates; ++g)
        for (Row& row : rows) {
          Outcome o = row.run(kGates[g]);
          std::fprintf(stderr, "  [run %d, %d thr, gate %.0f %%] %-32s %9.1f ms, %d runs, cpu/wall %.2f\n", rep + 1,
                       columns[column], kGates[g] * 100.0, row.name.c_str(), o.ms, o.runs, o.cpuMs / o.ms);
          o.placement = Judge(p, o.finalPoints);
          if (rep > 0)
            o.finalPoints.clear();
          row.outcomes[g][column].push_back(std::move(o));
        }
    }
  cpus.Use(cpus.Available());

  // Our runs are the same at any thread count, to the bit.
  for (int g = 0; g < gates; ++g)
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].name.rfind("ours", 0) != 0)
        continue;
      const Outcome& wide = rows[r].outcomes[g][0][0];
      const Outcome& narrow = rows[r].outcomes[g][1][0];
      if (wide.runs != narrow.runs || wide.finalPoints != narrow.finalPoints)
        Fail(rows[r].name + ": another result at " + std::to_string(columns[1]) + " thread than at " +
             std::to_string(columns[0]));
    }

  std::printf("AlignBench: scans of %zu and %zu vertices (shape of about %d), diagonal %.4f;\n",
              p.pair.fixed.points.size(), p.pair.moving.points.size(), rings * 2 * rings + 2, p.diagonal);
  std::printf("B turned %.1f deg about a random axis through its centroid and moved %.1f %% of the diagonal;\n",
              p.pair.angleDegrees, 100.0 * std::sqrt(double(p.pair.translation.x) * p.pair.translation.x +
                                                     double(p.pair.translation.y) * p.pair.translation.y +
                                                     double(p.pair.translation.z) * p.pair.translation.z) /
                                           p.diagonal);
  std::printf("times: median of %d interleaved runs at %d threads and at 1 (%d CPUs available); ours searches\n"
              "correspondences on one thread per CPU the column allows, Open3D on as many OpenMP threads, PCL on one\n\n",
              repeats, columns[0], cpus.Available());
#if !TW_HAVE_OPEN3D
  std::printf("(Open3D not found: its row is missing)\n");
#endif
#if !TW_HAVE_PCL
  std::printf("(PCL not found: its row is missing)\n");
#endif
  for (int g = 0; g < gates; ++g) {
    std::printf("gate %.0f %% of the diagonal\n", kGates[g] * 100.0);
    std::printf("  %-32s %12s %12s %6s %11s %11s %9s %9s\n", "", "rot err deg", "trans err %", "runs", "ms @8 thr",
                "ms @1 thr", "cpu/wall8", "cpu/wall1");
    std::vector<double> medians[2];
    for (const Row& row : rows) {
      const Outcome& first = row.outcomes[g][0][0];
      double ms[2], busy[2];
      for (int column = 0; column < 2; ++column) {
        std::vector<double> times, ratios;
        for (const Outcome& o : row.outcomes[g][column]) {
          times.push_back(o.ms);
          ratios.push_back(o.cpuMs / o.ms);
        }
        ms[column] = Median(times);
        busy[column] = Median(ratios);
        medians[column].push_back(ms[column]);
      }
      std::printf("  %-32s %12.6f %12.6f %6d %11.1f %11.1f %9.2f %9.2f\n", row.name.c_str(), first.placement.degrees,
                  first.placement.percent, first.runs, ms[0], ms[1], busy[0], busy[1]);
    }
    const int fixedRow = Find(rows, "ours 0x201C to a fixed point");
    const int open3dRow = Find(rows, "Open3D");
    if (fixedRow >= 0 && open3dRow >= 0) {
      double limit = kGoalDegrees;
      if (const int pclRow = Find(rows, "PCL"); pclRow >= 0)
        limit = std::max(limit, rows[pclRow].outcomes[g][0][0].placement.degrees);
      const Outcome& fixed = rows[fixedRow].outcomes[g][0][0];
      const double ratio8 = medians[0][fixedRow] / medians[0][open3dRow];
      const double ratio1 = medians[1][fixedRow] / medians[1][open3dRow];
      const bool met = fixed.placement.degrees <= limit && ratio8 <= 1.0 && ratio1 <= 1.0;
      if (fixed.lastMotion >= kFixedPointMotion)
        std::printf("  fixed point not reached: B still moved %.2g of the diagonal in request %d; it first moved less\n"
                    "  than %.0e (the sampling noise of a request) after request %d, %.1f ms in at %d threads\n",
                    fixed.lastMotion, fixed.runs, kSamplingNoise, fixed.settledAfter, fixed.settledMs, columns[0]);
      // Where B settles to the sampling noise is as close to a fixed point
      // as resampling passes come: judge the placement there too.
      if (fixed.settledAfter > 0 && !fixed.settledPoints.empty())
        std::printf("  settled at request %d: %.6f deg, %.6f %% of the diagonal, %.2fx Open3D's time at %d threads\n",
                    fixed.settledAfter, Judge(p, fixed.settledPoints).degrees, Judge(p, fixed.settledPoints).percent,
                    fixed.settledMs / medians[0][open3dRow], columns[0]);
      std::printf("  goal: fixed point within %.6f deg in <= 1.0x Open3D: %.6f deg, %.2fx at %d threads, %.2fx at 1"
                  " -> %s\n",
                  limit, fixed.placement.degrees, ratio8, columns[0], ratio1, met ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace align_bench

int main() { return align_bench::Main(); }
