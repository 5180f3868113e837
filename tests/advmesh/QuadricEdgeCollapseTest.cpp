// The quadric edge-collapse simplifier on small closed and open surfaces:
// targets met without breaking the surface, the placements and weightings,
// locks, join-only, boundary planes and the contractions it refuses.

#include "twQuadricEdgeCollapse.h"
#include "twStdModel.h"

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QuadricEdgeCollapseTest {

struct Surface {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<int, 3>> faces;
};

// An icosahedron split `levels` times, its points on the unit sphere; faces
// counter-clockwise from outside.
Surface Icosphere(int levels) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  Surface s;
  s.points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  s.faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
             {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  auto normalise = [](std::array<float, 3> p) {
    const float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return std::array<float, 3>{p[0] / l, p[1] / l, p[2] / l};
  };
  for (auto& p : s.points)
    p = normalise(p);
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      auto it = middle.find(key);
      if (it != middle.end())
        return it->second;
      const auto& p = s.points[a];
      const auto& q = s.points[b];
      s.points.push_back(normalise({p[0] + q[0], p[1] + q[1], p[2] + q[2]}));
      return middle[key] = static_cast<int>(s.points.size()) - 1;
    };
    std::vector<std::array<int, 3>> faces;
    for (const auto& f : s.faces) {
      const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      faces.insert(faces.end(), {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}});
    }
    s.faces = faces;
  }
  return s;
}

// n x n quads in z = 0, each split into two triangles facing +z.
Surface Grid(int n) {
  Surface s;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      s.points.push_back({float(x), float(y), 0.0f});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      s.faces.push_back({a, b, d});
      s.faces.push_back({a, d, c});
    }
  return s;
}

std::unique_ptr<twStdModel> ModelOf(const Surface& s) {
  auto model = std::make_unique<twStdModel>(int(s.points.size()), int(s.faces.size()));
  for (const auto& p : s.points)
    model->NewVertex(p[0], p[1], p[2]);
  for (const auto& f : s.faces)
    model->NewFace(f[0], f[1], f[2], true);
  return model;
}

Surface Survivors(twStdModel& model) {
  std::vector<float> positions;
  std::vector<int> faces;
  model.CollectSurface(positions, faces);
  Surface s;
  for (size_t i = 0; i < positions.size(); i += 3)
    s.points.push_back({positions[i], positions[i + 1], positions[i + 2]});
  for (size_t i = 0; i < faces.size(); i += 3)
    s.faces.push_back({faces[i], faces[i + 1], faces[i + 2]});
  return s;
}

// Every directed edge at most once (no doubled or turned face, no edge of
// three faces); closed: each with its reverse.
::testing::AssertionResult Manifold(const Surface& s, bool closed) {
  std::set<std::pair<int, int>> directed;
  std::set<std::array<int, 3>> seen;
  for (const auto& f : s.faces) {
    std::array<int, 3> key = f;
    std::sort(key.begin(), key.end());
    if (!seen.insert(key).second)
      return ::testing::AssertionFailure() << "doubled face " << f[0] << " " << f[1] << " " << f[2];
    if (key[0] == key[1] || key[1] == key[2])
      return ::testing::AssertionFailure() << "face with a repeated corner";
    for (int k = 0; k < 3; ++k)
      if (!directed.insert({f[k], f[(k + 1) % 3]}).second)
        return ::testing::AssertionFailure() << "edge " << f[k] << "-" << f[(k + 1) % 3] << " used twice";
  }
  if (closed)
    for (const auto& [a, b] : directed)
      if (!directed.count({b, a}))
        return ::testing::AssertionFailure() << "open edge " << a << "-" << b;
  MeshShape shape;
  for (const auto& p : s.points)
    shape.points.emplace_back(p[0], p[1], p[2]);
  for (const auto& f : s.faces)
    shape.faces.push_back(f);
  MeshKernel kernel;
  auto mesh = kernel.Make(shape);
  return CheckTopology(*mesh);
}

