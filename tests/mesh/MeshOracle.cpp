/*
 * Works out which vertices, faces and meshes a screen shape must select or leave alone, and
 * compares that with the real selection. Data copies a mesh once and WithOutline adds its outline
 * in window pixels; Classify turns both into a verdict per vertex, from which Vertices and Faces
 * build their sets, and Meshes builds on Vertices. The copies and the window transform are not
 * refreshed, while Ray asks the active camera each time, so neither the camera nor the meshes may
 * change during an oracle's life. The Selected methods read the live selection flags instead.
 */
#include "MeshOracle.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// Projects p onto the line and clamps t so that the nearest point stays on the segment. For p (5,
// 3) and a segment from (0, 0) to (4, 0), t is 20 / 16 = 1.25, clamped to 1, and the distance is
// measured to (4, 0). A segment of no length gives the distance to a.
double SegmentDistance(twVec2d p, twVec2d a, twVec2d b)
{
  const twVec2d ab = b - a, ap = p - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = len2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const twVec2d q = a + ab * t;
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Ray-triangle intersection (both sides); the ray parameter or -1.
double RayTriangle(const twVec3d& o, const twVec3d& d, const twVec3d& a, const twVec3d& b, const twVec3d& c)
{
  const twVec3d e1 = b - a, e2 = c - a;
  const twVec3d p = d.Cross(e2);
  const double det = e1.Dot(p);
  // The determinant is near zero when the ray runs parallel to the triangle or the triangle has
  // next to no area; dividing by it would give a meaningless hit.
  if (std::fabs(det) < 1e-14)
    return -1.0;
  const double inv = 1.0 / det;
  const twVec3d s = o - a;
  const double u = s.Dot(p) * inv;
  if (u < 0.0 || u > 1.0)
    return -1.0;
  const twVec3d q = s.Cross(e1);
  const double v = d.Dot(q) * inv;
  if (v < 0.0 || u + v > 1.0)
    return -1.0;
  return e2.Dot(q) * inv;
}

}  // namespace

// --- Shapes -------------------------------------------------------------------------------------

bool MeshOracle::Shape::Contains(twVec2d p) const
{
  switch (kind) {
    case Kind::Rectangle: {
      // The two corners may come in any order, as a drag can run in any direction.
      const double x0 = std::min(points[0].x, points[1].x), x1 = std::max(points[0].x, points[1].x);
      const double y0 = std::min(points[0].y, points[1].y), y1 = std::max(points[0].y, points[1].y);
      return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
    case Kind::Disc: return std::hypot(p.x - points[0].x, p.y - points[0].y) < radius;
    case Kind::Polygon: {
      bool inside = false;
      const size_t n = points.size();
      // j trails i by one and starts at the last point, which closes the polygon. With no points n
      // - 1 wraps round, but the loop body does not run.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const twVec2d a = points[i], b = points[j];
        // Even-odd rule: counts the edges crossed to the right of p. Comparing with > at both ends
        // counts a corner shared by two edges once, and it rules out level edges, so the division
        // by b.y - a.y cannot be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
          inside = !inside;
      }
      return inside;
    }
  }
  return false;
}

// The distance has no sign: a point 1 px inside and one 1 px outside give the same value, so
// callers need Contains to tell them apart.
double MeshOracle::Shape::EdgeDistance(twVec2d p) const
{
  switch (kind) {
    case Kind::Rectangle: {
      const twVec2d a = points[0], c = points[1], b{c.x, a.y}, d{a.x, c.y};
      return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, d),
                       SegmentDistance(p, d, a)});
    }
    case Kind::Disc: return std::fabs(std::hypot(p.x - points[0].x, p.y - points[0].y) - radius);
    case Kind::Polygon: {
      double best = std::numeric_limits<double>::max();
      for (size_t i = 0; i < points.size(); ++i)
        best = std::min(best, SegmentDistance(p, points[i], points[(i + 1) % points.size()]));
      return best;
    }
  }
  return 0.0;
}

// --- Camera -------------------------------------------------------------------------------------

