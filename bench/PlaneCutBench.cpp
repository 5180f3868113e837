// Cutting a scanned closed surface exactly along a plane through its
// centre with twMesh's plane cut task (0x2017), against CGAL in the same
// run.  The surface is MeshBench's noisy 1M sphere with no holes, made a
// real kernel mesh on the task tests' kernel host (topology and vertex
// normals built untimed, as a loaded model has them).  The plane is tilted
// and its rectangle covers the whole sphere.
//
//  (a) Fine cut keeping both sides against PMP::split by the same plane.
//  (b) Fine cut deleting the positive side against PMP::clip, which keeps
//      the negative side.
//
// Every result is checked untimed before its figures count: the mesh
// topology checker on our meshes, the number of pieces, the area on each
// side of the plane and the length of the cut (half the border length for
// a split, all of it for a clip), which must equal CGAL's to 1e-5
// relative.  Nothing here asserts anything about time; the goal printed
// beside each ratio is "no slower than CGAL".
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces;
// TW_BENCH_REPEATS=N runs each timed step at most N times (default 3, and
// only while a run is cheap).

#include "BenchRun.h"
#include "MeshTopologyChecker.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#if TW_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Surface_mesh.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultFaces = 1000000;
constexpr uint32_t kSeed = 20240;  // MeshBench's 1M sphere
constexpr int kDefaultRepeats = 3;
constexpr double kRepeatBelowMs = 2000;
constexpr int kPlaneCutTask = twTaskDataPlaneCutMesh::kTaskId;
constexpr double kAgree = 1e-5;

// Tilted so that the plane follows neither the rings nor the meridians of
// the sphere's triangulation and meets no pole.
const twVec3f kPlaneNormal = twVec3f(0.27f, 0.43f, 0.86f).Normalized();

using bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;
using bench_run::Timing;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("PlaneCutBench", what); }

double SignedDistance(double x, double y, double z)
{
  return x * kPlaneNormal.x + y * kPlaneNormal.y + z * kPlaneNormal.z;
}

// What both sides' results are compared by.
struct Measure {
  int pieces = 0;
  double areaPositive = 0;
  double areaNegative = 0;
  double borderLength = 0;
  size_t faces = 0;
};

double Relative(double ours, double theirs)
{
  const double scale = std::max(std::fabs(theirs), 1e-30);
  return std::fabs(ours - theirs) / scale;
}

// Faces as vertex triples and positions in doubles: pieces joined across
// edges, area by the side of each face's centroid, and the length of the
// edges only one face uses.
Measure MeasureSoup(const std::vector<std::array<double, 3>>& points, const std::vector<std::array<int, 3>>& faces)
{
  Measure m;
  m.faces = faces.size();
  std::map<std::pair<int, int>, std::vector<int>> edgeFaces;
  for (size_t f = 0; f < faces.size(); ++f)
    for (int k = 0; k < 3; ++k)
      edgeFaces[std::minmax(faces[f][k], faces[f][(k + 1) % 3])].push_back(int(f));
  for (const auto& [edge, users] : edgeFaces)
    if (users.size() == 1) {
      const auto& a = points[size_t(edge.first)];
      const auto& b = points[size_t(edge.second)];
      m.borderLength += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                  (a[2] - b[2]) * (a[2] - b[2]));
    }
  // Pieces across shared edges.
  std::vector<int> parent(faces.size());
  for (size_t i = 0; i < parent.size(); ++i)
    parent[i] = int(i);
  auto find = [&](int x) {
    while (parent[size_t(x)] != x)
      x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
    return x;
  };
  for (const auto& [edge, users] : edgeFaces)
    for (size_t i = 1; i < users.size(); ++i)
      parent[size_t(find(users[i]))] = find(users[0]);
  for (size_t i = 0; i < parent.size(); ++i)
    m.pieces += find(int(i)) == int(i) ? 1 : 0;
  for (const auto& t : faces) {
    const auto& a = points[size_t(t[0])];
    const auto& b = points[size_t(t[1])];
    const auto& c = points[size_t(t[2])];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double area = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double d = SignedDistance((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3);
    (d > 0 ? m.areaPositive : m.areaNegative) += area;
  }
  return m;
}

// --- Ours ----------------------------------------------------------------------------------

