// Fitting a scan onto a reference surface through twMesh's morphing task
// (0x202C) on the kernel host of the task tests, against the plain ways to
// the same answers in the same run.
//
// (a) Morphing: operations 0, 2 and 4 (create the tentacles, attach and
//     relax them, move the vertices onto them) of the noisy sphere of the
//     mesh benchmark (closed, about 500k vertices) onto a perturbed sphere of
//     about a million faces, against moving each vertex to the target's
//     GetClosestSurfacePoint and updating the normals.  Both clocks include
//     building the target's vertex tree.  Unclocked, CGAL's AABB tree over
//     the target judges both results: distance of every vertex from the
//     target (RMS, max; the goal is 1e-5 of the target's diagonal), travel
//     beyond the closest point, unattached vertices, faces turned over.
// (b) Signed distances: operation 15 (displacement on, closest-point
//     refinement) of a million source vertices against a million-face
//     target that crosses them, against CGAL's AABB tree closest points
//     signed by the normal of the face they lie on (tree build clocked).
//     Both statistics are printed beside each other.
//
// Quick runs: TW_BENCH_FACES=N sets the target's faces (default about a
// million; the source of (a) has as many faces, the source of (b) twice
// as many).  Nothing is asserted about time; the goals are printed beside
// the ratios: at most 3 times the closest-point loop for (a), no slower
// than CGAL for (b).

#include "BenchRun.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#if TW_HAVE_CGAL
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 1000000;
constexpr uint32_t kSourceSeed = 20240;  // the mesh benchmark's sphere
constexpr uint32_t kTargetSeed = 7331;
constexpr int kMorphTask = twTaskDataCMeshMorph::kTaskId;
constexpr int kSourceScope = 1;
constexpr int kTentacles = 47;
constexpr int kDistances = 50;
constexpr int kPositions = 27;
constexpr double kMorphGoal = 3.0;
constexpr double kDistanceGoal = 1.0;
constexpr double kReach = 1e-5;

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("MorphMeshBench", what); }

struct Soup {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;
};

Soup SphereOf(int faces, uint32_t seed)
{
  NoisySphere sphere = NoisySphere::OfFaces(faces, seed, false);
  return {std::move(sphere.points), std::move(sphere.faces)};
}

// A smooth bump pattern of `amplitude` (relative) over the sphere, so the
// target is not a scaled copy of the source.
Soup Perturbed(Soup soup, double amplitude)
{
  for (twVec3f& p : soup.points) {
    const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    if (r <= 0)
      continue;
    const double theta = std::acos(std::clamp(double(p.z) / r, -1.0, 1.0));
    const double phi = std::atan2(double(p.y), double(p.x));
    const double scale = 1.0 + amplitude * std::sin(3 * theta) * std::cos(2 * phi);
    p = twVec3f(float(p.x * scale), float(p.y * scale), float(p.z * scale));
  }
  return soup;
}

double Diagonal(const std::vector<twVec3f>& points)
{
  twVec3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (const twVec3f& p : points) {
    lo = twVec3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = twVec3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  const twVec3f d = hi - lo;
  return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
}

std::vector<twVec3f> LivePositions(twTriMesh* mesh)
{
  std::vector<twVec3f> out;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int i = 0; i < vertices->GetNumElements(); ++i)
    if (vertices->IsElementUsed(i))
      out.push_back(*vertices->GetPoint(i));
  return out;
}

std::vector<twVec3f> FaceNormals(twTriMesh* mesh)
{
  std::vector<twVec3f> out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f))
      out.push_back(mesh->GetFaceNormal(f));
  return out;
}

// The target's vertex tree is built by the first query after it was
// dropped: both clocks pay for it.
void DropVertexTree(twTriMesh* mesh) { mesh->GetPointSetSlot(0)->ResetTransforms(); }