std::array<double, 3> Normal(const Surface& s, const std::array<int, 3>& f) {
  const auto &a = s.points[f[0]], &b = s.points[f[1]], &c = s.points[f[2]];
  const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Faces of a surface round the origin all facing away from it.
int InwardFaces(const Surface& s) {
  int inward = 0;
  for (const auto& f : s.faces) {
    const auto n = Normal(s, f);
    double centre[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        centre[i] += s.points[f[k]][i] / 3.0;
    inward += n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] <= 0.0;
  }
  return inward;
}

struct SettingsCase {
  const char* name;
  int placement;
  int weighting;
  double penaltyFactor;
  double compactness;
};

TEST(QuadricEdgeCollapse, AClosedSphereMeetsItsTargetClosedManifoldAndUnflipped) {
  const SettingsCase cases[] = {
      {"optimal, area", 3, 1, 1.0, 0.0},       {"optimal, angle", 3, 2, 1.0, 0.0},
      {"optimal, area ratio", 3, 4, 1.0, 0.0}, {"optimal, raw normals", 3, 5, 1.0, 0.0},
      {"optimal, uniform", 3, 0, 1.0, 0.0},    {"on the edge", 2, 1, 1.0, 0.0},
      {"ends or middle", 1, 1, 1.0, 0.0},      {"ends", 0, 1, 1.0, 0.0},
      {"penalties", 3, 1, 2.0, 0.4},
  };
  const Surface sphere = Icosphere(3); // 1280 faces
  for (const auto& c : cases) {
    auto model = ModelOf(sphere);
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.targetPlacement = c.placement;
    simplifier.quadricWeighting = c.weighting;
    simplifier.penaltyFactor = c.penaltyFactor;
    simplifier.compactnessThreshold = c.compactness;
    simplifier.Setup();
    ASSERT_TRUE(simplifier.ReduceTo(200)) << c.name;
    EXPECT_EQ(simplifier.LiveFaces(), 200) << c.name;
    const Surface result = Survivors(*model);
    EXPECT_EQ(int(result.faces.size()), 200) << c.name;
    EXPECT_EQ(int(result.points.size()), simplifier.LiveVertices()) << c.name;
    EXPECT_TRUE(Manifold(result, true)) << c.name;
    EXPECT_EQ(InwardFaces(result), 0) << c.name;
    for (const auto& p : result.points) {
      const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      EXPECT_NEAR(r, 1.0, 0.1) << c.name;
    }
  }
}

TEST(QuadricEdgeCollapse, AClosedSurfaceStopsAtATetrahedron) {
  for (const int levels : {0, 2}) {
    auto model = ModelOf(Icosphere(levels));
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.Setup();
    EXPECT_FALSE(simplifier.ReduceTo(0)) << levels;
    const Surface result = Survivors(*model);
    EXPECT_EQ(result.faces.size(), 4u) << levels;
    EXPECT_TRUE(Manifold(result, true)) << levels;
  }
}

// The directed edges of the faces that have no reverse: the boundary.
std::vector<std::pair<int, int>> BoundaryEdges(const Surface& s) {
  std::set<std::pair<int, int>> directed;
  for (const auto& f : s.faces)
    for (int k = 0; k < 3; ++k)
      directed.insert({f[k], f[(k + 1) % 3]});
  std::vector<std::pair<int, int>> out;
  for (const auto& [a, b] : directed)
    if (!directed.count({b, a}))
      out.push_back({a, b});
  return out;
}

TEST(QuadricEdgeCollapse, AFlatGridStaysPlanarWithItsBoundaryOnTheOutline) {
  // Along a straight rim a boundary contraction costs nothing, so the rim
  // thins out with the inside; its planes keep it on the square and keep
  // the corners.
  auto model = ModelOf(Grid(12)); // 288 faces, 48 boundary edges
  twQuadricEdgeCollapse simplifier(*model);
  simplifier.Setup();
  EXPECT_TRUE(simplifier.ReduceTo(40));
  const Surface result = Survivors(*model);
  // The last contraction may take two faces past the target.
  EXPECT_LE(result.faces.size(), 40u);
  EXPECT_GE(result.faces.size(), 39u);
  EXPECT_TRUE(Manifold(result, false));
  for (const auto& p : result.points)
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
  const auto rim = BoundaryEdges(result);
  EXPECT_LT(rim.size(), 48u);
  std::set<std::pair<float, float>> corners;
  for (const auto& [a, b] : rim) {
    const auto& p = result.points[a];
    const auto& q = result.points[b];
    // Both ends on one side of the square.
    EXPECT_TRUE((p[0] == 0 && q[0] == 0) || (p[0] == 12 && q[0] == 12) || (p[1] == 0 && q[1] == 0) ||
                (p[1] == 12 && q[1] == 12))
        << p[0] << "," << p[1] << " - " << q[0] << "," << q[1];
    if ((p[0] == 0 || p[0] == 12) && (p[1] == 0 || p[1] == 12))
      corners.insert({p[0], p[1]});
  }
  EXPECT_EQ(corners.size(), 4u);
  for (const auto& f : result.faces)
    EXPECT_GT(Normal(result, f)[2], 0.0);
}

TEST(QuadricEdgeCollapse, WithoutBoundaryPlanesTheBoundaryMayContractAndStaysManifold) {
  auto model = ModelOf(Grid(12));
  twQuadricEdgeCollapse simplifier(*model);
  simplifier.boundaryWeight = 0.0;
  simplifier.Setup();
  simplifier.ReduceTo(20);
  const Surface result = Survivors(*model);
  EXPECT_LT(result.faces.size(), 60u);
  EXPECT_TRUE(Manifold(result, false));
  for (const auto& f : result.faces) {
    EXPECT_GT(Normal(result, f)[2], 0.0);
    for (int v : f)
      EXPECT_EQ(result.points[v][2], 0.0f);
  }
}

TEST(QuadricEdgeCollapse, BoundaryPlanesStandOnTheEdgesPerpendicularToTheirFace) {
  // One triangle: vertex 0 gets the planes y = 0 and x = 0, each weighted
  // by boundaryWeight and the edge's squared length, 1.
  Surface triangle;
  triangle.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.faces = {{0, 1, 2}};
  for (const double weight : {1000.0, 0.0}) {
    auto model = ModelOf(triangle);
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.boundaryWeight = weight;
    simplifier.Setup();
    const twErrorQuadric& q = simplifier.Quadric(0);
    EXPECT_NEAR(q.Evaluate(0.3, -0.1, 0.0), weight * (0.01 + 0.09), 1e-9) << weight;
    EXPECT_NEAR(q.Evaluate(0.0, 0.0, 2.0), 4.0 * 0.5, 1e-9) << weight; // the face plane, scaled by the area
    EXPECT_NEAR(q.Weight(), weight > 0 ? 2.5 : 0.5, 1e-12) << weight;
  }
}

TEST(QuadricEdgeCollapse, LockedVerticesStayWhereTheyAre) {
  const Surface sphere = Icosphere(3);
  auto model = ModelOf(sphere);
  std::vector<int> locked;
  for (int v = 0; v < int(sphere.points.size()); ++v)
    if (sphere.points[v][0] < -0.3f) {
      model->SetVertexLocked(v, true);
      locked.push_back(v);
    }
  twQuadricEdgeCollapse simplifier(*model);
  simplifier.Setup();
  simplifier.ReduceTo(700);
  EXPECT_LT(simplifier.LiveFaces(), 1000);
  for (int v : locked) {
    EXPECT_TRUE(model->IsVertexValid(v)) << v;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(model->Vertex(v)[k], sphere.points[v][k]) << v;
  }
  for (const auto& e : simplifier.Candidates())
    for (int v : e.v)
      EXPECT_TRUE(v < 0 || !model->IsVertexLocked(v));
  EXPECT_TRUE(Manifold(Survivors(*model), true));
}

TEST(QuadricEdgeCollapse, JoinOnlyContractsNothingOnASurface) {
  auto model = ModelOf(Icosphere(1));
  twQuadricEdgeCollapse simplifier(*model);
  simplifier.joinOnly = true;
  simplifier.Setup();
  EXPECT_FALSE(simplifier.ReduceTo(40));
  EXPECT_EQ(simplifier.LiveFaces(), 80);
  EXPECT_EQ(Survivors(*model).faces.size(), 80u);
}

struct Contraction {
  int v1;
  int v2;
  float dv1[3];
  float dv2[3];
  float error;
};

void Remember(const twEdgeContraction& record, float error, void* context) {
  static_cast<std::vector<Contraction>*>(context)->push_back(
      {record.v1, record.v2, {record.dv1[0], record.dv1[1], record.dv1[2]},
       {record.dv2[0], record.dv2[1], record.dv2[2]}, error});
}

TEST(QuadricEdgeCollapse, EqualEndpointErrorsTakeTheSecondVertex) {
  // Flat, no boundary planes: every error is zero.
  auto model = ModelOf(Grid(4));
  twQuadricEdgeCollapse simplifier(*model);
  simplifier.targetPlacement = 0;
  simplifier.boundaryWeight = 0.0;
  std::vector<Contraction> made;
  simplifier.SetContractionCallback(&Remember, &made);
  simplifier.Setup();
  simplifier.ReduceTo(26);
  ASSERT_FALSE(made.empty());
  for (const auto& c : made) {
    EXPECT_EQ(c.error, 0.0f);
    EXPECT_EQ(c.dv2[0], 0.0f);
    EXPECT_EQ(c.dv2[1], 0.0f);
    EXPECT_NE(std::fabs(c.dv1[0]) + std::fabs(c.dv1[1]), 0.0f);
  }
}

TEST(QuadricEdgeCollapse, TheCallbackHearsEveryContractionWithItsError) {
  auto model = ModelOf(Icosphere(2));
  twQuadricEdgeCollapse simplifier(*model);
  std::vector<Contraction> made;
  simplifier.SetContractionCallback(&Remember, &made);
  simplifier.Setup();
  ASSERT_TRUE(simplifier.ReduceTo(160));
  EXPECT_EQ(made.size(), (320u - 160u) / 2);
  for (const auto& c : made) {
    EXPECT_GE(c.error, 0.0f);
    EXPECT_FALSE(model->IsVertexValid(c.v2));
  }
}

// Jitters every point by up to `amount` in each coordinate, the same way
// on every run.
Surface Jittered(Surface s, float amount) {
  unsigned state = 12345u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24) - 0.5f;
  };
  for (auto& p : s.points)
    for (float& c : p)
      c += 2.0f * amount * next();
  return s;
}