MeshOracle::MeshOracle(twApp* app) : app_(app)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  // Without a display or camera the view size stays 0 by 0.
  if (!camera)
    return;
  window_ = camera->GetWindowTransform();
  width_ = display->GetActiveViewWidth();
  height_ = display->GetActiveViewHeight();
}

twVec2d MeshOracle::Screen(const twVec3d& p) const { return ProjectToScreen(window_, p); }

twVec2d MeshOracle::Window(const twVec3d& p) const
{
  const twVec2d s = Screen(p);
  // Flips y by the view height: in a view 600 high, screen y 100 becomes window y 500. Ray undoes
  // the same flip before it asks the camera.
  return {s.x, height_ - s.y};
}

bool MeshOracle::Ray(twVec2d window, twVec3d& origin, twVec3d& direction) const
{
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  if (!camera)
    return false;
  const twLine3d line = camera->Unproject(static_cast<float>(window.x), static_cast<float>(height_ - window.y));
  origin = line.origin;
  // Unit length makes ray parameters distances in the scene, which Occluded compares with its
  // reach, and makes the dot product in EdgeOn a cosine.
  direction = line.direction.Normalized();
  return true;
}

// Tries the used faces of the meshes one by one and keeps the smallest positive t. The out
// parameters are written as nearer hits turn up, so they stay untouched when nothing is hit.
std::optional<twVec3d> MeshOracle::Hit(twVec2d window, int* meshIndex, int* face) const
{
  twVec3d o, d;
  if (!Ray(window, o, d))
    return std::nullopt;
  double best = std::numeric_limits<double>::max();
  for (const int index : MeshIndices()) {
    const MeshData& m = Data(index);
    for (size_t f = 0; f < m.faces.size(); ++f) {
      if (!m.faceUsed[f])
        continue;
      const auto& v = m.faces[f];
      const double t = RayTriangle(o, d, m.points[v[0]], m.points[v[1]], m.points[v[2]]);
      if (t > 0.0 && t < best) {
        best = t;
        if (meshIndex)
          *meshIndex = index;
        if (face)
          *face = static_cast<int>(f);
      }
    }
  }
  if (best == std::numeric_limits<double>::max())
    return std::nullopt;
  return o + d * best;
}

// --- Meshes -------------------------------------------------------------------------------------

std::vector<int> MeshOracle::MeshIndices() const
{
  std::vector<int> out;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  int index = -1;
  if (!meshes || !meshes->GetFirstObjectIndex(&index))
    return out;
  // The first index is already in hand here, so it is tested before moving on. Objects for which
  // GetMesh gives null are left out.
  do {
    if (meshes->GetMesh(index))
      out.push_back(index);
  } while (meshes->GetNextObjectIndex(&index));
  return out;
}

twTriMesh* MeshOracle::Mesh(int meshIndex) const
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  return meshes ? meshes->GetMesh(meshIndex) : nullptr;
}

// Element indices stay those of the mesh, gaps included, so the verdicts can be compared with
// selection flags directly. The returned reference stays valid while other meshes are loaded,
// because a std::map does not move its entries.
const MeshOracle::MeshData& MeshOracle::Data(int meshIndex) const
{
  const auto found = meshes_.find(meshIndex);
  if (found != meshes_.end())
    return found->second;
  // The entry is made before the mesh is looked up, so a missing mesh is remembered too, as an
  // empty record with a null mesh.
  MeshData& d = meshes_[meshIndex];
  d.mesh = Mesh(meshIndex);
  if (!d.mesh)
    return d;
  twPointSet* vertices = d.mesh->GetPointSetSlot(0);
  twTriSet* faces = d.mesh->GetTriSet();
  const int nv = vertices->GetNumElements();
  d.points.resize(nv);
  d.used.resize(nv);
  for (int v = 0; v < nv; ++v) {
    d.used[v] = vertices->IsElementUsed(v);
    if (d.used[v]) {
      const twVec3f* p = vertices->GetPoint(v);
      d.points[v] = {p->x, p->y, p->z};
    }
  }
  const int nf = faces->GetNumElements();
  d.faces.resize(nf);
  d.faceUsed.resize(nf);
  d.neighbours.resize(nv);
  d.vertexFaces.resize(nv);
  for (int f = 0; f < nf; ++f) {
    d.faceUsed[f] = faces->IsElementUsed(f);
    // An unused face keeps the corners {0, 0, 0} from the resize, so later loops must check
    // faceUsed before reading them.
    if (!d.faceUsed[f])
      continue;
    const int* c = faces->GetFaceVertices(f);
    d.faces[f] = {c[0], c[1], c[2]};
    for (int k = 0; k < 3; ++k) {
      d.vertexFaces[c[k]].push_back(f);
      d.neighbours[c[k]].push_back(c[(k + 1) % 3]);
      d.neighbours[c[k]].push_back(c[(k + 2) % 3]);
    }
  }
  // An edge shared by two faces lists its ends twice; sorting and unique leave each neighbour
  // once.
  for (auto& n : d.neighbours) {
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
  }
  return d;
}