class Host {
public:
  Host() : host_(64, 64, {TW_MESH_PLUGIN})
  {
    if (!host_.Started())
      Fail("the kernel did not start");
  }
  twTriMesh* Load(int index, const Soup& soup)
  {
    twTriMesh* mesh = SoupMesh::Load(*host_.Meshes(), index, soup.points, soup.faces);
    if (!mesh)
      Fail("the mesh manager made no mesh");
    return mesh;
  }
  void Designate(int source, int target)
  {
    host_.Meshes()->SetPrimaryMeshIndex(source);
    host_.Meshes()->SetSecondaryMeshIndex(target);
  }
  double Run(int operation, bool displacement = false, unsigned refine = 1)
  {
    auto* record = dynamic_cast<twTaskDataCMeshMorph*>(host_.NewRecord(kMorphTask));
    if (!record)
      Fail("twMesh registers no morphing task 0x202C");
    record->opCode = kSourceScope;
    record->operation = operation;
    record->computeDisplacement = displacement;
    record->refineMode = refine;
    const auto start = Clock::now();
    const bool answered = host_.Run(kMorphTask, record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail("task 0x202C answered false for operation " + std::to_string(operation));
    return ms;
  }
  twDataBaseMgr* Database() { return host_.Database(); }
  twSurfaceMgr* Meshes() { return host_.Meshes(); }

private:
  TaskHost host_;
};

// Moves every vertex of the mesh to the target's closest surface point
// found from its nearest vertex, as a caller without tentacles would.
double ClosestPointLoop(Host& host, twTriMesh* mesh, twTriMesh* target, float tolerance)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twDataBaseMgr* database = host.Database();
  const auto start = Clock::now();
  int missed = 0;
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    if (!vertices->IsElementUsed(i))
      continue;
    const twVec3f p = *vertices->GetPoint(i);
    const ConstrainedPoint s = target->GetClosestSurfacePoint(&p, tolerance, false);
    float at[3];
    if (s.kind == 255 || !database->GetPickPosition(&s, at, 0, true)) {
      ++missed;
      continue;
    }
    vertices->SetPointXYZ(i, at[0], at[1], at[2]);
  }
  mesh->UpdateNormals(true, true, true);
  const double ms = MillisSince(start);
  if (missed)
    std::printf("    (the closest-point loop found nothing for %d vertices)\n", missed);
  return ms;
}

int Unattached(twTriMesh* mesh)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const auto* tentacles = static_cast<const ConstrainedPointEx*>(vertices->GetAttributeData(kTentacles));
  if (!tentacles)
    return -1;
  int count = 0;
  for (int i = 0; i < vertices->GetNumElements(); ++i)
    if (vertices->IsElementUsed(i) && tentacles[i].point.kind == 255)
      ++count;
  return count;
}

int Flipped(const std::vector<twVec3f>& before, const std::vector<twVec3f>& after)
{
  int count = 0;
  for (size_t f = 0; f < before.size() && f < after.size(); ++f)
    if (before[f].x * after[f].x + before[f].y * after[f].y + before[f].z * after[f].z < 0)
      ++count;
  return count;
}

struct Stats {
  double mean = 0, deviation = 0, min = 0, max = 0;
};

Stats StatsOf(const std::vector<double>& values)
{
  Stats s;
  if (values.empty())
    return s;
  double sum = 0, squares = 0;
  s.min = 1e300;
  s.max = -1e300;
  for (double v : values) {
    sum += v;
    squares += v * v;
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
  }
  s.mean = sum / double(values.size());
  s.deviation = std::sqrt(std::max(0.0, squares / double(values.size()) - s.mean * s.mean));
  return s;
}

#if TW_HAVE_CGAL
using K = CGAL::Simple_cartesian<double>;
using Triangle = K::Triangle_3;
using Primitive = CGAL::AABB_triangle_primitive<K, std::vector<Triangle>::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

std::vector<Triangle> TrianglesOf(const Soup& soup)
{
  std::vector<Triangle> triangles;
  triangles.reserve(soup.faces.size());
  auto point = [&](int i) {
    const twVec3f& p = soup.points[size_t(i)];
    return K::Point_3(p.x, p.y, p.z);
  };
  for (const auto& f : soup.faces)
    triangles.emplace_back(point(f[0]), point(f[1]), point(f[2]));
  return triangles;
}

