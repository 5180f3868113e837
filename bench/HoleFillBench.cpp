// Filling holes through the hole fill task (0x201A, operation 5: the
// desktop's Fill hole) against CGAL's hole filling in the same run:
// triangulate_hole (the triangulation alone) and
// triangulate_refine_and_fair_hole (triangulated, refined to the density
// around the hole, faired), both with their default parameters.
//
// The surfaces are made without noise so that the true surface is known:
// a geodesic sphere of radius 100 mm and a wavy height field, each of
// about a million faces, with holes of about 50, 200 and 1000 boundary
// edges cut out far from each other (HoledSurface).  Each hole is filled
// alone, on a fresh copy of the holed mesh per run (made untimed): for the
// task a real kernel mesh on the plain kernel host of the task tests with
// only that hole selected, for CGAL a Surface_mesh of the same soup with
// the border halfedge of the same hole, found by the same vertex.
//
// Per hole and method the figures are:
//  - the wall time of the fill, the best of a few runs while a run is
//    cheap;
//  - patch to surface: Hausdorff (max) and RMS distance from samples of the
//    new faces (a barycentric grid per face at the surface's edge length,
//    weighted by area) to the true surface;
//  - cap to patch: the same from samples of the faces that were cut out to
//    the nearest new face;
//    both over the diagonal of the surface's bounding box;
//  - the verdict: whether the hole closed, and for the task the mesh
//    topology checker of the mesh tests on the whole mesh after the run,
//    for CGAL is_valid_polygon_mesh.
// Then one run of operation 5 with every cut hole selected (on the sphere
// that is every hole, and the task takes its select-all rounds; the
// field's outer border stays unselected, so there it fills the selection).
//
// Goals, printed beside the ratios task / refine-and-fair: time at most
// 1.0x, fidelity no worse, every patch clean.  Nothing is asserted about
// time; a hole left open or a checker failure is printed as such.
//
// Quick runs: TW_BENCH_FACES=N makes surfaces of about N faces (the holes
// shrink with the square root of the face count, at least 12 edges);
// TW_BENCH_REPEATS=N runs each fill at most N times (default 3).  Without
// CGAL (TW_HAVE_CGAL) only the task's figures are printed.

#include "BenchRun.h"
#include "HoledSurface.h"
#include "MeshTopologyChecker.h"
#include "TaskHost.h"
#include "TriangleTree.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#if TW_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 1000000;
constexpr int kHoleEdges[] = {50, 200, 1000};
constexpr int kHoleFill = 0x201A;
constexpr int kFillSelected = 5;
using twTypeCode::kMeshes;
constexpr int kDefaultRepeats = 3;
// Runs are repeated only while a run is cheap.
constexpr double kRepeatBelowMs = 2000;

using Clock = bench_run::Clock;
using Triangle = HoledSurface::Triangle;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("HoleFillBench", what); }

using bench_run::EnvInt;
using bench_run::MillisSince;

// --- Fidelity ----------------------------------------------------------------------------------

struct Fidelity {
  double max = 0, rms = 0;  // over the surface's diagonal
  size_t samples = 0;
};

// Every triangle sampled on a barycentric grid no coarser than the
// surface's own edges (corners, sides and inside, and the centroid), each
// sample weighted by its share of the triangle's area: a patch of a few
// long slivers is judged over its whole area, as a patch of small faces
// is, and neither counts more for having more faces.
template <class Distance>
Fidelity Sampled(const std::vector<Triangle>& triangles, double spacing, double diagonal, const Distance& distance)
{
  Fidelity f;
  double sum = 0, weights = 0;
  for (const Triangle& t : triangles) {
    const double longest =
        std::max({(t[1] - t[0]).Length(), (t[2] - t[1]).Length(), (t[0] - t[2]).Length()});
    const int k = std::max(2, int(std::ceil(longest / spacing)));
    const double area = 0.5 * (t[1] - t[0]).Cross(t[2] - t[0]).Length();
    const double weight = area / ((k + 1) * (k + 2) / 2 + 1);
    auto sample = [&](const twVec3d& p) {
      const double d = distance(p);
      f.max = std::max(f.max, d);
      sum += weight * d * d;
      weights += weight;
      ++f.samples;
    };
    sample((t[0] + t[1] + t[2]) / 3.0);
    for (int i = 0; i <= k; ++i)
      for (int j = 0; i + j <= k; ++j)
        sample((t[0] * double(k - i - j) + t[1] * double(i) + t[2] * double(j)) / double(k));
  }
  if (weights > 0)
    f.rms = std::sqrt(sum / weights);
  f.max /= diagonal;
  f.rms /= diagonal;
  return f;
}