twVec3d MeshOracle::Vertex(int meshIndex, int vertex) const { return Data(meshIndex).points.at(vertex); }

// Compares the normal given by the corner order with the ray through the face's centre, not with
// one fixed view direction, so it also holds under perspective. Only the sign matters, so the
// normal is not normalised.
bool MeshOracle::FacesEye(const MeshData& d, int face) const
{
  const auto& v = d.faces[face];
  const twVec3d n = (d.points[v[1]] - d.points[v[0]]).Cross(d.points[v[2]] - d.points[v[0]]);
  const twVec3d centre = (d.points[v[0]] + d.points[v[1]] + d.points[v[2]]) / 3.0;
  twVec3d o, dir;
  Ray(Window(centre), o, dir);
  return n.Dot(dir) < 0.0;
}

bool MeshOracle::EdgeOn(const MeshData& d, int face) const
{
  const auto& v = d.faces[face];
  const twVec3d n = (d.points[v[1]] - d.points[v[0]]).Cross(d.points[v[2]] - d.points[v[0]]).Normalized();
  const twVec3d centre = (d.points[v[0]] + d.points[v[1]] + d.points[v[2]]) / 3.0;
  twVec3d o, dir;
  Ray(Window(centre), o, dir);
  // The normal and ray have unit length, so 0.05 means the ray lies within about 2.9 degrees of
  // the face's plane.
  return std::fabs(n.Dot(dir)) < 0.05;
}

// Samples the projected triangle at 45 points, then tests the shape's own points against it, which
// catches a shape small enough to fall between the samples. When this is true for a face turned to
// the eye, Faces leaves that face undecided.
bool MeshOracle::Overlaps(const MeshData& d, int face, const Shape& shape) const
{
  const auto& v = d.faces[face];
  const twVec2d a = Window(d.points[v[0]]), b = Window(d.points[v[1]]), c = Window(d.points[v[2]]);
  // Points spread over the triangle, then the shape's own points inside it.
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; i + j <= kSteps; ++j) {
      const double u = static_cast<double>(i) / kSteps, w = static_cast<double>(j) / kSteps;
      // With i = 2 and j = 4, p is a quarter of a, a quarter of b and half of c; i + j <= kSteps
      // keeps p inside the triangle.
      const twVec2d p = a + (b - a) * u + (c - a) * w;
      if (shape.Contains(p) || shape.EdgeDistance(p) <= kMargin)
        return true;
    }
  }
  const auto inTriangle = [&](twVec2d p) {
    const auto side = [](twVec2d p0, twVec2d p1, twVec2d q) {
      return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x);
    };
    const double s0 = side(a, b, p), s1 = side(b, c, p), s2 = side(c, a, p);
    // Either sign is accepted, as the projected corners can run either way round.
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
  };
  std::vector<twVec2d> keys = shape.points;
  // A rectangle stores just two opposite corners, so the other two are added. A disc contributes
  // its centre.
  if (shape.kind == Shape::Kind::Rectangle) {
    keys.push_back({shape.points[0].x, shape.points[1].y});
    keys.push_back({shape.points[1].x, shape.points[0].y});
  }
  for (const twVec2d& k : keys)
    if (inTriangle(k))
      return true;
  return false;
}

