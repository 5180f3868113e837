// Cutting a scanned closed surface in two along a plane through its
// centre, through the kernel's tasks, against CGAL in the same run.  The
// surface is MeshBench's noisy 1M sphere with no holes cut out, made a real
// kernel mesh on the plain kernel host of the task tests (topology and
// vertex normals built untimed, as a loaded model has them).
//
//  (a) Cut by a selection border: the faces whose centroid lies on the
//      positive side of the plane are selected (untimed), then the cut
//      mesh task (0x2016) runs operation 0.  Against PMP::split by the same
//      plane (the cut, with the plane's crossings inserted) and PMP::clip
//      (one side kept), each on a fresh copy of a Surface_mesh of the same
//      soup.
//  (b) Cut by a plane section walk: a scan over the faces for the first one
//      the plane crosses, a start point on the plane inside it, then the
//      plane-mesh intersection task (0x2007) operation 4, the closed cross
//      section, timed apart (crossings per walk printed).  Against
//      Polygon_mesh_slicer with its AABB tree over the edges, the tree
//      build printed apart.  Then, with the tests' curve manager loaded,
//      the same walk makes a curve (createCurve) and the cut task's
//      operation 3 imprints it, selects its region and cuts; against
//      PMP::split again.
//
// Every result is checked untimed before its figures count: the mesh
// topology checker and the rebuild oracle of the mesh tests on our cut
// meshes, the number of pieces (faces joined across edges) and of border
// loops on both sides, an empty face selection after our cuts, and the
// length of our section against the slicer's.  A fast wrong answer is
// printed as such.  Nothing here asserts anything about time; the goal
// printed beside each ratio is "no slower than CGAL".
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces;
// TW_BENCH_REPEATS=N runs each timed step at most N times (default 3, and
// only while a run is cheap).  Without CGAL (TW_HAVE_CGAL) only our figures
// are printed; without the tests' curve manager (TW_TEST_CURVES_PLUGIN)
// the imprint-and-cut step says that it waits for one.

#include "BenchRun.h"
#include "MeshFixture.h"
#include "MeshRebuildOracle.h"
#include "MeshTopologyChecker.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCutMesh.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"

#if TW_HAVE_CGAL
#include <CGAL/AABB_halfedge_graph_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 1000000;
constexpr uint32_t kSeed = 20240;  // MeshBench's 1M sphere
constexpr int kDefaultRepeats = 3;
constexpr double kRepeatBelowMs = 2000;
constexpr int kMeshes = 0x12000000;
constexpr int kSectionTask = twTaskDataPlaneMeshIntersection::kTaskId;
constexpr int kCutTask = twTaskDataCutMesh::kTaskId;
constexpr int kCutBySelection = 0, kImprintRegionCut = 3;
constexpr int kCrossSection = 4;
constexpr int kFacePoint = 3;

// Tilted so that the plane follows neither the rings nor the meridians of
// the sphere's triangulation and meets no pole.
const twVec3d kPlaneNormal = twVec3d(0.27, 0.43, 0.86).Normalized();
const twVec3d kPlaneOrigin(0.0, 0.0, 0.0);

using Clock = bench_run::Clock;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("CutMeshBench", what); }

using bench_run::EnvInt;
using bench_run::MillisSince;

double SignedDistance(const twVec3f& p)
{
  return (twVec3d(p.x, p.y, p.z) - kPlaneOrigin).Dot(kPlaneNormal);
}

using bench_run::Timing;

Timing Repeat(int repeats, const std::function<double()>& run, const std::function<void()>& check,
              const std::function<void()>& drop)
{
  return bench_run::Repeat(repeats, kRepeatBelowMs, run, check, drop);
}

// What a user would notice about a cut surface.
struct Shape {
  int pieces = 0;
  int loops = 0;
  size_t faces = 0;
  size_t vertices = 0;
};

// A closed polyline's length; `closed` adds the side from the last point
// back to the first.
double PolylineLength(const std::vector<twVec3d>& points, bool closed)
{
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i)
    length += (points[i] - points[i - 1]).Length();
  if (closed && points.size() > 2)
    length += (points.front() - points.back()).Length();
  return length;
}

// --- Ours ----------------------------------------------------------------------------------