struct Witness {
  twQuadricEdgeCollapse* simplifier;
  twStdModel* model;
  bool boundaryHeld;
  int checked = 0;
  int mismatched = 0;
  int onBoundary = 0;
};

// Whether v has an edge of one face in the model as it is now.
bool OnBoundaryNow(const twStdModel& model, int v) {
  std::map<int, int> faces;
  for (int c : model.Corners(v))
    for (int k = 0; k < 3; ++k)
      if (model.Face(c / 3)[k] != v)
        ++faces[model.Face(c / 3)[k]];
  for (const auto& [u, count] : faces)
    if (count == 1)
      return true;
  return false;
}

// Worked out again the plain way: the error of the optimum of the two
// ends' summed quadrics, and the moves to it; with an end on a held
// boundary, of the boundary end of less error (the second on a tie).
void CheckAgainstTheOptimum(const twEdgeContraction& record, float error, void* context) {
  auto& w = *static_cast<Witness*>(context);
  twErrorQuadric q = w.simplifier->Quadric(record.v1);
  q += w.simplifier->Quadric(record.v2);
  const float* p1 = w.model->Vertex(record.v1);
  const float* p2 = w.model->Vertex(record.v2);
  const bool rim1 = OnBoundaryNow(*w.model, record.v1);
  const bool rim2 = OnBoundaryNow(*w.model, record.v2);
  double best[3];
  if (w.boundaryHeld && (rim1 || rim2)) {
    const double e1 = q.Evaluate(p1[0], p1[1], p1[2]);
    const double e2 = q.Evaluate(p2[0], p2[1], p2[2]);
    const float* end = rim1 && (!rim2 || e2 > e1) ? p1 : p2;
    for (int k = 0; k < 3; ++k)
      best[k] = end[k];
    ++w.onBoundary;
  } else if (!q.Optimize(best)) {
    return;
  }
  ++w.checked;
  bool same = error == static_cast<float>(q.Evaluate(best));
  for (int k = 0; k < 3; ++k)
    same = same && record.dv1[k] == static_cast<float>(best[k]) - p1[k] &&
           record.dv2[k] == static_cast<float>(best[k]) - p2[k];
  w.mismatched += same ? 0 : 1;
}