class Ours {
public:
  explicit Ours(const NoisySphere& soup) : host_(64, 64, {TW_MESH_PLUGIN}), soup_(soup)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
  }

  twTriMesh* MakeMesh()
  {
    twTriMesh* mesh = SoupMesh::Load(*host_.Meshes(), ++index_, soup_.points, soup_.faces);
    if (!mesh)
      Fail("the mesh manager made no mesh");
    return mesh;
  }

  void Drop() { host_.Meshes()->DeleteObject(index_, false); }

  double Cut(int deleteSide)
  {
    auto* record = static_cast<twTaskDataPlaneCutMesh*>(host_.NewRecord(kPlaneCutTask));
    if (!record)
      Fail("task 0x2017 hands out no plane cut record");
    record->opCode = 0;
    record->fineCut = true;
    record->deleteSide = deleteSide;
    twPlane3f plane(twVec3f(0, 0, 0), kPlaneNormal);
    plane.umin = plane.vmin = -1000;
    plane.umax = plane.vmax = 1000;
    record->plane = plane;
    const auto start = Clock::now();
    const bool answered = host_.Run(kPlaneCutTask, record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail("the plane cut answered false");
    return ms;
  }

  Measure Check(bool& sound)
  {
    twTriMesh* mesh = host_.Meshes()->FindMesh(index_);
    if (!mesh)
      Fail("the cut mesh is gone");
    const auto verdict = CheckTopology(*mesh);
    sound = bool(verdict);
    if (!sound)
      std::printf("  topology checker: %s\n", verdict.message());
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    std::vector<std::array<double, 3>> points(size_t(vertices->GetNumElements()));
    for (size_t v = 0; v < points.size(); ++v) {
      const twVec3f p = *vertices->GetPoint(int(v));
      points[v] = {p.x, p.y, p.z};
    }
    std::vector<std::array<int, 3>> triples;
    for (int f = 0; f < faces->GetNumElements(); ++f)
      if (faces->IsElementUsed(f)) {
        const int* t = faces->GetFaceVertices(f);
        triples.push_back({t[0], t[1], t[2]});
      }
    return MeasureSoup(points, triples);
  }

private:
  TaskHost host_;
  const NoisySphere& soup_;
  int index_ = 0;
};

// --- CGAL ----------------------------------------------------------------------------------

#if TW_HAVE_CGAL
namespace PMP = CGAL::Polygon_mesh_processing;
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

CgalKernel::Plane_3 Plane()
{
  return CgalKernel::Plane_3(CgalKernel::Point_3(0, 0, 0),
                             CgalKernel::Vector_3(kPlaneNormal.x, kPlaneNormal.y, kPlaneNormal.z));
}

CgalMesh MakeCgal(const NoisySphere& soup)
{
  CgalMesh mesh;
  mesh.reserve(CgalMesh::size_type(soup.points.size()), CgalMesh::size_type(soup.faces.size() * 3 / 2),
               CgalMesh::size_type(soup.faces.size()));
  for (const twVec3f& p : soup.points)
    mesh.add_vertex(CgalKernel::Point_3(p.x, p.y, p.z));
  for (const auto& f : soup.faces)
    if (mesh.add_face(CgalMesh::Vertex_index(f[0]), CgalMesh::Vertex_index(f[1]), CgalMesh::Vertex_index(f[2])) ==
        CgalMesh::null_face())
      Fail("CGAL refused a face of the soup");
  return mesh;
}