K::Point_3 ToPoint(const twVec3f& p) { return K::Point_3(p.x, p.y, p.z); }

// Distances of the points from the surface: RMS and largest.
std::pair<double, double> Reach(const Tree& tree, const std::vector<twVec3f>& points)
{
  double squares = 0, worst = 0;
  for (const twVec3f& p : points) {
    const double d2 = tree.squared_distance(ToPoint(p));
    squares += d2;
    worst = std::max(worst, d2);
  }
  return {std::sqrt(squares / double(std::max<size_t>(1, points.size()))), std::sqrt(worst)};
}

// How much farther each vertex went than to its closest target point:
// mean and largest over the vertices.
std::pair<double, double> TravelBeyondClosest(const Tree& tree, const std::vector<twVec3f>& from,
                                              const std::vector<twVec3f>& to)
{
  double sum = 0, worst = 0;
  for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
    const twVec3f d = to[i] - from[i];
    const double travel = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    const double closest = std::sqrt(tree.squared_distance(ToPoint(from[i])));
    const double beyond = std::max(0.0, travel - closest);
    sum += beyond;
    worst = std::max(worst, beyond);
  }
  return {sum / double(std::max<size_t>(1, from.size())), worst};
}
#endif

void MorphPart(const Soup& source, const Soup& target)
{
  const double diagonal = Diagonal(target.points);
  std::printf("(a) morphing %zu vertices (%zu faces) onto %zu faces; target diagonal %.1f mm\n", source.points.size(),
              source.faces.size(), target.faces.size(), diagonal);

  Host host;
  twTriMesh* ours = host.Load(1, source);
  twTriMesh* onto = host.Load(2, target);
  twTriMesh* plain = host.Load(3, source);
  const std::vector<twVec3f> start = LivePositions(ours);
  const std::vector<twVec3f> startNormals = FaceNormals(ours);

  host.Designate(1, 2);
  DropVertexTree(onto);
  const double create = host.Run(0);
  const double attach = host.Run(2);
  const double move = host.Run(4);
  const double ourMs = create + attach + move;
  std::printf("  %-52s %10.0f ms  (create %.0f, attach and relax %.0f, move %.0f)\n", "ops 0, 2, 4 (ours)", ourMs,
              create, attach, move);

  DropVertexTree(onto);
  const float tolerance = float(Diagonal(source.points));
  const double plainMs = ClosestPointLoop(host, plain, onto, tolerance);
  std::printf("  %-52s %10.0f ms\n", "closest surface point per vertex + normals", plainMs);
  const double ratio = plainMs > 0 ? ourMs / plainMs : HUGE_VAL;
  std::printf("  %-52s %10.2fx  (goal <= %.0fx: %s)\n", "ours / closest-point loop", ratio, kMorphGoal,
              ratio <= kMorphGoal ? "met" : "NOT met");

  const std::vector<twVec3f> ourEnd = LivePositions(ours);
  const std::vector<twVec3f> plainEnd = LivePositions(plain);
  std::printf("    unattached vertices %d; faces turned over: ours %d, closest-point loop %d\n", Unattached(ours),
              Flipped(startNormals, FaceNormals(ours)), Flipped(startNormals, FaceNormals(plain)));
#if TW_HAVE_CGAL
  const std::vector<Triangle> triangles = TrianglesOf(target);
  Tree tree(triangles.begin(), triangles.end());
  tree.accelerate_distance_queries();
  const auto [ourRms, ourMax] = Reach(tree, ourEnd);
  const auto [plainRms, plainMax] = Reach(tree, plainEnd);
  const auto [ourBeyond, ourBeyondMax] = TravelBeyondClosest(tree, start, ourEnd);
  const auto [plainBeyond, plainBeyondMax] = TravelBeyondClosest(tree, start, plainEnd);
  std::printf("    distance from the target (CGAL), RMS / max in target diagonals: ours %.2e / %.2e, "
              "closest-point loop %.2e / %.2e  (goal max <= %.0e: %s)\n",
              ourRms / diagonal, ourMax / diagonal, plainRms / diagonal, plainMax / diagonal, kReach,
              ourMax / diagonal <= kReach ? "met" : "NOT met");
  std::printf("    travel beyond the closest point, mean / max mm: ours %.3g / %.3g, closest-point loop %.3g / %.3g\n",
              ourBeyond, ourBeyondMax, plainBeyond, plainBeyondMax);
#else
  std::printf("    CGAL is not present: the distances are not judged.\n");
#endif
  std::printf("\n");
}