TEST(QuadricEdgeCollapse, EveryKeyIsTheErrorOfTheOptimumToTheLastBit) {
  // Keys are worked out in batches (two candidates to a pass) and the
  // target once more when a candidate is taken; both must be exactly the
  // plain optimum (a boundary end, while boundary planes hold the
  // boundary), or the order of contractions drifts.  Odd and even
  // neighbourhoods, closed and open, with and without boundary planes.
  const Surface surfaces[] = {Jittered(Icosphere(3), 0.01f), Jittered(Grid(16), 0.05f)};
  for (const auto& surface : surfaces)
    for (const double boundaryWeight : {1000.0, 0.0}) {
      auto model = ModelOf(surface);
      twQuadricEdgeCollapse simplifier(*model);
      simplifier.boundaryWeight = boundaryWeight;
      Witness witness{&simplifier, model.get(), boundaryWeight > 0.0};
      simplifier.SetContractionCallback(&CheckAgainstTheOptimum, &witness);
      simplifier.Setup();
      simplifier.ReduceTo(int(surface.faces.size()) / 5);
      EXPECT_GT(witness.checked, int(surface.faces.size()) / 4) << boundaryWeight;
      EXPECT_EQ(witness.mismatched, 0) << boundaryWeight;
      // The open grid's held boundary is contracted too.
      if (&surface == &surfaces[1] && boundaryWeight > 0.0) {
        EXPECT_GT(witness.onBoundary, 0);
      }
    }
}

