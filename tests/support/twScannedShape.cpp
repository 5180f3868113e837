/*
 * Builds a closed triangle shape, has a helper program scan it, and loads what the helper leaves
 * behind. Get hands out one cached object per frame count. On first use Run makes a temporary
 * folder, writes the shape as STL, runs the helper on it and waits, and ReadFrames then turns the
 * helper's list and binary mesh files into frames, STL files and one joined mesh. A step that
 * fails leaves a text in error_ and ends the run, so fields may be partly filled and callers check
 * Ok() first. DistanceToShape and Summarize are measuring tools for the tests.
 */
#include "twScannedShape.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Mesh = twScannedShape::Mesh;

// Geometry is worked out in double; only the mesh arrays hold floats, so a point is rounded when
// ShapeBuilder::Add stores it.
struct P3 {
  double x, y, z;
};

P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Does no range check: v must be an index below VertexCount(). ReadFrames checks the helper's
// indices before any frame reaches this.
P3 VertexOf(const Mesh& m, int32_t v)
{
  return {m.positions[size_t(v) * 3], m.positions[size_t(v) * 3 + 1], m.positions[size_t(v) * 3 + 2]};
}

// Builds closed parts one at a time; each part is turned outward on its
// own, so overlapping parts stay a valid soup for the scanner to slice.
class ShapeBuilder {
public:
  // Collects all parts in the same arrays. Each method notes the sizes on entry, so that it
  // indexes and turns only its own part.
  Mesh mesh;

  // A surface of revolution about the local vertical axis: `profile` runs
  // from the axis (r = 0) round to the axis again; `place` maps the local
  // point (r cos t, y, r sin t) into the shape.
  void Revolve(const std::vector<std::array<double, 2>>& profile, int segments, const std::function<P3(P3)>& place)
  {
    // Face indices count from the start of the whole mesh, so a part's first vertex has to be
    // added to each of its own.
    const int32_t base = int32_t(mesh.VertexCount());
    const size_t firstFace = mesh.faces.size();
    const int rows = int(profile.size());
    // A row on the axis is one vertex, so that the faces round it meet.
    std::vector<int32_t> rowStart;
    int32_t next = base;
    for (int i = 0; i < rows; ++i) {
      rowStart.push_back(next);
      // Only a radius of zero or less counts as on the axis. A tiny positive radius would give a
      // full ring of nearly coincident vertices, which is why MakeShape pins its end rows to
      // exactly 0.
      const bool onAxis = profile[size_t(i)][0] <= 0.0;
      for (int s = 0; s < (onAxis ? 1 : segments); ++s, ++next) {
        const double t = 2.0 * std::numbers::pi * s / segments;
        Add(place({profile[size_t(i)][0] * std::cos(t), profile[size_t(i)][1], profile[size_t(i)][0] * std::sin(t)}));
      }
    }
    // Turns a row and step into a vertex index. The step wraps, so with 40 segments step 40 is
    // step 0 again and the last quad closes the ring; an axis row gives its one vertex for every
    // step.
    auto at = [&](int i, int s) {
      return profile[size_t(i)][0] <= 0.0 ? rowStart[size_t(i)] : rowStart[size_t(i)] + (s % segments);
    };
    for (int i = 0; i + 1 < rows; ++i)
      for (int s = 0; s < segments; ++s) {
        // The quad collapses to a triangle where a row lies on the axis.
        if (profile[size_t(i)][0] > 0.0)
          Face(at(i, s), at(i + 1, s), at(i, s + 1));
        // When row i + 1 is on the axis, both its corners here are the same vertex, so this
        // triangle is left out. The stem has 4 rings of 40 and 2 axis points: 162 vertices, and 40
        // + 3 * 80 + 40 = 320 faces.
        if (profile[size_t(i + 1)][0] > 0.0)
          Face(at(i, s + 1), at(i + 1, s), at(i + 1, s + 1));
      }
    // Comes after the points were placed, since `place` may mirror the part: the rod's placement
    // swaps y and z, which reverses every face.
    Outward(firstFace);
  }