void DistancePart(const Soup& source, const Soup& target)
{
  std::printf("(b) signed distances of %zu vertices to %zu faces crossing them\n", source.points.size(),
              target.faces.size());
  Host host;
  twTriMesh* ours = host.Load(1, source);
  twTriMesh* onto = host.Load(2, target);
  host.Designate(1, 2);
  DropVertexTree(onto);
  const double ourMs = host.Run(15, true, 1);
  twPointSet* vertices = ours->GetPointSetSlot(0);
  const float* distances = vertices->GetAttributeArrayFloat(kDistances);
  if (!distances)
    Fail("operation 15 left no distance attribute");
  std::vector<double> ourValues;
  for (int i = 0; i < vertices->GetNumElements(); ++i)
    if (vertices->IsElementUsed(i))
      ourValues.push_back(distances[i]);
  const Stats ourStats = StatsOf(ourValues);
  std::printf("  %-52s %10.0f ms  mean %.4f, deviation %.4f, min %.4f, max %.4f mm\n", "op 15, refine 1 (ours)", ourMs,
              ourStats.mean, ourStats.deviation, ourStats.min, ourStats.max);
#if TW_HAVE_CGAL
  const std::vector<Triangle> triangles = TrianglesOf(target);
  const auto start = Clock::now();
  Tree tree(triangles.begin(), triangles.end());
  tree.accelerate_distance_queries();
  std::vector<double> theirs;
  theirs.reserve(source.points.size());
  for (const twVec3f& p : source.points) {
    const K::Point_3 q = ToPoint(p);
    const auto [closest, face] = tree.closest_point_and_primitive(q);
    const K::Vector_3 d = closest - q;
    const K::Vector_3 n = CGAL::cross_product(face->vertex(1) - face->vertex(0), face->vertex(2) - face->vertex(0));
    const double length = std::sqrt(d.squared_length());
    theirs.push_back(d * n < 0 ? -length : length);
  }
  const double cgalMs = MillisSince(start);
  const Stats cgalStats = StatsOf(theirs);
  std::printf("  %-52s %10.0f ms  mean %.4f, deviation %.4f, min %.4f, max %.4f mm\n",
              "CGAL AABB tree closest points, signed by face", cgalMs, cgalStats.mean, cgalStats.deviation,
              cgalStats.min, cgalStats.max);
  const double ratio = cgalMs > 0 ? ourMs / cgalMs : HUGE_VAL;
  std::printf("  %-52s %10.2fx  (goal <= %.1fx: %s)\n", "ours / CGAL", ratio, kDistanceGoal,
              ratio <= kDistanceGoal ? "met" : "NOT met");
#else
  std::printf("  CGAL is not present: only our figures are printed.\n");
#endif
}

}  // namespace

int main()
{
  const int targetFaces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const auto made = Clock::now();
  const Soup morphSource = SphereOf(targetFaces, kSourceSeed);
  const Soup morphTarget = Perturbed(SphereOf(targetFaces, kTargetSeed), 0.03);
  const Soup distanceSource = SphereOf(2 * targetFaces, kSourceSeed);
  // About a percent in and out of the source sphere: the target crosses it.
  const Soup distanceTarget = Perturbed(SphereOf(targetFaces, kTargetSeed), 0.01);
  std::printf("Morph mesh: noisy spheres made in %.0f ms (not clocked)\n\n", MillisSince(made));
  MorphPart(morphSource, morphTarget);
  DistancePart(distanceSource, distanceTarget);
  return 0;
}