struct RefusalCase {
  const char* name;
  Surface surface;
  std::vector<int> locked;
  double boundaryWeight;
  size_t facesLeft;
  size_t candidates; // every one refused, none deleted
};

TEST(QuadricEdgeCollapse, ContractionsThatWouldBreakTheSurfaceAreRefused) {
  Surface quad;
  quad.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quad.faces = {{0, 1, 2}, {0, 2, 3}};
  Surface triangle;
  triangle.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.faces = {{0, 1, 2}};
  // A fan whose rim has a notch at vertex 2: moving the centre onto
  // vertex 1 would turn face (0, 2, 3) over.
  Surface notched;
  notched.points = {{0, 0, 0}, {2, 0, 0}, {0.3f, 0.3f, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
  notched.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}};
  // The same fan as a steep tent: the centre may only go to rim vertex 1
  // (the rim keeps its place), which would lay the far faces, each 65
  // degrees off the plane of the rim, flat: no turn over, but far from
  // the surface they stand for.
  Surface tent = notched;
  tent.points = {{0, 0, 3}, {2, 0, 0}, {0, 2, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
  tent.points[2] = {1.4f, 1.4f, 0};
  Surface tetrahedron;
  tetrahedron.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  tetrahedron.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

  const RefusalCase cases[] = {
      // The diagonal alone is free: a pinch between two boundary vertices.
      {"a pinch", quad, {1, 3}, 1000.0, 2, 1},
      {"the last face of a piece", triangle, {}, 1000.0, 1, 3},
      {"a face turned over", notched, {2, 3, 4, 5}, 0.0, 5, 1},
      {"faces laid far from the surface they stand for", tent, {2, 3, 4, 5}, 1000.0, 5, 1},
      {"a doubled face in a tetrahedron", tetrahedron, {}, 1000.0, 4, 6},
  };
  for (const auto& c : cases) {
    auto model = ModelOf(c.surface);
    for (int v : c.locked)
      model->SetVertexLocked(v, true);
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.targetPlacement = 0;
    simplifier.boundaryWeight = c.boundaryWeight;
    simplifier.Setup();
    EXPECT_FALSE(simplifier.ReduceTo(0)) << c.name;
    // Refused candidates stay listed, out of the heap, for a later rating.
    size_t listed = 0;
    for (int e = 0; e < int(simplifier.Candidates().size()); ++e)
      if (simplifier.Candidates()[e].v[0] >= 0) {
        ++listed;
        EXPECT_FALSE(simplifier.InHeap(e)) << c.name;
      }
    EXPECT_EQ(listed, c.candidates) << c.name;
    const Surface result = Survivors(*model);
    EXPECT_EQ(result.faces.size(), c.facesLeft) << c.name;
    for (size_t v = 0; v < result.points.size(); ++v)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(result.points[v][k], c.surface.points[v][k]) << c.name;
  }
}

TEST(QuadricEdgeCollapse, AHeldBoundaryContractsAlongItsOutline) {
  // Open surfaces whose boundary planes meet off the outline: a wavy
  // grid with a jagged rim (cells bitten out of its border) and a sphere
  // cap, whose rim bends.  Taken to a tenth, the boundary thins out, yet
  // every boundary vertex left sits where the original had one,
  // and no face ends up facing away from the surface.
  Surface wavy = Jittered(Grid(24), 0.05f);
  for (auto& p : wavy.points)
    p[2] += 2.0f * std::sin(0.4f * p[0]) * std::cos(0.3f * p[1]);
  Surface jagged;
  jagged.points = wavy.points;
  for (size_t f = 0; f < wavy.faces.size(); ++f) {
    const size_t cell = f / 2, x = cell % 24, y = cell / 24;
    const bool border = x == 0 || y == 0 || x == 23 || y == 23;
    if (!(border && (x * 7 + y * 3) % 4 == 0))
      jagged.faces.push_back(wavy.faces[f]);
  }
  Surface cap;
  const Surface sphere = Icosphere(4);
  cap.points = sphere.points;
  for (const auto& f : sphere.faces)
    if (sphere.points[f[0]][2] > -0.3f && sphere.points[f[1]][2] > -0.3f && sphere.points[f[2]][2] > -0.3f)
      cap.faces.push_back(f);
  const std::pair<const char*, Surface> cases[] = {{"jagged wavy grid", jagged}, {"sphere cap", cap}};
  for (const auto& [name, surface] : cases) {
    std::set<std::array<float, 3>> outline;
    const auto before = BoundaryEdges(surface);
    for (const auto& [a, b] : before)
      outline.insert(surface.points[a]), outline.insert(surface.points[b]);
    auto model = ModelOf(surface);
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.Setup();
    const int target = int(surface.faces.size()) / 10;
    EXPECT_TRUE(simplifier.ReduceTo(target)) << name;
    const Surface result = Survivors(*model);
    EXPECT_LE(int(result.faces.size()), target) << name;
    EXPECT_GE(int(result.faces.size()), target - 1) << name;
    EXPECT_TRUE(Manifold(result, false)) << name;
    const auto after = BoundaryEdges(result);
    EXPECT_LT(after.size(), before.size()) << name;
    // Where the original had one, to the rounding of the move there.
    int strayed = 0;
    for (const auto& [a, b] : after)
      for (const int v : {a, b}) {
        double nearest = 1e30;
        for (const auto& o : outline)
          nearest = std::min(nearest, double(std::hypot(o[0] - result.points[v][0], o[1] - result.points[v][1],
                                                        o[2] - result.points[v][2])));
        strayed += nearest > 1e-5 ? 1 : 0;
      }
    EXPECT_EQ(strayed, 0) << name;
    // The grid faces up, the cap outwards.
    for (const auto& f : result.faces) {
      const auto n = Normal(result, f);
      const auto& p = result.points[f[0]];
      const double side = &surface == &cases[0].second ? n[2] : n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
      EXPECT_GT(side, 0.0) << name;
    }
  }
}

TEST(QuadricEdgeCollapse, ARefusedCandidateIsRatedAgainWhenItsNeighbourhoodChanges) {
  // The notched fan with vertex 2 free: the centre cannot go to vertex 1
  // (face (0, 2, 3) would turn over), but once the rim edge (1, 2) has
  // been contracted the notch is gone and the same candidate is taken.
  // Every error is zero; equal keys leave in the order they were rated.
  Surface notched;
  notched.points = {{0, 0, 0}, {2, 0, 0}, {0.3f, 0.3f, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
  notched.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}};
  auto model = ModelOf(notched);
  for (int v : {3, 4, 5})
    model->SetVertexLocked(v, true);
  twQuadricEdgeCollapse simplifier(*model);
  simplifier.targetPlacement = 0;
  simplifier.boundaryWeight = 0.0;
  std::vector<Contraction> made;
  simplifier.SetContractionCallback(&Remember, &made);
  simplifier.Setup();
  EXPECT_FALSE(simplifier.ReduceTo(0));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(std::make_pair(made[0].v1, made[0].v2), std::make_pair(1, 2));
  EXPECT_EQ(std::make_pair(made[1].v1, made[1].v2), std::make_pair(0, 1));
  const Surface result = Survivors(*model);
  EXPECT_EQ(result.faces.size(), 2u);
  EXPECT_TRUE(Manifold(result, false));
  for (const auto& f : result.faces)
    EXPECT_GT(Normal(result, f)[2], 0.0);
}


TEST(QuadricEdgeCollapse, AContractionThatLeavesAFaceNearlyOnALineIsRefused) {
  // Face (a, b, v1) and the boundary edge (v1, v2) of face (b, v2, v1); a
  // and b locked.  With every error zero the contraction goes to v2's
  // position, just beside the line through a and b: face (a, b, v1) would
  // keep its side with a height of 0.0005 over a base of 1.
  Surface s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0.0005f, 0}};
  s.faces = {{0, 1, 2}, {1, 3, 2}};
  struct Row {
    const char* name;
    float v2y;
    size_t facesLeft;
  };
  const Row rows[] = {{"nearly on the line: refused", 0.0005f, 2}, {"well off it: contracted", 0.2f, 1}};
  for (const Row& row : rows) {
    Surface surface = s;
    surface.points[3][1] = row.v2y;
    auto model = ModelOf(surface);
    model->SetVertexLocked(0, true);
    model->SetVertexLocked(1, true);
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.targetPlacement = 0;
    simplifier.boundaryWeight = 0.0;
    simplifier.Setup();
    simplifier.ReduceTo(1);
    EXPECT_EQ(Survivors(*model).faces.size(), row.facesLeft) << row.name;
  }
}