  // A torus about the local z axis, tube radius `minor`.
  void Torus(double major, double minor, int around, int tube, const std::function<P3(P3)>& place)
  {
    const int32_t base = int32_t(mesh.VertexCount());
    const size_t firstFace = mesh.faces.size();
    for (int u = 0; u < around; ++u)
      for (int v = 0; v < tube; ++v) {
        const double a = 2.0 * std::numbers::pi * u / around, b = 2.0 * std::numbers::pi * v / tube;
        const double r = major + minor * std::cos(b);
        Add(place({r * std::cos(a), r * std::sin(a), minor * std::sin(b)}));
      }
    // Both directions wrap, so the last ring joins the first and the tube closes on itself without
    // doubled vertices.
    auto at = [&](int u, int v) { return base + (u % around) * tube + (v % tube); };
    for (int u = 0; u < around; ++u)
      for (int v = 0; v < tube; ++v) {
        Face(at(u, v), at(u + 1, v), at(u, v + 1));
        Face(at(u, v + 1), at(u + 1, v), at(u + 1, v + 1));
      }
    Outward(firstFace);
  }

  // An axis-aligned box, each side cut into `cuts` × `cuts` quads so that
  // no sliver spans the whole part.
  void Box(P3 lo, P3 hi, int cuts)
  {
    const size_t firstFace = mesh.faces.size();
    // Sides share the vertices of their common edges: lattice points.
    std::map<std::array<int, 3>, int32_t> lattice;
    const double l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis)
      for (int side = 0; side < 2; ++side) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        auto at = [&](int i, int j) {
          std::array<int, 3> key;
          key[size_t(axis)] = side * cuts;
          key[size_t(a)] = i;
          key[size_t(b)] = j;
          // The vertex count before Add is the index the new vertex will get, so the emplace must
          // come first. For a lattice point already known, emplace changes nothing and the stored
          // index is used.
          auto [entry, added] = lattice.emplace(key, int32_t(mesh.VertexCount()));
          if (added) {
            // Lattice steps become coordinates by linear interpolation: the fin runs in x from
            // -1.7 to -0.3 with 4 cuts, so step 1 lies at -1.7 + 1.4 * 1 / 4 = -1.35.
            double p[3];
            for (int k = 0; k < 3; ++k)
              p[k] = l[k] + (h[k] - l[k]) * key[size_t(k)] / cuts;
            Add({p[0], p[1], p[2]});
          }
          return entry->second;
        };
        for (int i = 0; i < cuts; ++i)
          for (int j = 0; j < cuts; ++j) {
            const int32_t p = at(i, j), q = at(i + 1, j), r = at(i, j + 1), t = at(i + 1, j + 1);
            Face(p, q, r);
            Face(r, q, t);
          }
      }
    // The sides are laid out alike whichever way they face, so each face
    // is turned by the side it lies on.
    for (size_t f = firstFace; f < mesh.faces.size(); f += 3) {
      const P3 a = VertexOf(mesh, mesh.faces[f]), b = VertexOf(mesh, mesh.faces[f + 1]),
               c = VertexOf(mesh, mesh.faces[f + 2]);
      const P3 middle = 0.5 * (lo + hi);
      // A box is convex, so a face looks outward when its normal points away from the middle.
      // Swapping two corners reverses the normal.
      if (Dot(Cross(b - a, c - a), (1.0 / 3.0) * (a + b + c) - middle) < 0)
        std::swap(mesh.faces[f + 1], mesh.faces[f + 2]);
    }
  }

private:
  void Add(P3 p)
  {
    mesh.positions.push_back(float(p.x));
    mesh.positions.push_back(float(p.y));
    mesh.positions.push_back(float(p.z));
  }
  void Face(int32_t a, int32_t b, int32_t c)
  {
    mesh.faces.push_back(a);
    mesh.faces.push_back(b);
    mesh.faces.push_back(c);
  }
  // Turns the faces from `first` on so that they enclose a positive volume.
  void Outward(size_t first)
  {
    // Sums six times the signed volume of the tetrahedra between the origin and each face; only
    // the sign is used. For a closed part the sum does not depend on where the origin lies, so
    // parts away from it work too.
    double volume = 0;
    for (size_t f = first; f < mesh.faces.size(); f += 3)
      volume += Dot(VertexOf(mesh, mesh.faces[f]),
                    Cross(VertexOf(mesh, mesh.faces[f + 1]), VertexOf(mesh, mesh.faces[f + 2])));
    if (volume < 0)
      for (size_t f = first; f < mesh.faces.size(); f += 3)
        std::swap(mesh.faces[f + 1], mesh.faces[f + 2]);
  }
};

