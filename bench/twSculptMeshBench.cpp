// A sculpt stroke on a big scan: fifty steps of the sculpt brush (task
// 0x200D: weighted, from the start position, along the start normals, on
// the unlocked vertices of the selected faces) on the closed noisy sphere
// of about a million vertices, each step on a footprint of about 2,000
// vertices, against the same rule written as a plain loop over the position
// array followed by the kernel's UpdateNormalsAtVertices on the moved list,
// on a second copy of the sphere in the same run.
//
// Ours runs through the task manager on the kernel host of the task tests
// with the real twMesh module.  Untimed, as the brush's selection step does
// it between two requests: the footprint's faces are selected and their
// vertices weighted (attribute 31, a smooth fall-off), the previous
// footprint cleared; the start positions and normals are backed up once
// before the stroke (the undo step of the tool's entry takes them there).
// The clock covers each request alone.
//
// Both sides must end with the same positions; the normals are compared
// too.  Then the parts of our request are timed on their own: the vertex
// walk over the selected faces with a functor that does nothing, and the
// normal refresh of the moved vertices, so the printout says where the time
// goes.
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces (default two
// million, a million vertices); TW_BENCH_STEPS=N steps (default 50).  Nothing
// is asserted about time; the goal printed beside the ratio is 1.5x.

#include "BenchRun.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twBox.h"
#include "twMovedVertexNormals.h"
#include "twPointFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataSculptMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 2000000;
constexpr int kDefaultSteps = 50;
constexpr uint32_t kSeed = 20240;
constexpr int kFootprint = 2000;
constexpr int kSculptTask = twTaskDataSculptMesh::kTaskId;
constexpr int kOffsetFlag = 0x44001;
constexpr int kPositions = 27;
constexpr int kNormals = 58;
constexpr int kWeights = 31;
constexpr int kUnlockedVerticesOfSelectedFaces = 27;
constexpr float kOffset = 0.5f;  // mm, outwards

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("SculptMeshBench", what); }

// One brush step: the selected faces, their vertices and weights.
struct Footprint {
  std::set<int> faces;
  std::vector<int> vertices;
  std::vector<float> weights;
};

// The faces whose three corners lie within the distance of the centre
// vertex that holds kFootprint vertices; weights fall off smoothly to the
// rim.
std::vector<Footprint> MakeFootprints(const NoisySphere& soup, int steps)
{
  std::vector<std::vector<int>> facesOf(soup.points.size());
  for (int f = 0; f < int(soup.faces.size()); ++f)
    for (const int v : soup.faces[f])
      facesOf[v].push_back(f);

  std::vector<Footprint> out(static_cast<size_t>(steps));
  const size_t stride = soup.points.size() / size_t(steps + 1);
  for (int k = 0; k < steps; ++k) {
    const twVec3f centre = soup.points[stride * size_t(k + 1)];
    Footprint& print = out[size_t(k)];
    // The UV sphere is denser towards its poles: each footprint's radius
    // takes in about the same number of vertices.
    std::vector<float> distances;
    distances.reserve(soup.points.size());
    for (const twVec3f& p : soup.points)
      distances.push_back((p - centre).Length());
    const size_t nth = std::min(distances.size() - 1, size_t(kFootprint));
    std::nth_element(distances.begin(), distances.begin() + long(nth), distances.end());
    const float radius = distances[nth];
    std::vector<int> inside;
    for (int v = 0; v < int(soup.points.size()); ++v)
      if ((soup.points[v] - centre).Length() < radius)
        inside.push_back(v);
    for (const int v : inside)
      for (const int f : facesOf[v]) {
        bool all = true;
        for (const int c : soup.faces[f])
          all = all && (soup.points[c] - centre).Length() < radius;
        if (all)
          print.faces.insert(f);
      }
    std::set<int> corners;
    for (const int f : print.faces)
      corners.insert(soup.faces[f].begin(), soup.faces[f].end());
    print.vertices.assign(corners.begin(), corners.end());
    for (const int v : print.vertices) {
      const float t = 1.0f - (soup.points[v] - centre).Length() / radius;
      print.weights.push_back(t * t * (3.0f - 2.0f * t));
    }
  }
  return out;
}

// A vertex functor that does nothing: what the walk costs by itself.
class NothingFunc : public twPointFunc {
public:
  bool Apply(int) override
  {
    ++visited;
    return true;
  }
  long visited = 0;
};