// The surface's neighbours of v: the corners of its valid faces.
std::set<int> RingOf(const twStdModel& model, int v) {
  std::set<int> ring;
  for (int c : model.Corners(v))
    for (int k = 0; k < 3; ++k)
      if (model.Face(c / 3)[k] != v)
        ring.insert(model.Face(c / 3)[k]);
  return ring;
}

// Moves face f's corner `from` to `to` in the model, as a caller that
// splits a vertex by hand does.
void Rehang(twStdModel& model, int f, int from, int to) {
  model.DetachFace(f);
  for (int k = 0; k < 3; ++k)
    if (model.Face(f)[k] == from)
      model.Face(f)[k] = to;
  model.AttachFace(f);
  model.FaceInfo(f).flags |= 1;
}

TEST(QuadricEdgeCollapse, RedistributingEdgesAfterASplitFollowsTheFaces) {
  // A double hexagonal pyramid: apex 0 over the ring 1..6, apex 8 under
  // it, and vertex 7 without faces.  Vertex 0 is split by hand: its faces
  // over 4-5, 5-6 and 6-1 go to 7.  With the faces (0, 4, 7) and (0, 7, 1)
  // closing the gap, 7 neighbours 0; without them it does not.
  Surface s;
  for (int i = 0; i < 7; ++i)
    s.points.push_back({0, 0, 0});
  s.points[0] = {0, 0, 1};
  for (int i = 1; i <= 6; ++i) {
    const float a = float(i) * 1.0471976f;
    s.points[i] = {std::cos(a), std::sin(a), 0.05f * float(i % 3)};
  }
  s.points.push_back({-0.6f, -0.3f, 0.8f}); // 7
  s.points.push_back({0, 0, -1});           // 8
  for (int i = 1; i <= 6; ++i) {
    const int j = i % 6 + 1;
    s.faces.push_back({0, i, j});
    s.faces.push_back({8, j, i});
  }
  struct Row {
    const char* name;
    bool joined;
  };
  for (const Row row : {Row{"7 next to 0", true}, Row{"7 apart from 0", false}}) {
    auto model = ModelOf(s);
    twQuadricEdgeCollapse simplifier(*model);
    simplifier.Setup();
    // Faces 6, 8, 10 are (0, 4, 5), (0, 5, 6), (0, 6, 1).
    for (int f : {6, 8, 10})
      Rehang(*model, f, 0, 7);
    if (row.joined) {
      model->NewFace(0, 4, 7, true);
      model->NewFace(0, 7, 1, true);
    }
    twEdgeContraction split;
    split.v1 = 0;
    split.v2 = 7;
    simplifier.RedistributeEdges(split);

    const auto& candidates = simplifier.Candidates();
    for (int v = 0; v < model->VertexCount(); ++v) {
      std::multiset<int> ends;
      for (int node : simplifier.EdgeNodes(v)) {
        const int e = node >> 1;
        // Listed at both ends, under the right end.
        EXPECT_EQ(candidates[e].v[node & 1], v) << row.name << " vertex " << v;
        ends.insert(candidates[e].v[1 - (node & 1)]);
        EXPECT_TRUE(simplifier.InHeap(e)) << row.name;
      }
      const std::set<int> ring = RingOf(*model, v);
      EXPECT_EQ(std::set<int>(ends.begin(), ends.end()), ring) << row.name << " vertex " << v;
      EXPECT_EQ(ends.size(), ring.size()) << row.name << " no pair twice, vertex " << v;
    }
    // Every live candidate at both its ends, rated with its ends' quadrics
    // as they are now (7's is still empty, so its edges take their far
    // ends' alone).
    int live = 0;
    for (int e = 0; e < int(candidates.size()); ++e) {
      if (candidates[e].v[0] < 0)
        continue;
      ++live;
      for (int k = 0; k < 2; ++k) {
        const auto nodes = simplifier.EdgeNodes(candidates[e].v[k]);
        EXPECT_EQ(std::count(nodes.begin(), nodes.end(), 2 * e + k), 1) << row.name;
      }
      twErrorQuadric q = simplifier.Quadric(candidates[e].v[0]);
      q += simplifier.Quadric(candidates[e].v[1]);
      double best[3];
      if (q.Optimize(best)) {
        EXPECT_EQ(simplifier.Key(e), static_cast<float>(-q.Evaluate(best)))
            << row.name << " edge " << candidates[e].v[0] << "-" << candidates[e].v[1];
      }
    }
    // 18 edges before; 7 takes 5 and 6, shares 1 and 4, and has 0 when joined.
    EXPECT_EQ(live, row.joined ? 21 : 20) << row.name;
  }
}

} // namespace QuadricEdgeCollapseTest