// Looks for a face that meets the ray through p's pixel before p itself. If no ray can be made,
// the point counts as hidden.
bool MeshOracle::Occluded(const twVec3d& p, int meshIndex, int vertex) const
{
  twVec3d o, d;
  if (!Ray(Window(p), o, d))
    return true;
  const double reach = (p - o).Dot(d);
  // The slack grows with distance, 0.002 at a reach of 200, so a face that passes through p is not
  // taken as hiding it because of rounding.
  const double slack = 1e-5 * std::max(1.0, std::fabs(reach));
  for (const int index : MeshIndices()) {
    const MeshData& m = Data(index);
    for (size_t f = 0; f < m.faces.size(); ++f) {
      if (!m.faceUsed[f])
        continue;
      const auto& v = m.faces[f];
      // Faces that have this vertex as a corner meet the ray at p itself and cannot hide it.
      if (index == meshIndex && (v[0] == vertex || v[1] == vertex || v[2] == vertex))
        continue;
      const double t = RayTriangle(o, d, m.points[v[0]], m.points[v[1]], m.points[v[2]]);
      if (t > 0.0 && t < reach - slack)
        return true;
    }
  }
  return false;
}

bool MeshOracle::Visible(int meshIndex, int vertex) const
{
  const MeshData& d = Data(meshIndex);
  if (!d.mesh || !d.used.at(vertex))
    return false;
  const twVec2d w = Window(d.points[vertex]);
  if (w.x < 0 || w.y < 0 || w.x > width_ || w.y > height_)
    return false;
  bool front = false;
  // One face turned to the eye is enough; a vertex without faces is never visible.
  for (const int f : d.vertexFaces[vertex])
    front = front || FacesEye(d, f);
  return front && !Occluded(d.points[vertex], meshIndex, vertex);
}

const MeshOracle::MeshData& MeshOracle::WithOutline(int meshIndex) const
{
  // Called for its effect: it makes sure the entry is loaded before the line below takes it for
  // writing.
  Data(meshIndex);
  MeshData& d = meshes_[meshIndex];
  if (d.outlineReady)
    return d;
  d.outlineReady = true;
  std::vector<bool> facing(d.faces.size(), false);
  d.edgeOn.assign(d.faces.size(), false);
  for (size_t f = 0; f < d.faces.size(); ++f) {
    if (!d.faceUsed[f])
      continue;
    facing[f] = FacesEye(d, static_cast<int>(f));
    d.edgeOn[f] = EdgeOn(d, static_cast<int>(f));
  }
  // Outline edges: a face on one side facing the eye and the other not, or
  // a single face (border).
  std::map<std::pair<int, int>, std::vector<int>> edges;
  for (size_t f = 0; f < d.faces.size(); ++f) {
    if (!d.faceUsed[f])
      continue;
    const auto& v = d.faces[f];
    for (int k = 0; k < 3; ++k) {
      const int a = v[k], b = v[(k + 1) % 3];
      // Ordering the ends brings both faces of an edge to one key: {3, 8, 5} and {8, 3, 6} both
      // file under (3, 8).
      edges[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(f));
    }
  }
  for (const auto& [key, faces] : edges) {
    // The size is tested first, so faces[1] is read only when it exists. Edges with three or more
    // faces also count as outline.
    if (faces.size() != 2 || facing[faces[0]] != facing[faces[1]])
      d.outline.emplace_back(Window(d.points[key.first]), Window(d.points[key.second]));
  }
  return d;
}

bool MeshOracle::NearOutline(int meshIndex, int vertex) const
{
  const MeshData& d = WithOutline(meshIndex);
  for (const int f : d.vertexFaces[vertex])
    if (d.edgeOn[f])
      return true;
  const twVec2d p = Window(d.points[vertex]);
  for (const auto& [a, b] : d.outline)
    if (SegmentDistance(p, a, b) <= kMargin)
      return true;
  return false;
}