struct Result {
  const char* method = "";
  double ms = 0;
  int runs = 0;
  size_t patchFaces = 0;
  Fidelity toSurface, capToPatch;
  bool closed = false;
  bool clean = false;
  std::string verdict;
};

void Measure(const HoledSurface& surface, const HoledSurface::Hole& hole, const std::vector<Triangle>& patch,
             Result& result)
{
  result.patchFaces = patch.size();
  result.toSurface = Sampled(patch, surface.meanEdge, surface.diagonal,
                             [&](const twVec3d& p) { return surface.DistanceToSurface(p); });
  const TriangleTree tree(patch);
  if (tree.Empty()) {
    result.capToPatch.max = result.capToPatch.rms = HUGE_VAL;
    return;
  }
  result.capToPatch =
      Sampled(hole.cap, surface.meanEdge, surface.diagonal, [&](const twVec3d& p) { return tree.Distance(p); });
}

// Best time of a few runs on fresh copies; the measure of the first run's
// result.  `run` makes the copy untimed, fills and returns the fill's
// milliseconds; `measure` then looks at the copy the run left.
void Repeat(int repeats, Result& result, const std::function<double()>& run, const std::function<void()>& measure,
            const std::function<void()>& drop)
{
  result.ms = HUGE_VAL;
  for (int i = 0; i < repeats; ++i) {
    const double ms = run();
    result.ms = std::min(result.ms, ms);
    ++result.runs;
    if (i == 0)
      measure();
    drop();
    if (ms > kRepeatBelowMs)
      break;
  }
}

// --- The task ----------------------------------------------------------------------------------

