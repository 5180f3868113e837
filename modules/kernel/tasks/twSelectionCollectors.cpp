// Seed faces to vertices inside a selection shape, and region growing from
// there through the vertex graph.
//
// Every routine is one of two walks (Collect over the corners of the seed
// faces, Grow breadth-first through GetVertexNeighbours) run with one of
// seven inside tests.  A test is pure geometry: it depends only on the
// vertex position, so a vertex's answer never changes during a call.  That
// lets both walks keep one byte per vertex of the mesh (unseen, in the set,
// found now, rejected) instead of probing ordered sets: each distinct vertex
// is projected and tested at most once per call, and a weighted test paints
// a vertex exactly once, when it is first found inside.  The byte array is
// kept from call to call on the thread, zeroed again where a call marked
// it: a brush step on a large mesh then costs what it meets, not a fresh
// zeroed array the size of the mesh.
//
// The vertices found are merged into the caller's ascending vector: by a
// scan of the marks when they are many, by sorting and merging when few.

#include "twSelectionCollectors.h"

#include "twPointSet.h"
#include "twSpareMarks.h"
#include "twFanReader.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWeightTrail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace twSelectionCollectors {
namespace {

constexpr int kWeightAttribute = 31;

// --- Per-call vertex marks ---------------------------------------------------------------------

enum Mark : uint8_t { kUnseen = 0, kInSet = 1, kFound = 2, kRejected = 3 };

// The marks of one call.  Every mark written goes through Set, which lists
// the vertex the first time, so that the destructor can hand the array
// back all zero by clearing what was listed (or all of it, when the call
// met a large share of the mesh).
class VertexMarks {
public:
  explicit VertexMarks(int count)
      : count_(count > 0 ? count : 0), array_(twSpareMarks::Take(count_)), marks_(array_.data())
  {
  }
  ~VertexMarks() { twSpareMarks::Give(std::move(array_), touched_, count_); }
  VertexMarks(const VertexMarks&) = delete;
  VertexMarks& operator=(const VertexMarks&) = delete;

  bool Ok() const { return marks_ != nullptr; }
  bool InRange(int v) const { return static_cast<uint32_t>(v) < static_cast<uint32_t>(count_); }
  uint8_t operator[](int v) const { return marks_[v]; }
  void Set(int v, uint8_t mark)
  {
    if (marks_[v] == kUnseen)
      touched_.push_back(v);
    marks_[v] = mark;
  }

  // Marks the caller's set as already collected; the live ones among them
  // into `live` when it is given (the starting frontier of a growth).
  void MarkSet(const std::vector<int>& vertices, twPointSet* points = nullptr, std::vector<int>* live = nullptr)
  {
    for (const int v : vertices) {
      if (!InRange(v))
        continue;
      Set(v, kInSet);
      if (live && points->IsElementUsed(v))
        live->push_back(v);
    }
  }

  // A vertex found inside in this call.  The few are also listed, so that
  // a brush on a large mesh need not scan every mark; past a share of the
  // mesh the list stops growing and the marks alone tell.
  void Found(int v)
  {
    Set(v, kFound);
    lowest_ = std::min(lowest_, v);
    highest_ = std::max(highest_, v);
    if (++foundCount_ <= FewLimit())
      few_.push_back(v);
  }