// Places the vertices against the shape first. For visible gestures it then floods along mesh
// edges twice, and a vertex is certain only where the strict and loose floods agree.
std::vector<int> MeshOracle::Classify(int meshIndex, const Shape& shape, bool visibleOnly) const
{
  const MeshData& d = Data(meshIndex);
  const size_t n = d.points.size();
  // Inside by more than the margin (2), near the edge (1), outside (0).
  std::vector<int> inside(n, 0);
  std::vector<bool> nearOutline(n, false);
  for (size_t v = 0; v < n; ++v) {
    if (!d.used[v])
      continue;
    const twVec2d p = Window(d.points[v]);
    // The margin is tested before Contains, so both sides of the edge are unsure. For a rectangle
    // from x = 100 to 200, with y well inside, x = 99 and 101 give 1, 150 gives 2 and 90 gives 0.
    if (shape.EdgeDistance(p) <= kMargin)
      inside[v] = 1;
    else
      inside[v] = shape.Contains(p) ? 2 : 0;
  }
  if (!visibleOnly)
    return inside;

  // Growth from visible vertices inside: a strict flood through certain
  // vertices and a loose one through every vertex that may be inside.
  std::vector<int> verdict(n, 0);
  std::vector<bool> strict(n, false), loose(n, false);
  std::deque<int> strictQueue, looseQueue;
  for (size_t v = 0; v < n; ++v) {
    if (!d.used[v] || inside[v] == 0)
      continue;
    const bool edgy = NearOutline(meshIndex, static_cast<int>(v));
    nearOutline[v] = edgy;
    const bool visible = Visible(meshIndex, static_cast<int>(v));
    // Near the outline a pixel can decide visibility, so such a vertex may start the loose flood
    // but not the strict one.
    if (visible || edgy) {
      loose[v] = true;
      looseQueue.push_back(static_cast<int>(v));
    }
    if (visible && !edgy && inside[v] == 2) {
      strict[v] = true;
      strictQueue.push_back(static_cast<int>(v));
    }
  }
  const auto flood = [&](std::deque<int>& queue, std::vector<bool>& reached, int least) {
    while (!queue.empty()) {
      const int v = queue.front();
      queue.pop_front();
      for (const int w : d.neighbours[v]) {
        // The strict flood also stops at vertices near the outline. Those flags were set in the
        // loop above for vertices not outside the shape, so that loop must finish first. Marking a
        // vertex when it is queued keeps it from being queued again.
        if (!reached[w] && inside[w] >= least && (least < 2 || !nearOutline[w])) {
          reached[w] = true;
          queue.push_back(w);
        }
      }
    }
  };
  flood(strictQueue, strict, 2);
  flood(looseQueue, loose, 1);
  for (size_t v = 0; v < n; ++v)
    verdict[v] = strict[v] ? 2 : (loose[v] ? 1 : 0);
  return verdict;
}

MeshOracle::Expected MeshOracle::Vertices(int meshIndex, const Shape& shape, bool visibleOnly) const
{
  const MeshData& d = Data(meshIndex);
  const std::vector<int> verdict = Classify(meshIndex, shape, visibleOnly);
  Expected e;
  for (size_t v = 0; v < verdict.size(); ++v) {
    if (!d.used[v])
      continue;
    if (verdict[v] == 2)
      e.in.insert(static_cast<int>(v));
    else if (verdict[v] == 0)
      e.out.insert(static_cast<int>(v));
  }
  return e;
}