class Stroke {
public:
  explicit Stroke(const NoisySphere& soup) : host_(64, 64, {TW_MESH_PLUGIN}), soup_(soup)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    twTaskData* probe = host_.NewRecord(kSculptTask);
    if (!dynamic_cast<twTaskDataSculptMesh*>(probe))
      Fail("twMesh registers no sculpt task 0x200D");
    probe->Release();
    host_.App().SetFloatFlag(kOffsetFlag, kOffset, false);
    ours_ = Load(1);
    plain_ = Load(2);
  }

  twTriMesh* Load(int index)
  {
    twTriMesh* mesh = SoupMesh::Load(*host_.Meshes(), index, soup_.points, soup_.faces);
    if (!mesh)
      Fail("the mesh manager made no mesh");
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(kWeights);
    vertices->FillAttribute(kWeights, 0);
    // The start of the stroke, as the undo step of the tool's entry keeps it.
    vertices->BackupAttribute(kPositions);
    vertices->BackupAttribute(kNormals);
    return mesh;
  }

  // The brush's selection step for one footprint, on one mesh.
  static void Select(twTriMesh* mesh, const Footprint* previous, const Footprint& next)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    float* weights = vertices->GetAttributeArrayFloat(kWeights);
    if (previous) {
      mesh->GetTriSet()->ClearElementSelection();
      for (const int v : previous->vertices)
        weights[v] = 0.0f;
    }
    mesh->GetTriSet()->SelectElementSet(next.faces, false);
    for (size_t i = 0; i < next.vertices.size(); ++i)
      weights[next.vertices[i]] = next.weights[i];
  }

  double Ours(const Footprint* previous, const Footprint& next)
  {
    Select(ours_, previous, next);
    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host_.NewRecord(kSculptTask));
    if (!record)
      Fail("task 0x200D hands out no record");
    record->opCode = 0;
    record->scope = 2;
    record->direction = 0;
    record->relative = 0;
    record->source = 0;
    record->indent = false;
    record->weighted = true;
    record->weightAttribute = kWeights;
    const auto start = Clock::now();
    const bool answered = host_.Run(kSculptTask, record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail("task 0x200D answered false");
    ours_->GetTriSet()->ClearElementSelection();
    return ms;
  }

  // The same rule over the raw arrays of the second sphere, then the
  // kernel's normal update on the moved list.
  double Plain(const Footprint& next, std::vector<int>& moved)
  {
    twPointSet* vertices = plain_->GetPointSetSlot(0);
    const auto start = Clock::now();
    twVec3f* positions = vertices->GetAttributeArrayVec3f(kPositions);
    const twVec3f* base = vertices->GetAttributeBackupArrayVec3f(kPositions);
    const twVec3f* normals = vertices->GetAttributeBackupArrayVec3f(kNormals);
    moved.clear();
    for (size_t i = 0; i < next.vertices.size(); ++i) {
      const int v = next.vertices[i];
      const float w = next.weights[i];
      if (w == 0.0f)
        continue;
      const float reach = w * kOffset;
      if (reach * reach > (positions[v] - base[v]).LengthSquared()) {
        positions[v] = base[v] + normals[v] * reach;
        moved.push_back(v);
      }
    }
    plain_->UpdateNormalsAtVertices(moved);
    return MillisSince(start);
  }

  // A request that walks nothing (direction 3) on one footprint's
  // selection: what a request costs before any vertex is touched.
  double EmptyRequest(const Footprint& next)
  {
    ours_->GetTriSet()->SelectElementSet(next.faces, false);
    auto* record = dynamic_cast<twTaskDataSculptMesh*>(host_.NewRecord(kSculptTask));
    if (!record)
      Fail("task 0x200D hands out no record");
    record->opCode = 0;
    record->scope = 2;
    record->direction = 3;
    const auto start = Clock::now();
    const bool answered = host_.Run(kSculptTask, record);
    const double ms = MillisSince(start);
    record->Release();
    ours_->GetTriSet()->ClearElementSelection();
    if (!answered)
      Fail("task 0x200D answered false for direction 3");
    return ms;
  }

  // The vertex walk of scope 2 alone, over one footprint's selection.
  double WalkOnly(const Footprint& next, long& visited)
  {
    ours_->GetTriSet()->SelectElementSet(next.faces, false);
    NothingFunc nothing;
    host_.Meshes()->SetTraversalFilter(true, true, false);
    const auto start = Clock::now();
    host_.Meshes()->ApplyPointFunc(&nothing, kUnlockedVerticesOfSelectedFaces, 0, 0x12000000, nullptr, 1);
    const double ms = MillisSince(start);
    ours_->GetTriSet()->ClearElementSelection();
    visited += nothing.visited;
    return ms;
  }

  // Our normal refresh of a moved list alone.
  double RefreshOnly(std::vector<int> moved)
  {
    const auto start = Clock::now();
    twMovedVertexNormals::Refresh(*ours_, moved);
    return MillisSince(start);
  }

  // The box dropped and asked for again (whoever draws or fits the view
  // next asks).
  double BoxAgain()
  {
    const auto start = Clock::now();
    ours_->ResetBoundingBox();
    twBox3f box;
    ours_->GetBoundingBox(box, 0);
    return MillisSince(start);
  }

  // The kernel's update alone on the same list.
  double UpdateOnly(const std::vector<int>& moved)
  {
    const auto start = Clock::now();
    ours_->UpdateNormalsAtVertices(moved);
    return MillisSince(start);
  }

  // Largest position and vertex-normal differences between the two meshes.
  void Compare(double& position, double& normal) const
  {
    twPointSet* a = ours_->GetPointSetSlot(0);
    twPointSet* b = plain_->GetPointSetSlot(0);
    const twVec3f* pa = a->GetAttributeArrayVec3f(kPositions);
    const twVec3f* pb = b->GetAttributeArrayVec3f(kPositions);
    const twVec3f* na = a->GetAttributeArrayVec3f(kNormals);
    const twVec3f* nb = b->GetAttributeArrayVec3f(kNormals);
    position = 0;
    normal = 0;
    for (int v = 0; v < a->GetNumElements(); ++v) {
      position = std::max(position, double((pa[v] - pb[v]).Length()));
      normal = std::max(normal, double((na[v] - nb[v]).Length()));
    }
  }

  long MovedFrom(const std::vector<twVec3f>& start) const
  {
    twPointSet* a = ours_->GetPointSetSlot(0);
    const twVec3f* pa = a->GetAttributeArrayVec3f(kPositions);
    long moved = 0;
    for (int v = 0; v < a->GetNumElements() && v < int(start.size()); ++v)
      moved += pa[v] == start[v] ? 0 : 1;
    return moved;
  }