class TaskFill {
public:
  TaskFill() : host_(64, 64)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    twTaskData* record = host_.NewRecord(kHoleFill);
    registered_ = dynamic_cast<twTaskDataMeshHoleFill*>(record) != nullptr;
    if (record)
      record->Release();
  }

  bool Registered() const { return registered_; }

  // The holed soup as a kernel mesh, topology built.
  twTriMesh* MakeMesh(const HoledSurface& s)
  {
    twTriMesh* mesh = host_.Meshes()->CreateMesh(++index_, kMeshes, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    vertices->Reserve(uint32_t(s.points.size()));
    for (const twVec3f& p : s.points)
      vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(27);
    faces->Reserve(uint32_t(s.faces.size()));
    for (const auto& f : s.faces)
      faces->SetFaceVertices(faces->AddElement(), f.data());
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
    return mesh;
  }

  void Drop() { host_.Meshes()->DeleteObject(index_, false); }

  static int HoleAt(twTriSet* faces, int vertex)
  {
    int hole = 0;
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole)) {
      const twHole* h = faces->GetHole(hole);
      if (h && std::find(h->vertices.begin(), h->vertices.end(), vertex) != h->vertices.end())
        return hole;
    }
    return 0;
  }

  // Runs operation 5 on the selection made; its milliseconds.
  double Fill(bool& answered)
  {
    auto* record = dynamic_cast<twTaskDataMeshHoleFill*>(host_.NewRecord(kHoleFill));
    if (!record)
      Fail("task 0x201A hands out no hole fill record");
    record->opCode = kFillSelected;
    const auto start = Clock::now();
    answered = host_.Run(kHoleFill, record);
    const double ms = MillisSince(start);
    record->Release();
    return ms;
  }

  // The faces the run made: every used face that is not the soup's face
  // at its index.
  static std::vector<Triangle> NewFaces(twTriMesh* mesh, const HoledSurface& s)
  {
    twTriSet* faces = mesh->GetTriSet();
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    std::vector<Triangle> patch;
    const int count = faces->GetNumElements();
    for (int f = 0; f < count; ++f) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* t = faces->GetFaceVertices(f);
      if (size_t(f) < s.faces.size() && t[0] == s.faces[f][0] && t[1] == s.faces[f][1] && t[2] == s.faces[f][2])
        continue;
      patch.push_back({twVec3d(*vertices->GetPoint(t[0])), twVec3d(*vertices->GetPoint(t[1])),
                       twVec3d(*vertices->GetPoint(t[2]))});
    }
    return patch;
  }

  static std::string Check(twTriMesh* mesh, bool& clean)
  {
    auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
    if (!impl) {
      clean = false;
      return "no kernel mesh";
    }
    const ::testing::AssertionResult verdict = CheckTopology(*impl);
    clean = bool(verdict);
    if (clean)
      return "checker clean";
    std::string message = verdict.message();
    message = message.substr(0, message.find('\n'));
    return "CHECKER: " + message.substr(0, 80);
  }

  Result OneHole(const HoledSurface& s, size_t h, int repeats)
  {
    const HoledSurface::Hole& hole = s.holes[h];
    Result result;
    result.method = "ours: 0x201A op 5";
    twTriMesh* mesh = nullptr;
    int holesBefore = 0;
    bool answered = false;
    Repeat(
        repeats, result,
        [&] {
          mesh = MakeMesh(s);
          twTriSet* faces = mesh->GetTriSet();
          const int id = HoleAt(faces, hole.boundaryVertex);
          if (id == 0)
            Fail("no hole through the hole's vertex on the kernel mesh");
          holesBefore = faces->GetNumHoles();
          faces->ClearHoleSelection();
          faces->SelectHole(id);
          return Fill(answered);
        },
        [&] {
          twTriSet* faces = mesh->GetTriSet();
          result.closed = faces->GetNumHoles() == holesBefore - 1 && HoleAt(faces, hole.boundaryVertex) == 0;
          Measure(s, hole, NewFaces(mesh, s), result);
          bool clean = false;
          result.verdict = std::string(result.closed ? "closed" : "LEFT OPEN") + ", " + Check(mesh, clean) +
                           (answered ? "" : ", task answered false");
          result.clean = clean && result.closed && answered;
        },
        [&] { Drop(); });
    return result;
  }

  // One run with every cut hole selected.
  std::string EveryHole(const HoledSurface& s, double& ms)
  {
    twTriMesh* mesh = MakeMesh(s);
    twTriSet* faces = mesh->GetTriSet();
    faces->ClearHoleSelection();
    for (const HoledSurface::Hole& hole : s.holes)
      faces->SelectHole(HoleAt(faces, hole.boundaryVertex));
    const int before = faces->GetNumHoles();
    bool answered = false;
    ms = Fill(answered);
    int open = 0;
    for (const HoledSurface::Hole& hole : s.holes)
      open += HoleAt(faces, hole.boundaryVertex) != 0;
    bool clean = false;
    const std::string verdict = std::to_string(int(s.holes.size()) - open) + " of " +
                                std::to_string(s.holes.size()) + " closed (holes " + std::to_string(before) +
                                " -> " + std::to_string(faces->GetNumHoles()) + "), " + Check(mesh, clean) +
                                (answered ? "" : ", task answered false");
    Drop();
    return verdict;
  }

private:
  TaskHost host_;
  bool registered_ = false;
  int index_ = 0;
};

// --- CGAL --------------------------------------------------------------------------------------

#if TW_HAVE_CGAL
namespace PMP = CGAL::Polygon_mesh_processing;
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