  // The vertices found in this call merged into the caller's ascending
  // set.  Many found: one scan of the marks meets the caller's vertices
  // and the new ones in ascending order.  A few: sorting them and merging
  // is cheaper than the scan.
  void InsertFound(std::vector<int>& vertices)
  {
    if (foundCount_ == 0)
      return;
    if (foundCount_ > FewLimit()) {
      // Indices the marks do not cover (the caller's business) keep their
      // places at either end.
      const auto low = std::lower_bound(vertices.begin(), vertices.end(), 0);
      const auto high = std::lower_bound(low, vertices.end(), count_);
      std::vector<int> merged;
      merged.reserve(vertices.size() + foundCount_);
      merged.insert(merged.end(), vertices.begin(), low);
      const uint8_t* m = marks_;
      for (int v = 0; v < count_; ++v)
        if (m[v] == kInSet || m[v] == kFound)
          merged.push_back(v);
      merged.insert(merged.end(), high, vertices.end());
      vertices.swap(merged);
      return;
    }
    // A brush's vertices mostly lie close in index: reading their marks
    // in order is cheaper than sorting them.
    if (twSpareMarks::ScanBeatsSort(few_.size(), highest_ - lowest_ + 1)) {
      few_.clear();
      twSpareMarks::AppendMarked(array_, lowest_, highest_ + 1, kFound, few_);
    } else {
      std::sort(few_.begin(), few_.end());
    }
    const auto middle = static_cast<std::ptrdiff_t>(vertices.size());
    vertices.insert(vertices.end(), few_.begin(), few_.end());
    std::inplace_merge(vertices.begin(), vertices.begin() + middle, vertices.end());
  }

private:
  using Array = twSpareMarks::Array;
  size_t FewLimit() const { return static_cast<size_t>(count_) / 32; }

  int count_;
  Array array_;
  uint8_t* marks_;
  std::vector<int> touched_;
  size_t foundCount_ = 0;
  int lowest_ = std::numeric_limits<int>::max();
  int highest_ = -1;
  std::vector<int> few_;
};

// --- The weight field --------------------------------------------------------------------------

// Raising and lowering a vertex's weight in the weight field (vertex
// attribute 31).  A mesh that has no weight field gets one, zeroed, before
// the first write.  The weights are written straight into the field's array
// (a brush writes one per vertex it meets, and the set's accessors cost a
// chain of virtual calls each); the set is marked changed once, when the
// walk ends, before its trail is brought up to the set's new serial, as
// the accessors would have marked it on every write.
class WeightField {
public:
  WeightField(twPointSet* points, const float* profile, float scale)
      : points_(points), profile_(profile), scale_(scale), trail_(*points)
  {
  }
  ~WeightField()
  {
    if (wrote_)
      points_->MarkChanged();
  }
  WeightField(const WeightField&) = delete;
  WeightField& operator=(const WeightField&) = delete;

  // t = d2 / r2 in [0, 1) for an inside vertex; the clamp keeps a rounding
  // at the rim (or a non-finite t) inside the table.
  float Value(float d2, float r2) const
  {
    const float scaled = d2 / r2 * float(kProfileSize - 1);
    int index = 0;
    if (scaled >= 0.0f)
      index = scaled < float(kProfileSize - 1) ? static_cast<int>(scaled) : kProfileSize - 1;
    return scale_ * profile_[index];
  }

  void Raise(int v, float w)
  {
    if (!Ready())
      return;
    if (Get(v) < w) {
      Set(v, w);
      trail_.Wrote(v);
    }
  }

  void Lower(int v, float w)
  {
    if (!Ready())
      return;
    const float current = Get(v);
    Set(v, current > w ? current - w : 0.0f);
    trail_.Wrote(v);
  }

private:
  bool Ready()
  {
    if (state_ == kUnknown) {
      state_ = kMissing;
      if (points_->HasAttribute(kWeightAttribute)) {
        state_ = kPresent;
      } else if (points_->CreateAttribute(kWeightAttribute)) {
        points_->FillAttribute(kWeightAttribute, 0);
        state_ = kPresent;
      }
      if (state_ == kPresent)
        weights_ = points_->GetAttributeArrayFloat(kWeightAttribute);
    }
    return state_ == kPresent;
  }
  // A set that keeps no array for the field is asked element by element.
  float Get(int v) const { return weights_ ? weights_[v] : points_->GetAttr31Value(v); }
  void Set(int v, float w)
  {
    if (weights_) {
      weights_[v] = w;
      wrote_ = true;
    } else {
      points_->SetAttr31Value(v, w);
    }
  }

