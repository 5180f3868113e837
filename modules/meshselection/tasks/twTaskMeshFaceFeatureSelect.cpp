/*
 * Selects mesh faces by one of many numbered rules, such as shape, size, direction, holes, islands
 * or height. Execute reads the record, and its switch on selectionMode picks a rule and a walk
 * over meshes, faces or edges. Walk classes collect face indices from Begin on and select them in
 * one batch at End. Rules that spread from vertex to face build a twVertexFaceTable for the mesh
 * and use the grow, flood or around-vertices helpers. Apart from clearing and inverting, the rules
 * add to the selection that is already there.
 */
#include "twTaskMeshFaceFeatureSelect.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twEdgeFunc.h"
#include "twFaceFunc.h"
#include "twFaceIslands.h"
#include "twHole.h"
#include "twMeshFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVertexFaceTable.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataMeshFaceFeatureSelect g_faceFeatureSelectDefaults;

constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
using twFaceAttr::kTriples;
using twVertexAttr::kPositions;

// Selections are gathered per mesh and written in one batch; the face set
// skips hidden faces itself.
void SelectFaces(twTriSet* faces, const std::vector<int>& list)
{
  if (faces && !list.empty())
    faces->SelectElementList(list, true);
}

// A mesh walk that hands each mesh to a routine.
class MeshRoutineFunc : public twMeshFunc {
public:
  explicit MeshRoutineFunc(std::function<void(twTriMesh&)> routine) : routine_(std::move(routine)) {}
  void Apply(int /*objectIndex*/) override
  {
    if (mesh)
      routine_(*mesh);
  }

private:
  std::function<void(twTriMesh&)> routine_;
};

// A face walk that gathers the faces it chooses and selects them per mesh
// in one batch.
class ChosenFacesFunc : public twFaceFunc {
public:
  void Begin() override { chosen_.clear(); }
  void End() override
  {
    // Waiting until End leaves the selection unchanged while the faces are still being visited, so
    // no test sees the result of an earlier one.
    SelectFaces(faceSet, chosen_);
    chosen_.clear();
  }

protected:
  std::vector<int> chosen_;
};

// Selects the faces passing a test.
class FaceTestFunc : public ChosenFacesFunc {
public:
  using Test = std::function<bool(twTriMesh&, twPointSet&, twTriSet&, int)>;
  explicit FaceTestFunc(Test test) : test_(std::move(test)) {}
  void Apply(int face) override
  {
    // The test takes references, so mesh and both sets must be present before they are
    // dereferenced.
    if (face >= 0 && mesh && vertexSet && faceSet && test_(*mesh, *vertexSet, *faceSet, face))
      chosen_.push_back(face);
  }

private:
  Test test_;
};

// An edge walk that selects the faces on both sides of the edges passing a
// test, per mesh in one batch.
class EdgeTestFunc : public twEdgeFunc {
public:
  using Test = std::function<bool(twTriMesh&, twPointSet&, int, int)>;
  explicit EdgeTestFunc(Test test) : test_(std::move(test)) {}
  void Begin() override { chosen_.clear(); }
  void Apply(int first, int second, float /*value*/) override
  {
    if (mesh && vertexSet && test_(*mesh, *vertexSet, first, second))
      AddSides(first, second);
  }
  void End() override
  {
    SelectFaces(faceSet, chosen_);
    chosen_.clear();
  }

protected:
  void AddSides(int first, int second)
  {
    int sides[2] = {-1, -1};
    if (!mesh->FindEdgeFaces(first, second, sides))
      return;
    // A negative entry is a side without a face. A face with two passing edges is listed twice in
    // the batch.
    for (const int f : sides)
      if (f >= 0)
        chosen_.push_back(f);
  }
  std::vector<int> chosen_;

private:
  Test test_;
};