class Ours {
public:
  Ours(const NoisySphere& soup, const std::vector<std::string>& modules) : host_(64, 64, modules), soup_(soup)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    sectionRegistered_ = Registered<twTaskDataPlaneMeshIntersection>(kSectionTask);
    cutRegistered_ = Registered<twTaskDataCutMesh>(kCutTask);
  }

  bool SectionRegistered() const { return sectionRegistered_; }
  bool CutRegistered() const { return cutRegistered_; }
  twCurveMgr* Curves() { return host_.Database()->GetCurveMgr(); }

  // The soup as a kernel mesh, topology and vertex normals built.
  twTriMesh* MakeMesh()
  {
    twTriMesh* mesh = SoupMesh::Load(*host_.Meshes(), ++index_, soup_.points, soup_.faces);
    if (!mesh)
      bench_run::Fail("CutMeshBench", "the mesh manager made no mesh");
    return mesh;
  }

  int MeshIndex() const { return index_; }
  void Drop() { host_.Meshes()->DeleteObject(index_, false); }

  // The faces whose centroid lies on the positive side.
  void SelectPositiveSide(twTriMesh* mesh)
  {
    std::set<int> side;
    for (size_t f = 0; f < soup_.faces.size(); ++f) {
      const auto& t = soup_.faces[f];
      const twVec3f c = (soup_.points[t[0]] + soup_.points[t[1]] + soup_.points[t[2]]) / 3.0f;
      if (SignedDistance(c) > 0)
        side.insert(side.end(), int(f));
    }
    mesh->GetTriSet()->SelectElementSet(side, false);
  }

  bool Cut(int opCode, int curveIndex, double& ms)
  {
    auto* record = dynamic_cast<twTaskDataCutMesh*>(host_.NewRecord(kCutTask));
    if (!record)
      Fail("task 0x2016 hands out no cut record");
    record->opCode = opCode;
    record->curveIndex = curveIndex;
    record->tolerance = 0.0;
    const auto start = Clock::now();
    const bool answered = host_.Run(kCutTask, record);
    ms = MillisSince(start);
    record->Release();
    return answered;
  }

  // The first face the plane crosses, and a point on the plane inside it:
  // the middle of the segment the plane cuts from the face.  What a tool
  // without a pick would do.  False when the plane misses the mesh.
  bool FindStart(twTriMesh* mesh, ConstrainedPointEx& start)
  {
    twTriSet* faces = mesh->GetTriSet();
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    const int count = faces->GetNumElements();
    for (int f = 0; f < count; ++f) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* t = faces->GetFaceVertices(f);
      twVec3d p[3];
      double d[3];
      for (int k = 0; k < 3; ++k) {
        const twVec3f* q = vertices->GetPoint(t[k]);
        p[k] = twVec3d(q->x, q->y, q->z);
        d[k] = (p[k] - kPlaneOrigin).Dot(kPlaneNormal);
      }
      const bool above = d[0] > 0 || d[1] > 0 || d[2] > 0;
      const bool below = d[0] < 0 || d[1] < 0 || d[2] < 0;
      if (!above || !below)
        continue;
      // Barycentric weights of the two side crossings, averaged.
      double w[3] = {0, 0, 0};
      int crossings = 0;
      for (int k = 0; k < 3 && crossings < 2; ++k) {
        const int j = (k + 1) % 3;
        if ((d[k] > 0) == (d[j] > 0) || d[k] == d[j])
          continue;
        const double s = d[k] / (d[k] - d[j]);
        w[k] += 0.5 * (1.0 - s);
        w[j] += 0.5 * s;
        ++crossings;
      }
      if (crossings < 2)
        continue;
      const twVec3d at = p[0] * w[0] + p[1] * w[1] + p[2] * w[2];
      start = ConstrainedPointEx();
      start.point.kind = kFacePoint;
      start.point.meshId = index_;
      start.point.element = f;
      start.point.face = {float(w[0]), float(w[1])};
      start.position[0] = float(at.x);
      start.position[1] = float(at.y);
      start.position[2] = float(at.z);
      return true;
    }
    return false;
  }

  // Operation 4 from the start point; the polyline it left (start first).
  bool Section(const ConstrainedPointEx& start, bool createCurve, std::vector<twVec3d>& polyline, int& curveIndex,
               double& ms)
  {
    auto* record = dynamic_cast<twTaskDataPlaneMeshIntersection*>(host_.NewRecord(kSectionTask));
    if (!record)
      Fail("task 0x2007 hands out no plane-mesh record");
    record->opCode = kCrossSection;
    record->start = start;
    record->plane = twPlane3d(kPlaneOrigin, kPlaneNormal);
    record->createCurve = createCurve;
    const auto begin = Clock::now();
    const bool answered = host_.Run(kSectionTask, record);
    ms = MillisSince(begin);
    polyline.clear();
    for (const ConstrainedPointEx& p : record->result)
      polyline.emplace_back(p.position[0], p.position[1], p.position[2]);
    curveIndex = record->curveIndex;
    record->Release();
    return answered;
  }

  static Shape Measure(twTriMesh* mesh)
  {
    Shape shape;
    twTriSet* faces = mesh->GetTriSet();
    shape.faces = size_t(faces->GetNumLiveElements());
    shape.vertices = size_t(mesh->GetPointSetSlot(0)->GetNumLiveElements());
    shape.loops = faces->GetNumHoles();
    const int count = faces->GetNumElements();
    std::vector<char> seen(size_t(count), 0);
    std::vector<int> stack;
    for (int f = 0; f < count; ++f) {
      if (seen[f] || !faces->IsElementUsed(f))
        continue;
      ++shape.pieces;
      seen[f] = 1;
      stack.push_back(f);
      while (!stack.empty()) {
        const int g = stack.back();
        stack.pop_back();
        const int* across = faces->GetFaceNeighbours(g);
        for (int k = 0; k < 3; ++k)
          if (across[k] >= 0 && !seen[across[k]]) {
            seen[across[k]] = 1;
            stack.push_back(across[k]);
          }
      }
    }
    return shape;
  }

  // The topology checker and the rebuild oracle; "" when both agree.
  std::string Verdict(twTriMesh* mesh)
  {
    auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
    if (!impl)
      return "no kernel mesh";
    const ::testing::AssertionResult checked = CheckTopology(*impl);
    if (!checked)
      return "CHECKER: " + FirstLine(checked.message());
    const ::testing::AssertionResult rebuilt = MatchesRebuild(oracleKernel_, *impl);
    if (!rebuilt)
      return "REBUILD: " + FirstLine(rebuilt.message());
    return "";
  }