  enum State { kUnknown, kPresent, kMissing };
  twPointSet* points_;
  const float* profile_;
  float scale_;
  State state_ = kUnknown;
  float* weights_ = nullptr;
  bool wrote_ = false;
  // Its end reads the set's serial: after the destructor's mark.
  twWeightTrail::Writer trail_;
};

// --- Inside tests ------------------------------------------------------------------------------

twVec2f Project(const twMat4d& projection, const twVec3f& p)
{
  const twVec2d s = ProjectToScreen(projection, twVec3d(p.x, p.y, p.z));
  return {static_cast<float>(s.x), static_cast<float>(s.y)};
}

// The vertex positions, from the set's array looked up once per call
// rather than through the set per vertex (a brush meets hundreds of
// thousands of them).  The callers index only vertices of the set.
class Positions {
public:
  Positions(twPointSet* points)
      : points_(points), array_(points ? points->GetAttributeArrayVec3f(kPositionAttribute) : nullptr)
  {
  }
  const twVec3f& operator[](int v) const { return array_ ? array_[v] : *points_->GetPoint(v); }

private:
  static constexpr int kPositionAttribute = 27;
  twPointSet* points_;
  const twVec3f* array_;
};

// Each test answers whether vertex v is inside; the weighted ones also
// paint it.  They are asked once per vertex and call.

struct BoxTest {
  Positions points;
  const twMat4d& projection;
  const twBox2d& rect;
  bool operator()(int v) const
  {
    const twVec2f s = Project(projection, points[v]);
    return rect.min.x <= s.x && s.x <= rect.max.x && rect.min.y <= s.y && s.y <= rect.max.y;
  }
};

struct CircleTest {
  Positions points;
  const twMat4d& projection;
  const twCircle2f& circle;
  bool operator()(int v) const { return circle.Contains(Project(projection, points[v])); }
};

struct CircleWeightedTest {
  Positions points;
  const twMat4d& projection;
  const twCircle2f& circle;
  WeightField& weights;
  bool operator()(int v) const
  {
    const twVec2f s = Project(projection, points[v]);
    const float dx = s.x - circle.cx, dy = s.y - circle.cy;
    const float d2 = dx * dx + dy * dy;
    if (!(d2 < circle.radius_sq))
      return false;
    weights.Raise(v, weights.Value(d2, circle.radius_sq));
    return true;
  }
};

struct LassoTest {
  Positions points;
  const twMat4d& projection;
  const twPolygonSpan* spans;
  int rowCount;
  bool operator()(int v) const
  {
    const twVec2f s = Project(projection, points[v]);
    // Compared as floats before any conversion: a far-off or non-finite
    // projection must not reach an integer cast.
    const float row = std::floor(s.y);
    if (!(row >= 0.0f && row < static_cast<float>(rowCount)))
      return false;
    const float column = std::floor(s.x);
    const twPolygonSpan& span = spans[static_cast<int>(row)];
    return static_cast<float>(span.min) < column && column < static_cast<float>(span.max);
  }
};

struct RegionTest {
  Positions points;
  const twSphere3f& sphere;
  bool operator()(int v) const { return sphere.Contains(points[v]); }
};

// Squared distance to the sphere's centre and the squared radius, both in
// single precision, for the weighted sphere brushes.
inline bool InsideSphere(const twSphere3f& sphere, const twVec3f& p, float& d2, float& r2)
{
  const float dx = p.x - sphere.origin.x, dy = p.y - sphere.origin.y, dz = p.z - sphere.origin.z;
  d2 = dx * dx + dy * dy + dz * dz;
  r2 = sphere.umax * sphere.umax;
  return d2 < r2;
}

struct SphereAddTest {
  Positions points;
  const twSphere3f& sphere;
  WeightField& weights;
  bool operator()(int v) const
  {
    float d2 = 0, r2 = 0;
    if (!InsideSphere(sphere, points[v], d2, r2))
      return false;
    weights.Raise(v, weights.Value(d2, r2));
    return true;
  }
};

struct SphereSubtractTest {
  Positions points;
  const twSphere3f& sphere;
  WeightField& weights;
  bool operator()(int v) const
  {
    float d2 = 0, r2 = 0;
    if (!InsideSphere(sphere, points[v], d2, r2))
      return false;
    weights.Lower(v, weights.Value(d2, r2));
    return true;
  }
};

// --- The two walks -----------------------------------------------------------------------------


twPointSet* VertexSet(twTriMesh* mesh)
{
  return mesh ? mesh->GetPointSetSlot(0) : nullptr;
}

// Every distinct corner of the live seed faces, in face then corner order,
// tested once.
template <class Test>
void Collect(twTriMesh* mesh, const std::vector<int>& seedFaces, std::vector<int>& vertices, const Test& inside)
{
  twPointSet* points = VertexSet(mesh);
  twTriSet* faces = mesh->GetTriSet();
  if (!points || !faces)
    return;
  VertexMarks marks(points->GetNumElements());
  if (!marks.Ok())
    return;
  marks.MarkSet(vertices);
  for (int face : seedFaces) {
    if (!faces->IsElementUsed(face))
      continue;
    const int* corners = faces->GetFaceVertices(face);
    for (int k = 0; k < 3; ++k) {
      const int v = corners[k];
      if (!marks.InRange(v) || marks[v] != kUnseen)
        continue;
      if (inside(v))
        marks.Found(v);
      else
        marks.Set(v, kRejected);
    }
  }
  marks.InsertFound(vertices);
}

// Breadth-first through the vertex rings while the neighbours stay inside:
// the result is everything connected to the starting set through inside
// vertices.  The order of a generation does not change the result, since a
// test depends on the position alone.
template <class Test>
void Grow(twTriMesh* mesh, std::vector<int>& vertices, const Test& inside)
{
  twPointSet* points = VertexSet(mesh);
  if (!points || vertices.empty())
    return;
  const int count = points->GetNumElements();
  VertexMarks marks(count);
  if (!marks.Ok())
    return;
  std::vector<int> frontier;
  frontier.reserve(vertices.size());
  marks.MarkSet(vertices, points, &frontier);
  std::vector<int> next;
  bool renumbered = false;
  twFanReader rings(mesh);
  while (!frontier.empty() && !renumbered) {
    for (int u : frontier) {
      const std::vector<int>& ring = rings.Neighbours(u);
      if (ring.empty()) {
        // A broken fan has the mesh rebuild its topology, which may compact
        // the vertex set: every index held here, the caller's too, would
        // then name another vertex, so the growth ends with what it has.
        renumbered = points->GetNumElements() != count;
        if (renumbered)
          break;
        continue;
      }
      for (int n : ring) {
        if (!marks.InRange(n) || marks[n] != kUnseen)
          continue;
        if (inside(n)) {
          marks.Found(n);
          next.push_back(n);
        } else {
          marks.Set(n, kRejected);
        }
      }
    }
    frontier.swap(next);
    next.clear();
  }
  if (rings.AskedMesh())
    twWeightTrail::Forget(*points);
  marks.InsertFound(vertices);
}

}  // namespace