// The longest edge of each mesh; the first of equal lengths wins.
class LongestEdgeFunc : public EdgeTestFunc {
public:
  // The base class gets an empty test, which would throw if called. Apply and End are overridden
  // here so that it never is.
  LongestEdgeFunc() : EdgeTestFunc(nullptr) {}
  void Begin() override
  {
    // Any real squared length is at least 0, so starting from -1 lets even a zero-length edge
    // become the first best.
    best_ = -1.0;
    edge_[0] = edge_[1] = -1;
  }
  void Apply(int first, int second, float /*value*/) override
  {
    if (!vertexSet)
      return;
    const twVec3f* a = vertexSet->GetPoint(first);
    const twVec3f* b = vertexSet->GetPoint(second);
    if (!a || !b)
      return;
    const double dx = double(a->x) - b->x, dy = double(a->y) - b->y, dz = double(a->z) - b->z;
    // Squared lengths order the same way as lengths, so no root is needed to find the longest.
    const double length = dx * dx + dy * dy + dz * dz;
    if (length > best_) {
      best_ = length;
      edge_[0] = first;
      edge_[1] = second;
    }
  }
  void End() override
  {
    chosen_.clear();
    // Only the winning edge's sides are looked up, once the whole mesh has been seen. The index
    // stays -1 when no edge had two positions, and then nothing is selected.
    if (mesh && edge_[0] >= 0)
      AddSides(edge_[0], edge_[1]);
    SelectFaces(faceSet, chosen_);
    chosen_.clear();
  }

private:
  double best_ = -1.0;
  int edge_[2] = {-1, -1};
};

double SquaredDistance(const twVec3f& a, const twVec3f& b)
{
  // The coordinates are widened before the subtraction, so the difference is not rounded to float.
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The squared side lengths of a face, side k opposite corner k; false when
// a corner has no position.
bool SideLengths(twPointSet& vertices, twTriSet& faces, int face, double sides[3])
{
  const int* v = faces.GetFaceVertices(face);
  if (!v)
    return false;
  const twVec3f* p[3];
  for (int k = 0; k < 3; ++k)
    if (v[k] < 0 || !(p[k] = vertices.GetPoint(v[k])))
      return false;
  // For k = 2 the indices wrap to corners 0 and 1, the two ends of the side facing corner 2.
  for (int k = 0; k < 3; ++k)
    sides[k] = SquaredDistance(*p[(k + 1) % 3], *p[(k + 2) % 3]);
  return true;
}

// The smallest and largest interior angles in radians from the squared
// side lengths.  A side shorter than 1e-16 makes the face a sliver of
// angle 0 and 180 degrees, so that no NaN lets a collapsed face escape a
// clean-up.
void AnglesOfSides(const double sq[3], double& smallest, double& largest)
{
  double len[3];
  for (int k = 0; k < 3; ++k) {
    len[k] = std::sqrt(sq[k]);
    // Written as a negation so that a NaN length, for which every comparison is false, also takes
    // this branch.
    if (!(len[k] >= 1e-16)) {
      smallest = 0.0;
      largest = kPi;
      return;
    }
  }
  smallest = kPi;
  largest = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double b = len[(k + 1) % 3], c = len[(k + 2) % 3];
    // This is the law of cosines for the angle facing side k. Squared sides 1, 1 and 2 give (1 + 1
    // - 2) / 2 = 0, or 90 degrees, for the long side and 45 degrees for the others. Rounding can
    // push a flat face's cosine just past 1, where acos gives NaN, hence the clamp.
    const double cosine = std::clamp((sq[(k + 1) % 3] + sq[(k + 2) % 3] - sq[k]) / (2.0 * b * c), -1.0, 1.0);
    const double angle = std::acos(cosine);
    smallest = std::min(smallest, angle);
    largest = std::max(largest, angle);
  }
}

bool InteriorAngles(twPointSet& vertices, twTriSet& faces, int face, double& smallest, double& largest)
{
  double sq[3];
  if (!SideLengths(vertices, faces, face, sq))
    return false;
  AnglesOfSides(sq, smallest, largest);
  return true;
}