// Closest distance from p to the triangle abc.
double PointTriangle(P3 p, P3 a, P3 b, P3 c)
{
  // The dot products tell which region of the triangle p projects to. Corners and edges are ruled
  // out one after another, each returning at once, so the final formula is reached only for a
  // projection inside the face.
  const P3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  auto length = [](P3 v) { return std::sqrt(Dot(v, v)); };
  if (d1 <= 0 && d2 <= 0)
    return length(ap);
  const P3 bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3)
    return length(bp);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0)
    return length(p - (a + (d1 / (d1 - d3)) * ab));
  const P3 cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6)
    return length(cp);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0)
    return length(p - (a + (d2 / (d2 - d6)) * ac));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return length(p - (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b)));
  // va, vb and vc over their sum are the weights of a, b and c. For a = (0,0,0), b = (1,0,0), c =
  // (0,1,0) and p = (0.25, 0.25, 2) they are 0.5, 0.25 and 0.25, the foot is (0.25, 0.25, 0) and
  // the distance 2.
  const double denom = 1.0 / (va + vb + vc);
  return length(p - (a + (vb * denom) * ab + (vc * denom) * ac));
}

// False only when the file cannot be opened. An empty file gives true and an empty string, so
// callers check the size themselves.
bool ReadAll(const fs::path& path, std::string& out)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  return true;
}

// The last `bytes` bytes of a file, or all of a shorter one, to keep error texts to the end of the
// log.
std::string Tail(const fs::path& path, size_t bytes)
{
  std::string text;
  if (!ReadAll(path, text))
    return "(no log)";
  return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

// Every scan the process made, removed with their folders at exit.
struct Cache {
  std::mutex lock;
  std::map<int, std::unique_ptr<twScannedShape>> scans;
};
// A local static is made on first use and destroyed at normal exit, which runs the destructors
// that remove the scan folders.
Cache& TheCache()
{
  static Cache cache;
  return cache;
}

}  // namespace

twScannedShape::Mesh twScannedShape::MakeShape()
{
  ShapeBuilder b;
  // Makes a placement that shifts by an offset. The inner lambda captures the offset by value
  // because it outlives the call that made it.
  auto as = [](P3 offset) { return [offset](P3 p) { return p + offset; }; };
  // The stem stands on the table.
  b.Revolve({{0.0, 0.0}, {0.45, 0.0}, {0.45, 0.9}, {0.45, 1.8}, {0.45, 2.6}, {0.0, 2.6}}, 40, as({0, 0, 0}));
  // The mushroom cap overhangs the stem: a flat underside the sensor's
  // horizontal rays never see, a rounded rim and a low dome.
  std::vector<std::array<double, 2>> cap = {{0.0, 2.5}, {0.8, 2.5}, {1.3, 2.5}};
  // Starts at 1 because step 0 would repeat the row (1.3, 2.5) that ends the underside. Step 8 is
  // the widest point, (1.55, 2.75), and step 16 ends at (1.3, 3.0), where the dome takes over.
  for (int k = 1; k <= 16; ++k) {
    const double a = -std::numbers::pi / 2 + std::numbers::pi * k / 16;  // the rim, a half round of 0.25
    cap.push_back({1.3 + 0.25 * std::cos(a), 2.75 + 0.25 * std::sin(a)});
  }
  for (int k = 1; k <= 10; ++k) {
    const double a = std::numbers::pi / 2 * k / 10;  // the dome from the rim's top to the axis
    cap.push_back({1.3 * std::cos(a), 3.0 + 0.45 * std::sin(a)});
  }
  // The cosine of a rounded pi / 2 is a tiny positive number, not 0; without this the top would be
  // a ring of 48 vertices instead of one.
  cap.back()[0] = 0.0;
  b.Revolve(cap, 48, as({0, 0, 0}));
  // A lobe bulging out of the rim.
  std::vector<std::array<double, 2>> ball;
  for (int k = 0; k <= 12; ++k) {
    const double a = -std::numbers::pi / 2 + std::numbers::pi * k / 12;
    ball.push_back({k == 0 || k == 12 ? 0.0 : 0.3 * std::cos(a), 0.3 * std::sin(a)});
  }
  b.Revolve(ball, 24, as({0.0, 2.8, -1.45}));
  // A handle: a ring standing upright beside the stem, its inner side
  // sunk into the stem, so the rays pass through its loop.
  b.Torus(0.5, 0.1, 40, 12, [](P3 p) { return P3{0.9 + p.x, 1.35 + p.y, p.z}; });
  // A thin fin on the other side, 0.06 thick.
  b.Box({-1.7, 0.4, -0.03}, {-0.3, 2.0, 0.03}, 4);
  // A thin rod sticking out sideways, 0.12 across, its axis along z.
  b.Revolve({{0.0, 0.2}, {0.06, 0.2}, {0.06, 1.0}, {0.06, 1.8}, {0.0, 1.8}}, 12,
            [](P3 p) { return P3{p.x, 0.9 + p.z, p.y}; });
  // The parts overlap in space but share no vertices, so Summarize finds six pieces in this mesh
  // and no boundary edges.
  return b.mesh;
}