private:
  template <class Record>
  bool Registered(int task)
  {
    twTaskData* record = host_.NewRecord(task);
    const bool ours = dynamic_cast<Record*>(record) != nullptr;
    if (record)
      record->Release();
    return ours;
  }

  static std::string FirstLine(const std::string& text) { return text.substr(0, std::min(text.find('\n'), size_t(100))); }

  TaskHost host_;
  MeshKernel oracleKernel_;
  const NoisySphere& soup_;
  bool sectionRegistered_ = false;
  bool cutRegistered_ = false;
  int index_ = 0;
};

// --- CGAL ----------------------------------------------------------------------------------

#if TW_HAVE_CGAL
namespace PMP = CGAL::Polygon_mesh_processing;
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;
using CgalPlane = CgalKernel::Plane_3;
using EdgePrimitive = CGAL::AABB_halfedge_graph_segment_primitive<CgalMesh>;
using EdgeTree = CGAL::AABB_tree<CGAL::AABB_traits<CgalKernel, EdgePrimitive>>;
using Slicer = CGAL::Polygon_mesh_slicer<CgalMesh, CgalKernel>;

CgalPlane Plane()
{
  return CgalPlane(CgalKernel::Point_3(kPlaneOrigin.x, kPlaneOrigin.y, kPlaneOrigin.z),
                   CgalKernel::Vector_3(kPlaneNormal.x, kPlaneNormal.y, kPlaneNormal.z));
}

class Cgal {
public:
  explicit Cgal(const NoisySphere& soup)
  {
    base_.reserve(CgalMesh::size_type(soup.points.size()), CgalMesh::size_type(soup.faces.size() * 3 / 2),
                  CgalMesh::size_type(soup.faces.size()));
    for (const twVec3f& p : soup.points)
      base_.add_vertex(CgalKernel::Point_3(p.x, p.y, p.z));
    for (const auto& f : soup.faces)
      if (base_.add_face(CgalMesh::Vertex_index(f[0]), CgalMesh::Vertex_index(f[1]), CgalMesh::Vertex_index(f[2])) ==
          CgalMesh::null_face())
        Fail("CGAL refused a face of the soup");
  }

  CgalMesh& Base() { return base_; }