// Longest over shortest side; 1e20 when the shortest is at or below 1e-8.
double AspectOfSides(const double sq[3])
{
  const double shortest = std::sqrt(std::min({sq[0], sq[1], sq[2]}));
  const double longest = std::sqrt(std::max({sq[0], sq[1], sq[2]}));
  // Sides 3, 4 and 5 arrive as 9, 16 and 25 and give 5 / 3, about 1.67. The fixed large value
  // avoids dividing by a side at or near zero.
  return shortest <= 1e-8 ? 1e20 : longest / shortest;
}

// A face walk that selects the faces whose squared side lengths pass a
// test, per mesh in one batch.  The positions and triples are the sets'
// own arrays, fetched once per mesh: through the sets' interfaces every
// face costs a dozen calls, several times the test itself.
template <class Test>
class ShapeTestFunc : public ChosenFacesFunc {
public:
  explicit ShapeTestFunc(Test test) : test_(test) {}
  void Begin() override
  {
    ChosenFacesFunc::Begin();
    // The raw pointers belong to the current mesh's sets, so they must be fetched anew in each
    // Begin and not kept across meshes.
    positions_ = vertexSet ? static_cast<const twVec3f*>(vertexSet->GetAttributeData(kPositions)) : nullptr;
    triples_ = faceSet ? static_cast<const int*>(faceSet->GetAttributeData(kTriples)) : nullptr;
    // A missing array leaves its count at 0. Apply then turns away every face by the range tests
    // alone, and neither null pointer is read.
    numVertices_ = positions_ ? vertexSet->GetNumElements() : 0;
    numFaces_ = triples_ ? faceSet->GetNumElements() : 0;
  }
  void Apply(int face) override
  {
    if (face < 0 || face >= numFaces_)
      return;
    // The triples lie end to end, three indices per face: face 5 starts at entry 15. The widening
    // to size_t keeps the product from overflowing int.
    const int* v = triples_ + 3 * static_cast<size_t>(face);
    for (int k = 0; k < 3; ++k)
      if (v[k] < 0 || v[k] >= numVertices_)
        return;
    const twVec3f& p0 = positions_[v[0]];
    const twVec3f& p1 = positions_[v[1]];
    const twVec3f& p2 = positions_[v[2]];
    // The order matters to no current test, but it matches SideLengths: entry k is the side
    // opposite corner k.
    const double sq[3] = {SquaredDistance(p1, p2), SquaredDistance(p2, p0), SquaredDistance(p0, p1)};
    if (test_(sq))
      chosen_.push_back(face);
  }

private:
  Test test_;
  const twVec3f* positions_ = nullptr;
  const int* triples_ = nullptr;
  int numVertices_ = 0;
  int numFaces_ = 0;
};

double SmallestAngle(twPointSet& vertices, twTriSet& faces, int face)
{
  double smallest = 0.0, largest = 0.0;
  // NaN marks a face without usable positions. Every comparison with it is false, so a caller
  // testing for a small angle must treat false as a rejection.
  return InteriorAngles(vertices, faces, face, smallest, largest) ? smallest : std::numeric_limits<double>::quiet_NaN();
}

// A ring count from the threshold: NaN and negative values are no rings.
long long RingCount(float threshold)
{
  if (!(threshold > 0.0f))
    return 0;
  // Casting a float beyond the range of long long is undefined, so large values and infinity are
  // caught just below 2^63, about 9.22e18. Smaller values are cut to whole rings: 2.9 gives 2 and
  // 0.5 gives 0.
  if (threshold >= 9.0e18f)
    return std::numeric_limits<long long>::max();
  return static_cast<long long>(threshold);
}

// The vertices of the face set's selected faces.
std::vector<int> SelectedFaceVertices(twTriSet& faces, const twVertexFaceTable& table)
{
  std::vector<int> out;
  const twElementSet* selected = faces.GetSelectedElements();
  if (!selected)
    return out;
  // A vertex shared by several selected faces is listed once for each of them; the growing helpers
  // drop the repeats with their own marks.
  for (const int f : *selected)
    if (table.IsFaceUsed(f))
      for (const int v : table.Corners(f))
        out.push_back(v);
  return out;
}