class CgalFill {
public:
  // Vertices and faces in the soup's order, so that a vertex keeps its
  // index.
  explicit CgalFill(const HoledSurface& s)
  {
    base_.reserve(CgalMesh::size_type(s.points.size()), CgalMesh::size_type(s.faces.size() * 3 / 2),
                  CgalMesh::size_type(s.faces.size()));
    for (const twVec3f& p : s.points)
      base_.add_vertex(CgalKernel::Point_3(p.x, p.y, p.z));
    for (const auto& f : s.faces)
      if (base_.add_face(CgalMesh::Vertex_index(f[0]), CgalMesh::Vertex_index(f[1]), CgalMesh::Vertex_index(f[2])) ==
          CgalMesh::null_face())
        Fail("CGAL refused a face of the soup");
  }

  Result OneHole(const HoledSurface& s, size_t h, int repeats, bool fair)
  {
    const HoledSurface::Hole& hole = s.holes[h];
    Result result;
    result.method = fair ? "CGAL triangulate_refine_and_fair_hole" : "CGAL triangulate_hole";
    CgalMesh mesh;
    std::vector<CgalMesh::Face_index> added;
    std::vector<CgalMesh::Halfedge_index> loop;
    bool ok = true;
    Repeat(
        repeats, result,
        [&] {
          mesh = base_;
          added.clear();
          loop.clear();
          CgalMesh::Halfedge_index border;
          for (CgalMesh::Halfedge_index he : CGAL::halfedges_around_target(
                   mesh.halfedge(CgalMesh::Vertex_index(hole.boundaryVertex)), mesh))
            if (mesh.is_border(he))
              border = he;
          if (border == CgalMesh::null_halfedge())
            Fail("no border halfedge at the hole's vertex");
          for (CgalMesh::Halfedge_index he : CGAL::halfedges_around_face(border, mesh))
            loop.push_back(he);
          const auto start = Clock::now();
          if (fair) {
            std::vector<CgalMesh::Vertex_index> vertices;
            ok = std::get<0>(PMP::triangulate_refine_and_fair_hole(mesh, border, std::back_inserter(added),
                                                                   std::back_inserter(vertices)));
          } else {
            PMP::triangulate_hole(mesh, border, std::back_inserter(added));
            ok = true;
          }
          return MillisSince(start);
        },
        [&] {
          result.closed = std::none_of(loop.begin(), loop.end(), [&](auto he) { return mesh.is_border(he); });
          std::vector<Triangle> patch;
          for (CgalMesh::Face_index f : added) {
            Triangle t;
            int k = 0;
            for (CgalMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
              const auto& p = mesh.point(v);
              if (k < 3)
                t[k] = twVec3d(p.x(), p.y(), p.z());
              ++k;
            }
            patch.push_back(t);
          }
          Measure(s, hole, patch, result);
          const bool valid = CGAL::is_valid_polygon_mesh(mesh);
          result.verdict = std::string(result.closed ? "closed" : "LEFT OPEN") + (valid ? ", valid" : ", INVALID") +
                           (ok ? "" : ", fairing failed");
          result.clean = result.closed && valid && ok;
        },
        [&] { mesh.clear(); });
    return result;
  }

private:
  CgalMesh base_;
};
#endif

// --- Printing ----------------------------------------------------------------------------------

void PrintRow(const Result& r)
{
  std::printf("  %-38s %10.1f %4d %9zu   %9.2e %9.2e   %9.2e %9.2e   %s\n", r.method, r.ms, r.runs, r.patchFaces,
              r.toSurface.max, r.toSurface.rms, r.capToPatch.max, r.capToPatch.rms, r.verdict.c_str());
}

#if TW_HAVE_CGAL
double Ratio(double ours, double theirs) { return theirs > 0 ? ours / theirs : HUGE_VAL; }

const char* Met(bool met) { return met ? "met" : "NOT met"; }