  static Shape Measure(CgalMesh& mesh, bool& valid)
  {
    Shape shape;
    shape.faces = mesh.number_of_faces();
    shape.vertices = mesh.number_of_vertices();
    auto components = mesh.add_property_map<CgalMesh::Face_index, std::size_t>("f:cut_bench_component").first;
    shape.pieces = int(PMP::connected_components(mesh, components));
    mesh.remove_property_map(components);
    std::vector<CgalMesh::Halfedge_index> cycles;
    PMP::extract_boundary_cycles(mesh, std::back_inserter(cycles));
    shape.loops = int(cycles.size());
    valid = CGAL::is_valid_polygon_mesh(mesh);
    return shape;
  }

private:
  CgalMesh base_;
};
#endif

// --- Printing ------------------------------------------------------------------------------

void PrintHeader()
{
  std::printf("  %-44s %10s %4s %7s %7s %9s %9s   %s\n", "method", "ms (best)", "runs", "pieces", "loops", "faces",
              "vertices", "verdict");
}

void PrintRow(const char* method, const Timing& t, const Shape& s, const std::string& verdict)
{
  std::printf("  %-44s %10.1f %4d %7d %7d %9zu %9zu   %s\n", method, t.ms, t.runs, s.pieces, s.loops, s.faces,
              s.vertices, verdict.c_str());
  std::fflush(stdout);
}

[[maybe_unused]] void PrintRatio(const char* what, double ours, double theirs, bool sound)
{
  const double ratio = theirs > 0 ? ours / theirs : HUGE_VAL;
  std::printf("  %-58s %6.2fx  (goal <= 1.0x: %s%s)\n", what, ratio, ratio <= 1.0 ? "met" : "NOT met",
              sound ? "" : "; the result is WRONG, the figure does not count");
  std::fflush(stdout);
}

std::string Expect(const Shape& s, int pieces, int loops)
{
  std::string verdict;
  if (s.pieces != pieces)
    verdict += std::to_string(s.pieces) + " PIECES, expected " + std::to_string(pieces) + "; ";
  if (s.loops != loops)
    verdict += std::to_string(s.loops) + " LOOPS, expected " + std::to_string(loops) + "; ";
  return verdict;
}

// --- (a) -----------------------------------------------------------------------------------

struct Figures {
  double ours = HUGE_VAL;
  bool sound = false;
};

Figures CutBySelection(Ours& ours, int repeats)
{
  std::printf("\n(a) Cut by a selection border: the faces on the positive side selected, 0x2016 op 0\n");
  PrintHeader();
  Figures figures;
  if (!ours.CutRegistered()) {
    std::printf("  task 0x2016 is not registered: our side waits for it.\n");
    return figures;
  }
  twTriMesh* mesh = nullptr;
  bool answered = false;
  Shape shape;
  std::string verdict;
  const Timing t = Repeat(
      repeats,
      [&] {
        mesh = ours.MakeMesh();
        ours.SelectPositiveSide(mesh);
        double ms = 0;
        answered = ours.Cut(kCutBySelection, 0, ms);
        return ms;
      },
      [&] {
        shape = Ours::Measure(mesh);
        verdict = Expect(shape, 2, 2);
        if (!answered)
          verdict += "ANSWERED FALSE; ";
        if (!mesh->GetTriSet()->GetSelectedElements()->empty())
          verdict += "FACES LEFT SELECTED; ";
        const std::string topology = ours.Verdict(mesh);
        verdict += topology;
        figures.sound = verdict.empty();
        if (topology.empty())
          verdict += "checker clean, matches rebuild";
      },
      [&] { ours.Drop(); });
  figures.ours = t.ms;
  PrintRow("ours: 0x2016 op 0", t, shape, verdict);
  return figures;
}

// --- (b) -----------------------------------------------------------------------------------

struct SectionFigures {
  double scan = HUGE_VAL;
  double walk = HUGE_VAL;
  double walkAndCut = HUGE_VAL;
  double length = 0;
  size_t crossings = 0;
  bool walked = false;
  bool cutSound = false;
};