// The seeds grown by the rings, then every face around them selected.
// Growth passes hidden faces; a ring that adds nothing ends it.
void GrowAndSelect(twTriSet& faces, const twVertexFaceTable& table, const std::vector<int>& seeds, long long rings)
{
  std::vector<char> reached(table.NumVertices(), 0);
  std::vector<int> front;
  std::vector<int> all;
  for (const int v : seeds)
    if (v >= 0 && v < table.NumVertices() && !reached[v]) {
      reached[v] = 1;
      front.push_back(v);
      all.push_back(v);
    }
  // The front holds just the vertices first reached by the previous ring, so inner ones are not
  // expanded again. An empty front ends the loop early, which matters when the ring count is the
  // largest long long.
  for (long long ring = 0; ring < rings && !front.empty(); ++ring) {
    std::vector<int> next;
    for (const int v : front)
      for (const int f : table.Faces(v))
        for (const int w : table.Corners(f))
          if (!reached[w]) {
            reached[w] = 1;
            next.push_back(w);
            all.push_back(w);
          }
    front.swap(next);
  }
  std::vector<char> taken(table.NumFaces(), 0);
  std::vector<int> chosen;
  // This step adds a layer of its own: 0 rings still select the faces touching the seeds, and 2
  // rings reach three layers of faces out from them.
  for (const int v : all)
    for (const int f : table.Faces(v))
      if (!taken[f] && !faces.IsElementSelected(f)) {
        taken[f] = 1;
        chosen.push_back(f);
      }
  SelectFaces(&faces, chosen);
}

// Breadth-first over vertex fronts from the vertices of the selected faces.
// A face around a front vertex joins when `accept` says so; its vertices
// then join the next front.
void FloodFromSelection(twTriSet& faces, const twVertexFaceTable& table, const std::function<bool(int)>& accept)
{
  std::vector<char> visited(table.NumVertices(), 0);
  std::vector<char> taken(table.NumFaces(), 0);
  std::vector<int> front;
  for (const int v : SelectedFaceVertices(faces, table))
    if (!visited[v]) {
      visited[v] = 1;
      front.push_back(v);
    }
  std::vector<int> chosen;
  std::vector<int> next;
  while (!front.empty()) {
    next.clear();
    for (const int v : front)
      for (const int f : table.Faces(v)) {
        // A refused face is not marked, so it may be asked about again from another of its
        // vertices. The accept function should therefore give the same answer each time.
        if (taken[f] || !accept(f))
          continue;
        taken[f] = 1;
        // A face that was already selected still carries the flood on to its vertices; it is only
        // left out of the batch.
        if (!faces.IsElementSelected(f))
          chosen.push_back(f);
        for (const int w : table.Corners(f))
          if (!visited[w]) {
            visited[w] = 1;
            next.push_back(w);
          }
      }
    front.swap(next);
  }
  SelectFaces(&faces, chosen);
}

// Every face around the vertices the test picks among the used ones.
void SelectFacesAroundVertices(twPointSet& vertices, twTriSet& faces, const twVertexFaceTable& table,
                               const std::function<bool(const twVec3f&)>& pick)
{
  std::vector<char> taken(table.NumFaces(), 0);
  std::vector<int> chosen;
  // The vertex set and the table can differ in size, so the loop stays within both.
  const int count = std::min(vertices.GetNumElements(), table.NumVertices());
  for (int v = 0; v < count; ++v) {
    if (!vertices.IsElementUsed(v))
      continue;
    const twVec3f* p = vertices.GetPoint(v);
    if (!p || !pick(*p))
      continue;
    // One picked corner is enough, so a face that straddles the picked region is selected too.
    for (const int f : table.Faces(v))
      if (!taken[f]) {
        taken[f] = 1;
        chosen.push_back(f);
      }
  }
  SelectFaces(&faces, chosen);
}

}  // namespace

twTaskData* twTaskMeshFaceFeatureSelect::CreateTaskData()
{
  auto* record = new twTaskDataMeshFaceFeatureSelect;
  CopyTaskData(&g_faceFeatureSelectDefaults, record);
  return record;
}