Measure MeasureCgal(CgalMesh& mesh)
{
  std::vector<std::array<double, 3>> points;
  std::map<CgalMesh::Vertex_index, int> number;
  for (auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    number[v] = int(points.size());
    points.push_back({CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
  }
  std::vector<std::array<int, 3>> triples;
  for (auto f : mesh.faces()) {
    std::array<int, 3> t{};
    int k = 0;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
      if (k < 3)
        t[size_t(k++)] = number[v];
    triples.push_back(t);
  }
  return MeasureSoup(points, triples);
}
#endif

// --- Printing ------------------------------------------------------------------------------

void PrintRow(const char* method, const Timing& t, const Measure& m, const std::string& verdict)
{
  std::printf("  %-40s %10.1f ms %2d runs  pieces %d  faces %zu  area +%.6f -%.6f  border %.6f  %s\n", method, t.ms,
              t.runs, m.pieces, m.faces, m.areaPositive, m.areaNegative, m.borderLength, verdict.c_str());
  std::fflush(stdout);
}

[[maybe_unused]] bool Agree(const char* what, const Measure& ours, const Measure& theirs, double ourCut,
                            double theirCut)
{
  const double dp = Relative(ours.areaPositive, theirs.areaPositive);
  const double dn = Relative(ours.areaNegative, theirs.areaNegative);
  const double dc = Relative(ourCut, theirCut);
  const bool same = (theirs.areaPositive == 0 ? ours.areaPositive == 0 : dp <= kAgree) && dn <= kAgree && dc <= kAgree;
  std::printf("  %s vs CGAL: area + %.2e, area - %.2e, cut length %.2e relative (%s)\n", what, dp, dn, dc,
              same ? "agree to 1e-5" : "DIFFER");
  return same;
}

[[maybe_unused]] void PrintRatio(const char* what, double ours, double theirs, bool sound)
{
  const double ratio = ours / theirs;
  std::printf("  %-44s %6.2fx  (%s%s)\n", what, ratio, ratio <= 1.0 ? "goal met" : "goal missed",
              sound ? "" : "; result NOT SOUND");
}

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faces, kSeed, false);
  std::printf("Plane cut: noisy closed sphere, %zu faces, %zu vertices (made in %.0f ms); tilted plane through the "
              "centre, normal (%.3f, %.3f, %.3f), rectangle covering the sphere; at most %d runs per step\n",
              soup.faces.size(), soup.points.size(), MillisSince(made), kPlaneNormal.x, kPlaneNormal.y,
              kPlaneNormal.z, repeats);

  Ours ours(soup);
  struct Result {
    Timing time;
    Measure measure;
    bool sound = false;
  };
  auto runOurs = [&](int deleteSide, int pieces) {
    Result r;
    r.time = bench_run::Repeat(
        repeats, kRepeatBelowMs,
        [&] {
          ours.MakeMesh();
          return ours.Cut(deleteSide);
        },
        [&] {
          bool topology = false;
          r.measure = ours.Check(topology);
          r.sound = topology && r.measure.pieces == pieces;
        },
        [&] { ours.Drop(); });
    return r;
  };
  const Result both = runOurs(0, 2);
  PrintRow("ours fine cut, both sides kept", both.time, both.measure, both.sound ? "sound" : "NOT SOUND");
  const Result negative = runOurs(1, 1);
  PrintRow("ours fine cut, positive side deleted", negative.time, negative.measure,
           negative.sound ? "sound" : "NOT SOUND");

#if !TW_HAVE_CGAL
  std::printf("CGAL is not present: only our figures are printed.\n");
#else
  const auto built = Clock::now();
  const CgalMesh base = MakeCgal(soup);
  std::printf("(CGAL Surface_mesh built in %.0f ms)\n", MillisSince(built));
  auto runCgal = [&](bool split) {
    Result r;
    CgalMesh mesh;
    r.time = bench_run::Repeat(
        repeats, kRepeatBelowMs,
        [&] {
          mesh = base;
          const auto begin = Clock::now();
          if (split)
            PMP::split(mesh, Plane());
          else
            PMP::clip(mesh, Plane());
          return MillisSince(begin);
        },
        [&] {
          r.measure = MeasureCgal(mesh);
          r.sound = CGAL::is_valid_polygon_mesh(mesh);
        },
        [&] { mesh.clear(); });
    return r;
  };
  const Result split = runCgal(true);
  PrintRow("CGAL PMP::split", split.time, split.measure, split.sound ? "valid" : "INVALID");
  const Result clip = runCgal(false);
  PrintRow("CGAL PMP::clip (keeps the negative side)", clip.time, clip.measure, clip.sound ? "valid" : "INVALID");

  // A split's border runs along both sides of the cut; a clip's once.
  const bool agreeSplit = Agree("keep both", both.measure, split.measure, both.measure.borderLength / 2,
                                split.measure.borderLength / 2);
  const bool agreeClip = Agree("delete positive", negative.measure, clip.measure, negative.measure.borderLength,
                               clip.measure.borderLength);
  PrintRatio("ours keep both / CGAL split", both.time.ms, split.time.ms, both.sound && agreeSplit);
  PrintRatio("ours delete positive / CGAL clip", negative.time.ms, clip.time.ms, negative.sound && agreeClip);
#endif
  std::printf("\nGoal: no slower than CGAL in each (ratios <= 1.0x), every result sound and equal to CGAL's.\n");
  return 0;
}