SectionFigures CutBySection(Ours& ours, int repeats)
{
  std::printf("\n(b) Cut by a plane section walk: scan for a start face, 0x2007 op 4, then imprint, region and "
              "cut (0x2016 op 3)\n");
  SectionFigures figures;
  if (!ours.SectionRegistered()) {
    std::printf("  task 0x2007 is not registered: our side waits for it.\n");
    return figures;
  }
  twTriMesh* mesh = ours.MakeMesh();
  const Shape whole = Ours::Measure(mesh);
  if (whole.pieces != 1 || whole.loops != 0)
    Fail("the sphere is not one closed piece: " + std::to_string(whole.pieces) + " pieces, " +
         std::to_string(whole.loops) + " holes");
  ConstrainedPointEx start;
  bool found = false;
  Timing scan;
  for (int i = 0; i < repeats; ++i) {
    const auto begin = Clock::now();
    found = ours.FindStart(mesh, start);
    scan.ms = std::min(scan.ms, MillisSince(begin));
    ++scan.runs;
  }
  if (!found)
    Fail("the plane crosses no face of the sphere");
  figures.scan = scan.ms;
  std::printf("  scan for a start face: %.3f ms (best of %d), face %d\n", scan.ms, scan.runs, start.point.element);

  std::vector<twVec3d> polyline;
  bool answered = false;
  int unusedCurve = 0;
  Timing walk;
  for (int i = 0; i < repeats; ++i) {
    double ms = 0;
    answered = ours.Section(start, false, polyline, unusedCurve, ms);
    walk.ms = std::min(walk.ms, ms);
    ++walk.runs;
    if (ms > kRepeatBelowMs)
      break;
  }
  figures.walk = walk.ms;
  figures.walked = answered && polyline.size() > 2;
  figures.length = PolylineLength(polyline, true);
  const size_t crossings = polyline.empty() ? 0 : polyline.size() - 1;
  figures.crossings = crossings;
  std::printf("  ours: 0x2007 op 4 walk: %.1f ms (best of %d), %s, %zu crossings per walk (%.0f per ms), section "
              "length %.4f mm (2 pi r at r = 100: %.4f)\n",
              walk.ms, walk.runs, answered ? "closed" : "ANSWERED FALSE (open)", crossings,
              walk.ms > 0 ? crossings / walk.ms : 0.0, figures.length, 2.0 * 3.14159265358979323846 * 100.0);
  ours.Drop();
  std::fflush(stdout);

  twCurveMgr* curves = ours.Curves();
  if (!curves || !ours.CutRegistered()) {
    std::printf("  imprint, region and cut (0x2016 op 3): waits for the tests' curve manager%s.\n",
                ours.CutRegistered() ? "" : " and task 0x2016");
    return figures;
  }
  PrintHeader();
  Shape shape;
  // What went wrong in the latest run, and the verdict on the first one.
  std::string runFaults, verdict;
  double curveMs = 0, cutMs = 0;
  const Timing t = Repeat(
      repeats,
      [&] {
        mesh = ours.MakeMesh();
        ConstrainedPointEx from;
        if (!ours.FindStart(mesh, from))
          Fail("the plane crosses no face of the sphere");
        std::vector<twVec3d> loop;
        int curve = 0;
        double ms = 0;
        runFaults.clear();
        if (!ours.Section(from, true, loop, curve, ms))
          runFaults += "SECTION CURVE FAILED; ";
        curveMs = ms;
        curves->SelectObject(curve, false);
        double cut = 0;
        if (!ours.Cut(kImprintRegionCut, curve, cut))
          runFaults += "CUT ANSWERED FALSE; ";
        cutMs = cut;
        return ms + cut;
      },
      [&] {
        shape = Ours::Measure(mesh);
        verdict = runFaults + Expect(shape, 2, 2);
        if (!mesh->GetTriSet()->GetSelectedElements()->empty())
          verdict += "FACES LEFT SELECTED; ";
        const std::string topology = ours.Verdict(mesh);
        verdict += topology;
        figures.cutSound = verdict.empty();
        if (topology.empty())
          verdict += "checker clean, matches rebuild";
        char split[96];
        std::snprintf(split, sizeof split, " (first run: op 4 with curve %.1f ms + op 3 %.1f ms)", curveMs, cutMs);
        verdict += split;
      },
      [&] { ours.Drop(); });
  figures.walkAndCut = t.ms;
  PrintRow("ours: 0x2007 op 4 (curve) + 0x2016 op 3", t, shape, verdict);
  return figures;
}

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faces, kSeed, false);
  std::printf("Cut mesh: noisy sphere without holes, %zu faces, %zu vertices (made in %.0f ms); plane through the "
              "centre, normal (%.3f, %.3f, %.3f); at most %d runs per step\n",
              soup.faces.size(), soup.points.size(), MillisSince(made), kPlaneNormal.x, kPlaneNormal.y,
              kPlaneNormal.z, repeats);

  std::vector<std::string> modules;
#ifdef TW_TEST_CURVES_PLUGIN
  modules.push_back(TW_TEST_CURVES_PLUGIN);
#endif
  Ours ours(soup, modules);
#if !TW_HAVE_CGAL
  std::printf("CGAL is not present: only our figures are printed.\n");