bool twScannedShape::WriteBinaryStl(const fs::path& path, const Mesh& mesh)
{
  std::ofstream out(path, std::ios::binary);
  if (!out)
    return false;
  // The rest of the 80 bytes is zero. After the header come a 4-byte face count and 50 bytes a
  // face, so the 320 faces of the stem alone would make 84 + 16000 = 16084 bytes.
  char header[80] = "twScannedShape";
  out.write(header, sizeof header);
  const uint32_t count = uint32_t(mesh.FaceCount());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    const P3 a = VertexOf(mesh, mesh.faces[f * 3]), b = VertexOf(mesh, mesh.faces[f * 3 + 1]),
             c = VertexOf(mesh, mesh.faces[f * 3 + 2]);
    P3 n = Cross(b - a, c - a);
    const double length = std::sqrt(Dot(n, n));
    // A face without area has no direction; it gets a zero normal instead of a division by zero.
    n = length > 0 ? (1.0 / length) * n : P3{0, 0, 0};
    float record[12];
    const P3 corners[4] = {n, a, b, c};
    for (int k = 0; k < 4; ++k) {
      record[k * 3] = float(corners[k].x);
      record[k * 3 + 1] = float(corners[k].y);
      record[k * 3 + 2] = float(corners[k].z);
    }
    out.write(reinterpret_cast<const char*>(record), sizeof record);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  }
  return bool(out);
}

twScannedShape::Summary twScannedShape::Summarize(const Mesh& mesh, double areaTolerance)
{
  Summary s;
  s.faces = mesh.FaceCount();
  // Keyed by the two vertex indices, smaller first, so that both directions of an edge count as
  // one.
  std::map<std::pair<int32_t, int32_t>, int> edges;
  std::map<std::array<int32_t, 3>, int> corners;
  std::vector<int32_t> parent(mesh.VertexCount());
  std::iota(parent.begin(), parent.end(), 0);
  // Finds the vertex that stands for v's piece. Each step also points v at its grandparent, which
  // keeps the chains short for later calls.
  std::function<int32_t(int32_t)> root = [&](int32_t v) {
    while (parent[size_t(v)] != v) {
      parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
      v = parent[size_t(v)];
    }
    return v;
  };
  for (size_t f = 0; f < s.faces; ++f) {
    const int32_t* v = &mesh.faces[f * 3];
    const P3 a = VertexOf(mesh, v[0]), b = VertexOf(mesh, v[1]), c = VertexOf(mesh, v[2]);
    const P3 n = Cross(b - a, c - a);
    if (0.5 * std::sqrt(Dot(n, n)) <= areaTolerance)
      ++s.zeroAreaFaces;
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
      ++s.repeatedCornerFaces;
    std::array<int32_t, 3> key = {v[0], v[1], v[2]};
    std::sort(key.begin(), key.end());
    // The first face with these corners is not counted, each later one is: (1,2,3), (3,1,2) and
    // (2,1,3) give 2.
    if (corners[key]++ > 0)
      ++s.doubledFaces;
    std::pair<int32_t, int32_t> own[3];
    int distinct = 0;
    for (int k = 0; k < 3; ++k) {
      const int32_t p = v[k], q = v[(k + 1) % 3];
      const std::pair<int32_t, int32_t> edge = {std::min(p, q), std::max(p, q)};
      // A face counts once for each distinct edge. Corners (5,5,7) give 5-5, which is dropped,
      // then 5-7, then 7-5, which is already there: one edge.
      if (p != q && std::find(own, own + distinct, edge) == own + distinct)
        own[distinct++] = edge;
    }
    for (int k = 0; k < distinct; ++k)
      ++edges[own[k]];
    // Joins the pieces of all three corners. Faces that touch at a single vertex therefore end up
    // in the same piece.
    parent[size_t(root(v[1]))] = root(v[0]);
    parent[size_t(root(v[2]))] = root(v[0]);
  }
  for (const auto& [edge, count] : edges) {
    if (count == 1)
      ++s.boundaryEdges;
    else if (count >= 3)
      ++s.overfullEdges;
  }
  // Walks the faces' corners rather than all vertices, so a vertex no face uses does not count as
  // a piece.
  std::vector<char> seen(mesh.VertexCount(), 0);
  for (int32_t v : mesh.faces) {
    const int32_t r = root(v);
    if (!seen[size_t(r)]) {
      seen[size_t(r)] = 1;
      ++s.pieces;
    }
  }
  return s;
}