void PrintRatios(const Result& ours, const Result& fair)
{
  const double time = Ratio(ours.ms, fair.ms);
  const double ratios[] = {Ratio(ours.toSurface.max, fair.toSurface.max), Ratio(ours.toSurface.rms, fair.toSurface.rms),
                           Ratio(ours.capToPatch.max, fair.capToPatch.max),
                           Ratio(ours.capToPatch.rms, fair.capToPatch.rms)};
  const bool fidelity = std::all_of(std::begin(ratios), std::end(ratios), [](double r) { return r <= 1.0; });
  std::printf("  ours / refine-and-fair: time %.2fx (goal <= 1.0x: %s); fidelity %.2fx %.2fx | %.2fx %.2fx "
              "(goal no worse: %s); clean patch: %s\n",
              time, Met(time <= 1.0), ratios[0], ratios[1], ratios[2], ratios[3], Met(fidelity), Met(ours.clean));
}
#endif

void PrintHeader()
{
  std::printf("  %-38s %10s %4s %9s   %-19s   %-19s   %s\n", "method", "ms (best)", "runs", "new faces",
              "patch->surface", "cap->patch", "verdict");
  std::printf("  %-38s %10s %4s %9s   %9s %9s   %9s %9s\n", "", "", "", "", "Hd/diag", "RMS/diag", "Hd/diag",
              "RMS/diag");
}

void RunSurface(TaskFill& task, const HoledSurface& s, int repeats)
{
  std::printf("\n== %s: %d faces before the holes, %zu after; %zu vertices; bounding-box diagonal %.1f mm\n",
              s.name.c_str(), s.facesBeforeHoles, s.faces.size(), s.points.size(), s.diagonal);
#if TW_HAVE_CGAL
  const auto start = Clock::now();
  CgalFill cgal(s);
  std::printf("   (CGAL Surface_mesh built in %.0f ms)\n", MillisSince(start));
#endif
  for (size_t h = 0; h < s.holes.size(); ++h) {
    const HoledSurface::Hole& hole = s.holes[h];
    std::printf("\n %s, hole of ~%d boundary edges: %d edges cut, %zu faces in its cap\n", s.name.c_str(),
                hole.targetEdges, hole.edges, hole.cap.size());
    PrintHeader();
    const Result ours = task.OneHole(s, h, repeats);
    PrintRow(ours);
#if TW_HAVE_CGAL
    const Result plain = cgal.OneHole(s, h, repeats, false);
    PrintRow(plain);
    const Result fair = cgal.OneHole(s, h, repeats, true);
    PrintRow(fair);
    PrintRatios(ours, fair);
#endif
    std::fflush(stdout);
  }
  double ms = 0;
  const std::string verdict = task.EveryHole(s, ms);
  std::printf("\n %s, every cut hole selected, one op 5 run: %.1f ms; %s\n", s.name.c_str(), ms, verdict.c_str());
  std::fflush(stdout);
}

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  std::vector<int> holeEdges;
  for (int edges : kHoleEdges)
    holeEdges.push_back(std::max(12, int(std::lround(edges * std::sqrt(double(faces) / kDefaultFaces)))));

  TaskFill task;
  std::printf("Hole fill: surfaces of ~%d faces, holes of ~%d, %d and %d edges, at most %d runs per fill\n", faces,
              holeEdges[0], holeEdges[1], holeEdges[2], repeats);
#if !TW_HAVE_CGAL
  std::printf("CGAL with Eigen is not present: only the task's figures are printed.\n");
#endif
  if (!task.Registered()) {
    std::printf("Task 0x%x is not registered: nothing to measure.\n", kHoleFill);
    return 0;
  }
  const auto start = Clock::now();
  const HoledSurface sphere = HoledSurface::Sphere(faces, holeEdges);
  std::printf("(sphere made in %.0f ms)\n", MillisSince(start));
  RunSurface(task, sphere, repeats);
  const auto fieldStart = Clock::now();
  const HoledSurface field = HoledSurface::WavyField(faces, holeEdges);
  std::printf("\n(wavy field made in %.0f ms)\n", MillisSince(fieldStart));
  RunSurface(task, field, repeats);
  std::printf("\nGoals: time <= 1.0x refine-and-fair, fidelity no worse than it, every patch clean.\n");
  return 0;
}