// --- Collect -----------------------------------------------------------------------------------

void CollectFaceVerticesInBox(twTriMesh* mesh, const twMat4d& projection, const twBox2d& rect,
                              const std::vector<int>& seedFaces, std::vector<int>& vertices)
{
  if (seedFaces.empty() || !VertexSet(mesh))
    return;
  Collect(mesh, seedFaces, vertices, BoxTest{VertexSet(mesh), projection, rect});
}

void CollectFaceVerticesInCircle(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                 const std::vector<int>& seedFaces, std::vector<int>& vertices)
{
  if (seedFaces.empty() || !VertexSet(mesh))
    return;
  Collect(mesh, seedFaces, vertices, CircleTest{VertexSet(mesh), projection, circle});
}

void CollectFaceVerticesInCircleWeighted(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                         const std::vector<int>& seedFaces, std::vector<int>& vertices,
                                         const float* profile, float scale)
{
  if (seedFaces.empty() || !profile || !VertexSet(mesh))
    return;
  WeightField weights(VertexSet(mesh), profile, scale);
  Collect(mesh, seedFaces, vertices, CircleWeightedTest{VertexSet(mesh), projection, circle, weights});
}

void CollectFaceVerticesInLasso(twTriMesh* mesh, const twMat4d& projection, const twPolygonSpan* spans,
                                int rowCount, const std::vector<int>& seedFaces, std::vector<int>& vertices)
{
  if (seedFaces.empty() || !spans || rowCount <= 0 || !VertexSet(mesh))
    return;
  Collect(mesh, seedFaces, vertices, LassoTest{VertexSet(mesh), projection, spans, rowCount});
}