double twScannedShape::DistanceToShape(const float point[3]) const
{
  const P3 p = {point[0], point[1], point[2]};
  // Also the result when the shape has no faces.
  double best = 1e300;
  for (size_t f = 0; f < shape_.FaceCount(); ++f) {
    const P3 a = VertexOf(shape_, shape_.faces[f * 3]), b = VertexOf(shape_, shape_.faces[f * 3 + 1]),
             c = VertexOf(shape_, shape_.faces[f * 3 + 2]);
    // The box of the face bounds its distance from below: most faces end here.
    const double dx = std::max({std::min({a.x, b.x, c.x}) - p.x, p.x - std::max({a.x, b.x, c.x}), 0.0});
    // Along each axis the gap is 0 inside the face's range: for y from 1 to 2, a point at y = 0
    // has gap 1 and a point at 1.5 has gap 0, both differences being negative.
    const double dy = std::max({std::min({a.y, b.y, c.y}) - p.y, p.y - std::max({a.y, b.y, c.y}), 0.0});
    const double dz = std::max({std::min({a.z, b.z, c.z}) - p.z, p.z - std::max({a.z, b.z, c.z}), 0.0});
    // Squares are compared to spare a root. The starting value squared overflows to infinity, so
    // the first face is measured.
    if (dx * dx + dy * dy + dz * dz >= best * best)
      continue;
    best = std::min(best, PointTriangle(p, a, b, c));
  }
  return best;
}

const twScannedShape& twScannedShape::Get(int frames)
{
  Cache& cache = TheCache();
  // Held for the whole scan: a second thread asking meanwhile waits and then gets the finished
  // object.
  std::lock_guard guard(cache.lock);
  std::unique_ptr<twScannedShape>& scan = cache.scans[frames];
  if (!scan) {
    // The constructor is private, so make_unique cannot be used. The object is stored before Run,
    // and a failed scan stays cached with its error rather than being tried again.
    scan.reset(new twScannedShape());
    scan->Run(frames);
  }
  return *scan;
}

twScannedShape::~twScannedShape()
{
  // The folder is empty when none could be made. Setting the variable to any value, even an empty
  // one, keeps the files.
  if (!folder_.empty() && !std::getenv("TW_KEEP_SCANNED_SHAPE")) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

void twScannedShape::Run(int frames)
{
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/twScannedShapeXXXXXX";
  if (!mkdtemp(pattern)) {
    error_ = "no temporary folder";
    return;
  }
  folder_ = pattern;
  shape_ = MakeShape();
  shapeStl_ = folder_ / "shape.stl";
  if (!WriteBinaryStl(shapeStl_, shape_)) {
    error_ = "cannot write " + shapeStl_.string();
    return;
  }
  const fs::path log = folder_ / "scan.log";
  const std::string tool = TW_SCANNED_SHAPE_SCAN;
  // These strings are built before the fork, so the child needs no allocation: in a threaded
  // process another thread may have held the allocator's lock when it forked.
  const std::string folderText = folder_.string(), stlText = shapeStl_.string(), framesText = std::to_string(frames);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    error_ = "cannot start " + tool;
    return;
  }
  if (child == 0) {
    // The helper's chatter goes to the log, not into the test's output.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    execl(tool.c_str(), tool.c_str(), folderText.c_str(), stlText.c_str(), framesText.c_str(), (char*)nullptr);
    // Reached only when execl fails. _exit skips the exit handlers; a plain exit would destroy the
    // child's copy of the cache and delete folders the parent still uses.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait before the child ends; the wait is then taken up again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The status shown is the raw waitpid value, not the exit code: on Linux an exit code of 127
    // appears as 32512.
    error_ = tool + " failed (status " + std::to_string(status) + "):\n" + Tail(log, 4000);
    return;
  }
  // ReadFrames sets error_ before each false return; the log's end is added after that text.
  if (!ReadFrames(frames))
    error_ += "\n" + Tail(log, 4000);
}