twTaskData* twTaskMeshFaceFeatureSelect::GetDefaultTaskData() { return &g_faceFeatureSelectDefaults; }

void twTaskMeshFaceFeatureSelect::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshFaceFeatureSelect>(source, destination);
}

bool twTaskMeshFaceFeatureSelect::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(data);
  if (!record || !GetApp())
    return false;
  twDataBaseMgr* database = GetApp()->GetDataBaseMgr();
  twSurfaceMgr* surfaces = database ? database->GetSurfaceMgr() : nullptr;
  // Without a surface manager there is nothing to select, and the task counts as done instead of
  // failed.
  if (!surfaces)
    return true;
  surfaces->SetTraversalFilter(true, true, true);

  const int kind = record->targetKind;
  const int scope = record->opCode;
  const float threshold = record->threshold;
  const float threshold2 = record->threshold2;
  const int meshIndex = record->meshIndex;

  const auto forMeshes = [&](int meshMode, const std::function<void(twTriMesh&)>& routine) {
    MeshRoutineFunc func(routine);
    surfaces->ApplyMeshFunc(&func, meshMode, kind, nullptr, 1);
  };
  // Every mesh a routine needs with its face set and vertex set.
  const auto forMeshSets = [&](int meshMode, const std::function<void(twTriMesh&, twPointSet&, twTriSet&)>& routine) {
    forMeshes(meshMode, [&](twTriMesh& mesh) {
      twPointSet* vertices = mesh.GetPointSetSlot(0);
      twTriSet* faces = mesh.GetTriSet();
      if (vertices && faces)
        routine(mesh, *vertices, *faces);
    });
  };
  const auto faces0 = [&](FaceTestFunc::Test test) {
    FaceTestFunc func(std::move(test));
    surfaces->ApplyFaceFunc(&func, 0, 0, kind, nullptr, 1);
  };
  const auto onOneMesh = [&](twFaceFunc& func) {
    // This path calls the mesh directly instead of going through the manager, so it fills in app,
    // manager and vertexSet itself before the walk. An index for which there is no mesh selects
    // nothing.
    if (twTriMesh* mesh = surfaces->GetMesh(meshIndex)) {
      func.app = GetApp();
      func.manager = surfaces;
      func.vertexSet = mesh->GetPointSetSlot(0);
      mesh->ForEachFace(&func, 0, 0, kind, nullptr, 1);
    }
  };
  const auto facesScoped = [&](FaceTestFunc::Test test) {
    FaceTestFunc func(std::move(test));
    // Scope 2 looks only at the mesh named by meshIndex. A scope other than 0, 1 or 2 runs no
    // walk, and the task still succeeds.
    if (scope == 0)
      surfaces->ApplyFaceFunc(&func, 0, 0, kind, nullptr, 1);
    else if (scope == 1)
      surfaces->ApplyFaceFunc(&func, 16, 0, kind, nullptr, 1);
    else if (scope == 2)
      onOneMesh(func);
  };
  const auto edges = [&](int edgeMode, EdgeTestFunc::Test test) {
    EdgeTestFunc func(std::move(test));
    surfaces->ApplyEdgeFunc(&func, edgeMode, 0, kind, nullptr, 1);
  };
  const auto edgeLength = [](twPointSet& vertices, int a, int b, double& out) {
    const twVec3f* p = vertices.GetPoint(a);
    const twVec3f* q = vertices.GetPoint(b);
    if (!p || !q)
      return false;
    // The result stays squared, so callers have to compare it with squared limits.
    out = SquaredDistance(*p, *q);
    return true;
  };

  const int mode = record->selectionMode;
  switch (mode) {
  case 1:
    forMeshSets(0, [](twTriMesh&, twPointSet&, twTriSet& faces) {
      faces.ClearElementSelection();
      if (faces.HasAttribute(31))
        faces.FillAttribute(31, 0);
    });
    break;
  case 2:
    forMeshSets(0, [](twTriMesh&, twPointSet&, twTriSet& faces) { faces.InvertElementSelection(); });
    break;
  case 3:
    forMeshSets(0, [](twTriMesh&, twPointSet&, twTriSet& faces) {
      const twVertexFaceTable table(faces);
      // With every face accepted, the flood covers all that can be reached from the selection
      // through shared vertices.
      FloodFromSelection(faces, table, [](int) { return true; });
      faces.ClearSelectionChanges();
    });
    break;
  case 4:
    forMeshSets(0, [&](twTriMesh&, twPointSet&, twTriSet& faces) {
      const twVertexFaceTable table(faces);
      // The seeds are read before anything is selected, so the rings are counted from the
      // selection as it was on entry.
      GrowAndSelect(faces, table, SelectedFaceVertices(faces, table), RingCount(threshold));
    });
    break;
  case 5:
  case 6:
    forMeshSets(0, [&](twTriMesh&, twPointSet&, twTriSet& faces) {
      std::vector<int> seeds;
      const twHole* largest = nullptr;
      int hole = 0;
      for (faces.GetFirstHoleId(&hole); hole != faces.GetHoleEndId(); faces.GetNextHoleId(&hole)) {
        const twHole* record = faces.GetHole(hole);
        if (!record)
          continue;
        // Mode 5 seeds from all holes together, mode 6 from the one with the most faces. The
        // strict comparison keeps the first of equal holes and passes over a hole whose face list
        // is empty.
        if (mode == 5)
          seeds.insert(seeds.end(), record->vertices.begin(), record->vertices.end());
        else if (record->faces.size() > (largest ? largest->faces.size() : 0))
          largest = record;
      }
      if (largest)
        seeds.assign(largest->vertices.begin(), largest->vertices.end());
      // Without seeds there is nothing to grow, so the table is not built for such a mesh.
      if (seeds.empty())
        return;
      const twVertexFaceTable table(faces);
      GrowAndSelect(faces, table, seeds, RingCount(threshold));
    });
    break;
  case 7: {
    const double limit = threshold * kDegree;
    forMeshSets(0, [&](twTriMesh&, twPointSet& vertices, twTriSet& faces) {
      const twVertexFaceTable table(faces);
      FloodFromSelection(faces, table, [&](int f) {
        // The negated comparison also refuses the NaN that SmallestAngle gives for a face without
        // positions. The flood passes only through small-angled faces whose corners all have
        // closed fans, so it stops at the first face that fails either test.
        if (!(SmallestAngle(vertices, faces, f) < limit))
          return false;
        for (const int v : table.Corners(f))
          if (!table.IsClosedFan(v))
            return false;
        return true;
      });
    });
    break;
  }
  case 8: {
    const double ratio = threshold;
    // A threshold of 10 takes a face with sides 1, 12 and 12, whose ratio is 12. Faces with a
    // collapsed side come in as 1e20 and so pass any ordinary threshold.
    ShapeTestFunc func([ratio](const double sq[3]) { return AspectOfSides(sq) > ratio; });
    surfaces->ApplyFaceFunc(&func, 0, 0, kind, nullptr, 1);
    break;
  }
  case 11: {
    const double limit = threshold * kDegree;
    ShapeTestFunc func([limit](const double sq[3]) {
      double smallest = 0.0, largest = 0.0;
      AnglesOfSides(sq, smallest, largest);
      // A collapsed face reports 0 here and so passes for any limit above zero.
      return smallest < limit;
    });
    // Unlike facesScoped, any scope other than 0 means the single mesh here, including 1.
    if (scope == 0)
      surfaces->ApplyFaceFunc(&func, 0, 0, kind, nullptr, 1);
    else
      onOneMesh(func);
    break;
  }
  case 12: {
    const double limit = threshold * kDegree;
    ShapeTestFunc func([limit](const double sq[3]) {
      double smallest = 0.0, largest = 0.0;
      AnglesOfSides(sq, smallest, largest);
      // A collapsed face reports 180 degrees and so passes for any limit below that.
      return largest > limit;
    });
    surfaces->ApplyFaceFunc(&func, 0, 0, kind, nullptr, 1);
    break;
  }
  case 15:
  case 16:
  case 17: {
    const double low = threshold * kDegree;
    const double high = threshold2 * kDegree;
    edges(2, [&](twTriMesh& mesh, twPointSet&, int a, int b) {
      const double angle = mesh.GetDihedralAngle(a, b);
      if (mode == 15)
        return angle > low;
      if (mode == 16)
        return angle < low;
      // Both ends are excluded. Thresholds of 30 and 60 give about 0.524 and 1.047 radians, so an
      // edge at 45 degrees, 0.785, passes. If the second is not above the first, no edge does.
      return low < angle && angle < high;
    });
    break;
  }
  case 33:
  case 34:
    facesScoped([&](twTriMesh& mesh, twPointSet&, twTriSet&, int f) {
      const twVec3f c = mesh.GetFaceCrossProduct(f);
      // The cross product of two sides is twice the triangle's area in length: legs 3 and 4 at a
      // right angle give 12, hence 6. A face whose area equals the threshold is chosen by neither
      // mode.
      const double area = 0.5 * std::sqrt(double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z);
      return mode == 33 ? area > threshold : area < threshold;
    });
    break;
  case 35:
  case 36:
  case 37: {
    // Squared to match edgeLength, which saves a root per edge. Thresholds 3 and 5 become 9 and
    // 25, so an edge of length 4 passes mode 37 with 16.
    const double low = double(threshold) * threshold;
    const double high = double(threshold2) * threshold2;
    edges(0, [&](twTriMesh&, twPointSet& vertices, int a, int b) {
      double length = 0.0;
      if (!edgeLength(vertices, a, b, length))
        return false;
      if (mode == 35)
        return length > low;
      if (mode == 36)
        return length < low;
      return low < length && length < high;
    });
    break;
  }
  case 38: {
    LongestEdgeFunc func;
    // Begin and End reset and settle the choice for each mesh, so every mesh with a measurable
    // edge contributes its own longest one.
    surfaces->ApplyEdgeFunc(&func, 0, 0, kind, nullptr, 1);
    break;
  }
  case 46: {
    const auto islands = [](twTriMesh& mesh) {
      twTriSet* faces = mesh.GetTriSet();
      if (!faces)
        return;
      const twFaceIslands found(*faces);
      // The limit is one percent of the live faces, compared strictly. With 250 live faces it is
      // 2.5, so islands of one or two faces are taken; with 100 or fewer no island is small
      // enough.
      SelectFaces(faces, found.FacesOfIslandsBelow(0.01 * faces->GetNumLiveElements()));
    };
    if (scope == 0 || scope == 1)
      forMeshes(scope, islands);
    else if (scope == 2)
      if (twTriMesh* mesh = surfaces->GetMesh(meshIndex))
        islands(*mesh);
    break;
  }
  case 48: {
    // The table is built once per mesh, at the first face the walk offers.
    twTriSet* tableOf = nullptr;
    twVertexFaceTable table;
    facesScoped([&](twTriMesh&, twPointSet&, twTriSet& faces, int f) {
      // The face set's address shows that the walk has moved on to another mesh. The table must be
      // rebuilt then, since its face and vertex indices hold for one set only.
      if (tableOf != &faces) {
        table.Build(faces);
        tableOf = &faces;
      }
      if (!table.IsFaceUsed(f))
        return false;
      // One closed corner rules the face out, so what remains are faces with no closed fan at any
      // corner.
      for (const int v : table.Corners(f))
        if (table.IsClosedFan(v))
          return false;
      return true;
    });
    break;
  }
  case 49:
    forMeshSets(0, [&](twTriMesh& mesh, twPointSet& vertices, twTriSet& faces) {
      twBox3f box;
      mesh.GetBoundingBox(box, 0);
      if (box.IsEmpty())
        return;
      // The threshold is a fraction of the box height: from z = 2 to 10, a value of 0.25 puts the
      // cut at 4. The comparison below is strict, so 0 selects nothing.
      const double height = box.min.z + (double(box.max.z) - box.min.z) * threshold;
      const twVertexFaceTable table(faces);
      SelectFacesAroundVertices(vertices, faces, table, [&](const twVec3f& p) { return p.z < height; });
    });
    break;
  case 50:
    // Each mesh counts its own vertices over its own height range; a few
    // stray vertices above or below the body (under 0.1 % per band) do not
    // move the bounds.
    forMeshSets(1, [&](twTriMesh& mesh, twPointSet& vertices, twTriSet& faces) {
      twBox3f box;
      mesh.GetBoundingBox(box, 0);
      const int live = vertices.GetNumLiveElements();
      if (box.IsEmpty() || live <= 0)
        return;
      // Each key is the upper bound of its band, with 129 keys from the bottom to the top of the
      // box. A flat mesh yields equal keys, which the map merges into one.
      std::map<float, long long> bands;
      for (int i = 0; i <= 128; ++i)
        bands.emplace(float(box.min.z + i * ((double(box.max.z) - box.min.z) / 128.0)), 0);
      for (int v = 0; v < vertices.GetNumElements(); ++v) {
        if (!vertices.IsElementUsed(v))
          continue;
        const twVec3f* p = vertices.GetPoint(v);
        if (!p)
          continue;
        // The first key not below z takes the vertex. In a box from 0 to 128, z = 2.5 counts under
        // key 3 and z = 0 under key 0.
        if (auto it = bands.lower_bound(p->z); it != bands.end())
          ++it->second;
      }
      // The fraction is cut off: 5000 live vertices give 5, so a band needs at least 6 to count.
      // Below 1000 the limit is 0, and a single vertex is enough.
      const long long limit = static_cast<long long>(live * 0.001);
      auto low = std::find_if(bands.begin(), bands.end(), [&](const auto& b) { return b.second > limit; });
      if (low == bands.end())
        return;
      // No end check is needed here, because the forward search has already found a band that
      // passes; both searches may settle on the same one.
      auto high = std::find_if(bands.rbegin(), bands.rend(), [&](const auto& b) { return b.second > limit; });
      // The cut is placed between the two band bounds, not the box ends. Bounds 10 and 50 with
      // threshold 0.5 give 30.
      const double height = low->first + (double(high->first) - low->first) * threshold;
      const twVertexFaceTable table(faces);
      SelectFacesAroundVertices(vertices, faces, table, [&](const twVec3f& p) { return p.z < height; });
    });
    break;
  case 51:
    // GetQuadInfo returning false marks a triangle that has no quad partner, and those are the
    // faces wanted.
    faces0([](twTriMesh&, twPointSet&, twTriSet& faces, int f) { return !faces.GetQuadInfo(f, nullptr); });
    break;
  default:
    if (mode >= 18 && mode <= 32) {
      // Component 0, 1, 2 = x, y, z of the face normal.
      static constexpr int kComponent[15] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 1, 0};
      // Mode 31 gives index 13 and so y. The last three modes list the axes in reverse, which
      // makes 30, 31 and 32 test z, y and x.
      const int component = kComponent[mode - 18];
      const bool absolute = mode >= 24;
      // Modes 18 to 20 and 24 to 26 look for values above the cosine, 21 to 23 and 27 to 32 for
      // values below it. From 24 on the sign is dropped, so both directions along an axis count
      // alike.
      const bool above = mode <= 20 || (mode >= 24 && mode <= 26);
      // For a unit normal the component is the cosine of its angle to the axis, so the test needs
      // no acos per face. At 60 degrees c is 0.5, and a larger component means a normal closer
      // than 60 degrees to the axis.
      const float c = static_cast<float>(std::cos(threshold * kDegree));
      facesScoped([&](twTriMesh& mesh, twPointSet&, twTriSet&, int f) {
        const twVec3f n = mesh.GetFaceNormal(f);
        float value = component == 0 ? n.x : component == 1 ? n.y : n.z;
        if (absolute)
          value = std::fabs(value);
        return above ? value > c : value < c;
      });
    }
    // Codes without a rule do nothing.
    break;
  }
  return true;
}