void CollectFaceVerticesInRegion(twTriMesh* mesh, const twSphere3f& sphere, const std::vector<int>& seedFaces,
                                 std::vector<int>& vertices)
{
  if (seedFaces.empty() || !VertexSet(mesh))
    return;
  Collect(mesh, seedFaces, vertices, RegionTest{VertexSet(mesh), sphere});
}

void CollectFaceVerticesInSphereAdd(twTriMesh* mesh, const twSphere3f& sphere, const std::vector<int>& seedFaces,
                                    std::vector<int>& vertices, const float* profile, float scale)
{
  if (seedFaces.empty() || !profile || !VertexSet(mesh))
    return;
  WeightField weights(VertexSet(mesh), profile, scale);
  Collect(mesh, seedFaces, vertices, SphereAddTest{VertexSet(mesh), sphere, weights});
}

void CollectFaceVerticesInSphereSubtract(twTriMesh* mesh, const twSphere3f& sphere,
                                         const std::vector<int>& seedFaces, std::vector<int>& vertices,
                                         const float* profile, float scale)
{
  if (seedFaces.empty() || !profile || !VertexSet(mesh))
    return;
  WeightField weights(VertexSet(mesh), profile, scale);
  Collect(mesh, seedFaces, vertices, SphereSubtractTest{VertexSet(mesh), sphere, weights});
}

// --- Grow --------------------------------------------------------------------------------------

void GrowVerticesInBox(twTriMesh* mesh, const twMat4d& projection, const twBox2d& rect, std::vector<int>& vertices)
{
  if (vertices.empty() || !VertexSet(mesh))
    return;
  Grow(mesh, vertices, BoxTest{VertexSet(mesh), projection, rect});
}

void GrowVerticesInCircle(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                          std::vector<int>& vertices)
{
  if (vertices.empty() || !VertexSet(mesh))
    return;
  Grow(mesh, vertices, CircleTest{VertexSet(mesh), projection, circle});
}

void GrowVerticesInCircleWeighted(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                  std::vector<int>& vertices, const float* profile, float scale)
{
  if (vertices.empty() || !profile || !VertexSet(mesh))
    return;
  WeightField weights(VertexSet(mesh), profile, scale);
  Grow(mesh, vertices, CircleWeightedTest{VertexSet(mesh), projection, circle, weights});
}

void GrowVerticesInLasso(twTriMesh* mesh, const twMat4d& projection, const twPolygonSpan* spans, int rowCount,
                         std::vector<int>& vertices)
{
  if (vertices.empty() || !spans || rowCount <= 0 || !VertexSet(mesh))
    return;
  Grow(mesh, vertices, LassoTest{VertexSet(mesh), projection, spans, rowCount});
}

void GrowVerticesInRegion(twTriMesh* mesh, const twSphere3f& sphere, std::vector<int>& vertices)
{
  if (vertices.empty() || !VertexSet(mesh))
    return;
  Grow(mesh, vertices, RegionTest{VertexSet(mesh), sphere});
}

void GrowVerticesInSphereAdd(twTriMesh* mesh, const twSphere3f& sphere, std::vector<int>& vertices,
                             const float* profile, float scale)
{
  if (vertices.empty() || !profile || !VertexSet(mesh))
    return;
  WeightField weights(VertexSet(mesh), profile, scale);
  Grow(mesh, vertices, SphereAddTest{VertexSet(mesh), sphere, weights});
}

void GrowVerticesInSphereSubtract(twTriMesh* mesh, const twSphere3f& sphere, std::vector<int>& vertices,
                                  const float* profile, float scale)
{
  if (vertices.empty() || !profile || !VertexSet(mesh))
    return;
  WeightField weights(VertexSet(mesh), profile, scale);
  Grow(mesh, vertices, SphereSubtractTest{VertexSet(mesh), sphere, weights});
}

}  // namespace twSelectionCollectors