bool twScannedShape::ReadFrames(int frames)
{
  // The helper's list: "vrd <path>", "top <inches>", then one line a frame
  // "frame <degrees> <name> <file>".
  std::ifstream list(folder_ / "scan.txt");
  if (!list) {
    error_ = "the helper left no scan.txt";
    return false;
  }
  std::string word;
  // Entries may come in any order, except that frames keep the order of the list. An unknown word
  // is passed over.
  while (list >> word) {
    if (word == "vrd") {
      std::string path;
      list >> path;
      vrd_ = path;
    } else if (word == "top") {
      list >> previewTop_;
    } else if (word == "frame") {
      Frame frame;
      std::string name, file;
      list >> frame.degrees >> name >> file;
      frame.name.assign(name.begin(), name.end());
      std::string bytes;
      if (!ReadAll(folder_ / file, bytes) || bytes.size() < 8) {
        error_ = "cannot read " + file;
        return false;
      }
      int32_t counts[2];
      std::memcpy(counts, bytes.data(), 8);
      // Two 4-byte counts, then three floats a vertex and three indices a face: 3 vertices and 1
      // face need 8 + 36 + 12 = 56 bytes. The size must match exactly, and negative counts are
      // refused before anything is resized.
      const size_t need = 8 + size_t(counts[0]) * 12 + size_t(counts[1]) * 12;
      if (counts[0] < 0 || counts[1] < 0 || bytes.size() != need) {
        error_ = file + " is cut short";
        return false;
      }
      frame.mesh.positions.resize(size_t(counts[0]) * 3);
      frame.mesh.faces.resize(size_t(counts[1]) * 3);
      std::memcpy(frame.mesh.positions.data(), bytes.data() + 8, frame.mesh.positions.size() * 4);
      std::memcpy(frame.mesh.faces.data(), bytes.data() + 8 + frame.mesh.positions.size() * 4,
                  frame.mesh.faces.size() * 4);
      for (int32_t v : frame.mesh.faces)
        if (v < 0 || size_t(v) >= frame.mesh.VertexCount()) {
          error_ = file + " names a vertex it does not hold";
          return false;
        }
      frames_.push_back(std::move(frame));
    }
  }
  // A list that ends early, or holds too many frames, fails here, before any frame STL is written.
  if (int(frames_.size()) != frames) {
    error_ = "the scan gave " + std::to_string(frames_.size()) + " frames of " + std::to_string(frames);
    return false;
  }
  for (size_t k = 0; k < frames_.size(); ++k) {
    Frame& frame = frames_[k];
    char name[32];
    // The table angle padded to three digits: 60 degrees gives frame_060.stl.
    std::snprintf(name, sizeof name, "frame_%03d.stl", frame.degrees);
    frame.stl = folder_ / name;
    if (!WriteBinaryStl(frame.stl, frame.mesh)) {
      error_ = "cannot write " + frame.stl.string();
      return false;
    }
    // Taken before this frame's vertices are appended: after a first frame of 100 vertices, index
    // 5 of the second becomes 105.
    const int32_t base = int32_t(joined_.VertexCount());
    joined_.positions.insert(joined_.positions.end(), frame.mesh.positions.begin(), frame.mesh.positions.end());
    for (int32_t v : frame.mesh.faces)
      joined_.faces.push_back(base + v);
  }
  joinedStl_ = folder_ / "joined.stl";
  if (!WriteBinaryStl(joinedStl_, joined_)) {
    error_ = "cannot write " + joinedStl_.string();
    return false;
  }
  return true;
}