private:
  TaskHost host_;
  const NoisySphere& soup_;
  twTriMesh* ours_ = nullptr;
  twTriMesh* plain_ = nullptr;
};

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int steps = EnvInt("TW_BENCH_STEPS", kDefaultSteps);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faces, kSeed, false);
  const std::vector<Footprint> prints = MakeFootprints(soup, steps);
  double footprint = 0;
  for (const Footprint& p : prints)
    footprint += double(p.vertices.size());
  footprint /= double(std::max<size_t>(prints.size(), 1));
  std::printf("Sculpt mesh: closed noisy sphere, %zu faces, %zu vertices (made in %.0f ms); %d brush steps of "
              "about %.0f vertices, weighted, from the start position, %.2f mm outwards\n\n",
              soup.faces.size(), soup.points.size(), MillisSince(made), steps, footprint, kOffset);

  Stroke stroke(soup);
  double ours = 0, plain = 0;
  std::vector<int> moved;
  std::vector<std::vector<int>> movedLists;
  for (size_t k = 0; k < prints.size(); ++k) {
    ours += stroke.Ours(k ? &prints[k - 1] : nullptr, prints[k]);
    plain += stroke.Plain(prints[k], moved);
    movedLists.push_back(moved);
  }
  double positionGap = 0, normalGap = 0;
  stroke.Compare(positionGap, normalGap);
  const long movedCount = stroke.MovedFrom(soup.points);
  std::printf("  %-60s %10.2f ms  (%.3f ms a step)\n", "0x200D scope 2, weighted, source 0 (ours, through RunTask)",
              ours, ours / double(steps));
  std::printf("  %-60s %10.2f ms  (%.3f ms a step)\n", "plain loop + UpdateNormalsAtVertices(moved)", plain,
              plain / double(steps));
  const double ratio = plain > 0 ? ours / plain : HUGE_VAL;
  std::printf("\n  %-60s %6.2fx  (goal <= 1.5x: %s)\n", "ours / plain", ratio, ratio <= 1.5 ? "met" : "NOT met");
  std::printf("  vertices moved %ld; largest position difference %.3g mm, vertex normal difference %.3g\n", movedCount,
              positionGap, normalGap);
  if (movedCount == 0)
    Fail("nothing moved");
  if (positionGap > 1e-5)
    Fail("the two sides ended in different places");

  // Where our time goes.
  double empty = 0, walk = 0, refresh = 0, update = 0, box = 0;
  long visited = 0;
  for (size_t k = 0; k < prints.size(); ++k) {
    empty += stroke.EmptyRequest(prints[k]);
    walk += stroke.WalkOnly(prints[k], visited);
    refresh += stroke.RefreshOnly(movedLists[k]);
    update += stroke.UpdateOnly(movedLists[k]);
    box += stroke.BoxAgain();
  }
  std::printf("\n  parts, %d steps:\n", steps);
  std::printf("  %-60s %10.2f ms\n", "request walking nothing (direction 3), RunTask and progress", empty);
  std::printf("  %-60s %10.2f ms  (%ld vertices visited)\n", "vertex walk of mode 27, functor doing nothing", walk,
              visited);
  std::printf("  %-60s %10.2f ms\n", "twMovedVertexNormals::Refresh (face + vertex normals, ring)", refresh);
  std::printf("  %-60s %10.2f ms\n", "UpdateNormalsAtVertices(moved) alone", update);
  std::printf("  %-60s %10.2f ms\n", "box dropped and asked for again", box);
  return 0;
}