#else
  const auto built = Clock::now();
  Cgal cgal(soup);
  std::printf("(CGAL Surface_mesh built in %.0f ms)\n", MillisSince(built));
#endif

  const Figures a = CutBySelection(ours, repeats);
#if TW_HAVE_CGAL
  CgalMesh mesh;
  Shape shape;
  bool valid = false;
  const Timing split = Repeat(
      repeats,
      [&] {
        mesh = cgal.Base();
        const auto begin = Clock::now();
        PMP::split(mesh, Plane());
        return MillisSince(begin);
      },
      [&] { shape = Cgal::Measure(mesh, valid); },
      [&] { mesh.clear(); });
  const bool splitSound = valid && shape.pieces == 2 && shape.loops == 2;
  PrintRow("CGAL PMP::split by the plane", split, shape,
           Expect(shape, 2, 2) + (valid ? "valid polygon mesh" : "INVALID polygon mesh"));
  const Timing clip = Repeat(
      repeats,
      [&] {
        mesh = cgal.Base();
        const auto begin = Clock::now();
        PMP::clip(mesh, Plane());
        return MillisSince(begin);
      },
      [&] { shape = Cgal::Measure(mesh, valid); },
      [&] { mesh.clear(); });
  PrintRow("CGAL PMP::clip by the plane", clip, shape,
           Expect(shape, 1, 1) + (valid ? "valid polygon mesh" : "INVALID polygon mesh"));
  if (a.ours < HUGE_VAL) {
    PrintRatio("ours op 0 / CGAL split", a.ours, split.ms, a.sound && splitSound);
    PrintRatio("ours op 0 / CGAL clip", a.ours, clip.ms, a.sound);
  }
#endif

  const SectionFigures b = CutBySection(ours, repeats);
#if TW_HAVE_CGAL
  const auto treeBegin = Clock::now();
  EdgeTree tree(edges(cgal.Base()).first, edges(cgal.Base()).second, cgal.Base());
  tree.build();
  const double treeMs = MillisSince(treeBegin);
  Slicer slicer(cgal.Base(), tree);
  std::vector<std::vector<CgalKernel::Point_3>> polylines;
  Timing slice;
  for (int i = 0; i < repeats; ++i) {
    polylines.clear();
    const auto begin = Clock::now();
    slicer(Plane(), std::back_inserter(polylines));
    slice.ms = std::min(slice.ms, MillisSince(begin));
    ++slice.runs;
  }
  double cgalLength = 0;
  size_t cgalPoints = 0;
  for (const auto& line : polylines) {
    std::vector<twVec3d> points;
    for (const auto& p : line)
      points.emplace_back(p.x(), p.y(), p.z());
    // The slicer repeats the first point at the end of a closed polyline.
    cgalLength += PolylineLength(points, false);
    cgalPoints += line.size();
  }
  std::printf("  CGAL Polygon_mesh_slicer: AABB tree over the edges built in %.1f ms; slice %.1f ms (best of %d), "
              "%zu polyline(s), %zu points, length %.4f mm\n",
              treeMs, slice.ms, slice.runs, polylines.size(), cgalPoints, cgalLength);
  if (b.walk < HUGE_VAL) {
    const double difference = cgalLength > 0 ? std::fabs(b.length - cgalLength) / cgalLength : HUGE_VAL;
    // One closed polyline, its first point repeated at its end.
    const bool sameCrossings = polylines.size() == 1 && b.crossings + 1 == cgalPoints;
    const bool sectionSound = b.walked && sameCrossings && difference < 1e-5;
    std::printf("  section ours vs CGAL: length relative difference %.2e (%s); crossings %zu vs %zu (%s)\n",
                difference, difference < 1e-5 ? "agree" : "DIFFER", b.crossings,
                cgalPoints > 0 ? cgalPoints - 1 : 0, sameCrossings ? "agree" : "DIFFER");
    PrintRatio("ours op 4 walk / CGAL slice (tree apart)", b.walk, slice.ms, sectionSound);
    PrintRatio("ours scan + op 4 walk / CGAL tree build + slice", b.scan + b.walk, treeMs + slice.ms, sectionSound);
  }
  if (b.walkAndCut < HUGE_VAL)
    PrintRatio("ours scan + op 4 (curve) + op 3 / CGAL split", b.scan + b.walkAndCut, split.ms,
               b.cutSound && splitSound);
#endif
  std::printf("\nGoal: no slower than CGAL in each (ratios <= 1.0x), every result sound.\n");
  return 0;
}