MeshOracle::Expected MeshOracle::Faces(int meshIndex, const Shape& shape, bool visibleOnly) const
{
  const MeshData& d = Data(meshIndex);
  const std::vector<int> verdict = Classify(meshIndex, shape, visibleOnly);
  Expected e;
  for (size_t f = 0; f < d.faces.size(); ++f) {
    if (!d.faceUsed[f])
      continue;
    const auto& v = d.faces[f];
    // Corner verdicts {2, 0, 0} put the face in, {1, 0, 0} leave it undecided, and {0, 0, 0} put
    // it out unless the overlap test holds it back.
    const int best = std::max({verdict[v[0]], verdict[v[1]], verdict[v[2]]});
    if (best == 2)
      e.in.insert(static_cast<int>(f));
    else if (best == 0 && !(visibleOnly && FacesEye(d, static_cast<int>(f)) && Overlaps(d, static_cast<int>(f), shape)))
      e.out.insert(static_cast<int>(f));
  }
  if (visibleOnly && shape.kind == Shape::Kind::Disc) {
    int hitMesh = -1, hitFace = -1;
    if (Hit(shape.points[0], &hitMesh, &hitFace) && hitMesh == meshIndex) {
      // Taking the face out of the out set first keeps the two sets disjoint.
      e.out.erase(hitFace);
      e.in.insert(hitFace);
    }
  }
  return e;
}

MeshOracle::Expected MeshOracle::Meshes(const Shape& shape) const
{
  Expected e;
  for (const int index : MeshIndices()) {
    const Expected v = Vertices(index, shape, true);
    const MeshData& d = Data(index);
    size_t used = 0;
    for (const bool u : d.used)
      used += u ? 1 : 0;
    if (!v.in.empty())
      e.in.insert(index);
    else if (v.out.size() == used)
      e.out.insert(index);
  }
  return e;
}

std::set<int> MeshOracle::SelectedFaces(int meshIndex) const
{
  std::set<int> out;
  twTriMesh* mesh = Mesh(meshIndex);
  if (!mesh)
    return out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f) && faces->IsElementSelected(f))
      out.insert(f);
  return out;
}

std::set<int> MeshOracle::SelectedVertices(int meshIndex) const
{
  std::set<int> out;
  twTriMesh* mesh = Mesh(meshIndex);
  if (!mesh)
    return out;
  // Slot 0 is also the one Data reads, so these indices match those of the expected sets.
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && vertices->IsElementSelected(v))
      out.insert(v);
  return out;
}

std::set<int> MeshOracle::SelectedMeshes() const
{
  std::set<int> out;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  // The manager is not checked for null here: without one MeshIndices is empty and the loop body
  // does not run.
  for (const int index : MeshIndices())
    if (meshes->IsObjectSelected(index))
      out.insert(index);
  return out;
}

::testing::AssertionResult MeshOracle::Matches(const Expected& expected, const std::set<int>& actual)
{
  // Without this, an empty expectation would match whatever was selected.
  if (expected.in.empty() && expected.out.empty())
    return ::testing::AssertionFailure() << "the oracle is sure of nothing";
  std::vector<int> missing, extra;
  // Both set algorithms need sorted input, which std::set provides. With in {1, 2}, out {5} and
  // actual {1, 4, 5}, 2 is missing and 5 is extra, while the undecided 4 is ignored.
  std::set_difference(expected.in.begin(), expected.in.end(), actual.begin(), actual.end(),
                      std::back_inserter(missing));
  std::set_intersection(expected.out.begin(), expected.out.end(), actual.begin(), actual.end(),
                        std::back_inserter(extra));
  if (missing.empty() && extra.empty())
    return ::testing::AssertionSuccess() << expected.in.size() << " in, " << expected.out.size() << " out";
  auto failure = ::testing::AssertionFailure();
  failure << missing.size() << " of " << expected.in.size() << " expected missing, " << extra.size() << " of "
          << expected.out.size() << " excluded taken (" << actual.size() << " actual)";
  const auto list = [&](const char* label, const std::vector<int>& items) {
    if (items.empty())
      return;
    failure << "; " << label << ":";
    // Twelve indices at most keep the message readable; the full counts are already in it.
    for (size_t i = 0; i < items.size() && i < 12; ++i)
      failure << " " << items[i];
  };
  list("missing", missing);
  list("extra", extra);
  return failure;
}
